#!/usr/bin/env bash
# A shared library exports exactly the 15 functions of the interface, each
# under its name with PREFIX in front (none for libplexanoui itself,
# PlexaC_ for the C interface).
#   check-exports.sh LIBRARY [PREFIX]
set -euo pipefail
lib="$1"
prefix="${2:-}"
names="AnulInvoice DeinitPlexaNoUI EnumPayDocs EnumPayDocsAdd GetTaxPrices InitPlexaNoUI InitPlexaNoUIUser InsertPayer InsertTaxOrder InsertTaxOrder2 PayDocGetTextStepOne PayDocGetTextStepTwo PayTaxOrders PlexaNoUIGetLastError PlexaNoUIVersion"
expected=$(for name in $names; do echo "$prefix$name"; done | sort | tr '\n' ' ' | sed 's/ $//')
actual=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWwi]$/ {print $3}' | sort | tr '\n' ' ' | sed 's/ $//')
if [ "$actual" != "$expected" ]; then
  echo "exported functions differ:"; echo " expected: $expected"; echo " actual:   $actual"; exit 1
fi
echo "15 exports, nothing else"
