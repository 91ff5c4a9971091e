#!/usr/bin/env bash
# The shared library exports exactly the 15 functions of its interface.
set -euo pipefail
lib="$1"
expected="AnulInvoice DeinitPlexaNoUI EnumPayDocs EnumPayDocsAdd GetTaxPrices InitPlexaNoUI InitPlexaNoUIUser InsertPayer InsertTaxOrder InsertTaxOrder2 PayDocGetTextStepOne PayDocGetTextStepTwo PayTaxOrders PlexaNoUIGetLastError PlexaNoUIVersion"
actual=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWwi]$/ {print $3}' | sort | tr '\n' ' ' | sed 's/ $//')
if [ "$actual" != "$expected" ]; then
  echo "exported functions differ:"; echo " expected: $expected"; echo " actual:   $actual"; exit 1
fi
echo "15 exports, nothing else"
