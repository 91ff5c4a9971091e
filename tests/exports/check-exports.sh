#!/usr/bin/env bash
# A library exports exactly the 15 functions of the interface, each under its
# plain name with PREFIX in front (none for libplexanoui itself, PlexaC_ for
# the C interface): check-exports.sh LIBRARY TABLE [PREFIX], for a Linux
# shared library or a Windows DLL (told apart by its contents).
set -euo pipefail
lib="$1" table="$2" prefix="${3:-}"
expected=$(awk -v p="$prefix" '!/^#/ && NF {print p $1}' "$table" | sort | tr '\n' ' ' | sed 's/ $//')
if file -b "$lib" | grep -q '^PE32'; then
  objdump=$(command -v i686-w64-mingw32-objdump || echo objdump)
  actual=$("$objdump" -p "$lib" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
           awk '/^[ \t]+\[/ {print $NF}' | sort | tr '\n' ' ' | sed 's/ $//')
else
  actual=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWwi]$/ {print $3}' | sort | tr '\n' ' ' | sed 's/ $//')
fi
if [ "$actual" != "$expected" ]; then
  echo "exported functions differ:"; echo " expected: $expected"; echo " actual:   $actual"; exit 1
fi
echo "$(wc -w <<<"$expected") exports, nothing else"
