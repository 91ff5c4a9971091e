#!/usr/bin/env bash
# plexa-desk maintain: a database whose tables grew since their statistics
# were set gets fresh statistics of every index, and the report shows each
# index with its distinct keys before and after.
#   maintain.sh PLEXA-DESK
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/time-limit.bash"
desk=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

limited 120 "$desk" init-db "$work/desk.fdb" --sample >/dev/null
keys() {
  echo "select cast(1 / RDB\$STATISTICS + 0.5 as integer) from RDB\$INDICES where RDB\$INDEX_NAME = '$1';" |
    limited 120 isql-fb -q -user SYSDBA "$work/desk.fdb" | awk 'NF == 1 && $1 ~ /^[0-9]+$/ { print $1 }'
}
# init-db set the statistics of the loaded catalogue: 14 taxes.
[[ $(keys PK_TAXI) == 14 ]] || fail "init-db left PK_TAXI at $(keys PK_TAXI) keys"
# 30 orders of three taxes after the statistics of the empty table.
{
  echo "set term ^ ; execute block as declare k integer = 0; begin"
  echo "while (k < 30) do begin"
  echo "insert into TAXORDERS (TO_TAXID, TO_PERID, TO_PRICE) values (mod(:k, 3) + 1, 2, 1); k = k + 1; end end^"
  echo "set term ; ^ commit;"
} | limited 120 isql-fb -q -b -user SYSDBA "$work/desk.fdb"

out=$("$desk" maintain --db "$work/desk.fdb" --db-user SYSDBA)
echo "$out"
grep -Eq '^Refreshed the statistics of [0-9]+ indices' <<<"$out" || fail "no summary line"
grep -Eq '^  TAXORDERS +IX_TAXORDERS_TAXID +0 -> 3$' <<<"$out" || fail "the tax index is not reported 0 -> 3"
grep -Eq '^  TAXORDERS +PK_TAXORDERS +0 -> 30$' <<<"$out" || fail "the key is not reported 0 -> 30"
grep -Eq '^  TAXI +PK_TAXI +14 -> 14$' <<<"$out" || fail "an unchanged index is not reported"
[[ $(keys IX_TAXORDERS_TAXID) == 3 ]] || fail "the statistics in the database did not change"
# For programs: the same report as JSON and CSV, the second refresh finding
# the keys it set.
"$desk" maintain --db "$work/desk.fdb" --db-user SYSDBA --json | python3 -c '
import json, sys
rows = {r["index"]: r for r in json.load(sys.stdin)}
r = rows["PK_TAXORDERS"]
assert (r["table"], r["keys_before"], r["keys_after"]) == ("TAXORDERS", 30, 30), r
' || fail "the JSON report"
"$desk" maintain --db "$work/desk.fdb" --db-user SYSDBA --csv | grep -qx 'TAXORDERS,IX_TAXORDERS_TAXID,3,3' ||
  fail "the CSV report"

set +e
"$desk" maintain --db "$work/desk.fdb" --db-user SYSDBA extra 2>/dev/null; [[ $? -eq 2 ]] || fail "a stray argument was accepted"
"$desk" maintain 2>/dev/null; [[ $? -eq 2 ]] || fail "a missing database was accepted"
"$desk" maintain --db "$work/none.fdb" --db-user SYSDBA 2>"$work/err"; [[ $? -eq 3 ]] || fail "a missing file did not fail"
set -e
grep -q 'cannot open the database' "$work/err" || fail "missing file: $(cat "$work/err")"
echo "maintain: ok"
