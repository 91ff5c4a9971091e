#!/usr/bin/env bash
# On 32-bit x86 every export removes exactly its argument bytes from the
# stack (stdcall): each return instruction of each export is "ret $N" with
# the N of the table ("ret" for none). check-stdcall.sh LIBRARY TABLE
set -euo pipefail
lib="$1" table="$2"
objdump=objdump
file -b "$lib" | grep -q '^PE32' && objdump=$(command -v i686-w64-mingw32-objdump || echo objdump)
listing=$("$objdump" -d --no-show-raw-insn "$lib")
failures=0 checked=0
while read -r name bytes; do
  # A function's body runs from its label to the next blank line; Windows
  # labels carry the decoration (_Name@N).
  rets=$(awk -v n="$name" '
    $0 ~ "^[0-9a-f]+ <_?" n "(@[0-9]+)?>:$" {inside=1; next}
    /^$/ {inside=0}
    inside && $2 ~ /^ret/ {print ($3 == "" ? "0" : substr($3, 2))}' <<<"$listing" |
         while read -r n; do echo $((n)); done | sort -u | tr '\n' ' ' | sed 's/ $//')
  if [ "$rets" != "$bytes" ]; then
    echo "$name: expected ret $bytes, found: ${rets:-no return}"; failures=$((failures + 1))
  fi
  checked=$((checked + 1))
done < <(awk '!/^#/ && NF' "$table")
[ "$failures" -eq 0 ] || exit 1
echo "$checked exports remove their argument bytes (stdcall)"
