#!/usr/bin/env bash
# What a person at the desk may get wrong, and what plexa-desk answers: each
# wrong input or impossible request with its message and its exit code
# (2 wrong usage or input, 1 refused, 3 database or login, 4 not found), and
# nothing written by any of them.
#   wrong-input.sh PLEXA-DESK
source "$(dirname "$0")/desk-test.bash" "$1"
sql() { echo "$1; commit;" | isql-fb -q -user SYSDBA "$work/desk.fdb"; }
count() { echo "set heading off; $1;" | isql-fb -q -user SYSDBA "$work/desk.fdb" | tr -d ' \n'; }

"$desk" init-db "$work/desk.fdb" --sample >/dev/null
printf '1;maria;;Plexa\n' >"$work/users"
db=(--db "$work/desk.fdb" --db-user SYSDBA)
session=("${db[@]}" --users-file "$work/users" --user 1 --operator 'Мария')
"$desk" payer add --name 'Стоян Колев' --egn 7501010010 "${session[@]}" >/dev/null
order() { "$desk" order add "$@" "${session[@]}" | sed -E 's/^Tax order ([0-9]+) .*/\1/'; }
paid=$(order --payer 101 --tax 7)
document=$("$desk" pay --orders "$paid" "${session[@]}" | sed -nE 's/^Document ([0-9]+) paid .*/\1/p')
cancelled=$(order --payer 101 --tax 7)
zero=$(order --payer 101 --tax 7)
sql "update TaxOrders set TO_ANUL = 'T' where TO_ID = $cancelled; update TaxOrders set TO_PRICE = 0 where TO_ID = $zero"
own=$(order --payer 101 --tax 6)
municipality=$(order --payer 0 --tax 6)
touch "$work/taken.txt"
before=$(count "select count(*) from TaxOrders")/$(count "select count(*) from Invoices")/$(count "select count(*) from Persons")

emoji=$'x\xf0\x9f\x98\x80'
cp1251=$'\xc0\xe1'
while IFS='|' read -r code message call; do
  [[ -n $code ]] || continue
  for name in paid document cancelled zero work; do message=${message//\$$name/${!name}}; done
  rc=0
  eval "\"\$desk\" $call" >"$work/out" 2>&1 </dev/null || rc=$?
  [[ $rc == "$code" ]] || fail "plexa-desk $call: exit $rc, wanted $code: $(cat "$work/out")"
  grep -qF -- "$message" "$work/out" || fail "plexa-desk $call: no '$message' in: $(cat "$work/out")"
done <<'CASES'
2|--to-date 31.02.2026 is not valid|order add --payer 101 --tax 4 --to-date 31.02.2026 "${session[@]}"
2|--to-date 29.02.2026 is not valid|order add --payer 101 --tax 4 --to-date 29.02.2026 "${session[@]}"
2|--price -5 is negative|order add --payer 101 --tax 7 --price -5 "${session[@]}"
2|--price 0 is below 0.01; leave --price out|order add --payer 101 --tax 7 --price 0 "${session[@]}"
2|--price 1.234 is not a number with at most 2 decimals|order add --payer 101 --tax 7 --price 1.234 "${session[@]}"
2|x --single-price 0.10 = 1.20: give --price 1.20|order add --payer 101 --tax 8 --quantity 12 --single-price 0.10 "${session[@]}"
1|tax 12 has no catalogue price (0.00)|order add --payer 101 --tax 12 "${session[@]}"
2|--text has the character 😀 (U+1F600), which Windows-1251|order add --payer 101 --tax 7 --text "$emoji" "${session[@]}"
2|--text is not valid UTF-8: the byte 0xC0 at position 1|order add --payer 101 --tax 7 --text "$cp1251" "${session[@]}"
2|--name is not valid UTF-8|payer add --name "$cp1251" "${session[@]}"
2|--reason has the character 😀|annul "$document" --reason "$emoji" --yes "${session[@]}"
2|--operator has the character 😀|payer show 101 "${db[@]}" --operator "$emoji" --json
1|tax order $paid is paid already, with document $document (cash receipt order 1 of|pay --orders "$paid" "${session[@]}"
1|PayTaxOrders: There is something corrupt here!|pay --orders "$paid" "${session[@]}"
1|tax order $cancelled is cancelled|pay --orders "$cancelled" "${session[@]}"
1|tax order $zero is for 0.00, below 0.01, and cannot be paid|pay --orders "$zero" "${session[@]}"
4|tax order 99999 does not exist|pay --orders 99999 "${session[@]}"
2|without a terminal, --yes agrees to it|pay --orders "$own,$municipality" "${session[@]}"
2|they are paid into one document in the name of the first, payer 101|pay --orders "$own,$municipality" "${session[@]}"
2|without a terminal, --yes agrees to it|annul "$document" --reason r "${session[@]}"
4|there is no document 999|annul 999 --reason r --yes "${session[@]}"
2|the operator is missing: --user ID|pay --orders "$own" "${db[@]}" --users-file "$work/users"
3|no --users-file was given|pay --orders "$own" "${db[@]}" --user 1
3|the users file $work/none cannot be read|pay --orders "$own" "${db[@]}" --user 1 --users-file "$work/none"
3|User with id 7 cannot logon|pay --orders "$own" "${db[@]}" --user 7 --users-file "$work/users"
3|cannot open the database|payer find Колев --db "$work/none.fdb"
4|document $document has no receipt (--type 1); it has: --type 2 cash receipt order|print "$document" --type 1 "${session[@]}"
2|taken.txt exists already; --force replaces it|print "$document" --type 2 --raw "$work/taken.txt" "${session[@]}"
4|there is no tax order 99999|takings show --order 99999 "${session[@]}"
4|there is no document 99999|takings show --document 99999 "${session[@]}"
4|Invoice with id 99999 was not found.|document show 99999 "${session[@]}"
4|there is no payer 9999|payer show 9999 "${db[@]}"
4|there is no tax order 99999|order show 99999 "${db[@]}"
4|there is no payer 9999|orders --payer 9999 "${db[@]}"
4|no payer matches Никой|payer find Никой "${db[@]}"
2|unknown command paiy; did you mean 'pay'?|paiy --orders 1
2|unknown command dya-report; did you mean 'day-report'?|dya-report
2|--json and --csv exclude each other|taxes --json --csv "${db[@]}"
2|--date 30.02.2026 is not a date dd.mm.yyyy that exists|day-report --date 30.02.2026 "${db[@]}"
2|--day 32.01.2026 is not a date|documents --day 32.01.2026 "${db[@]}"
0|Стоян Колев|--db "$work/desk.fdb" --db-user=SYSDBA payer find колев
0|"name": "Стоян Колев"|payer show 101 --db="$work/desk.fdb" --db-user SYSDBA --json
CASES

after=$(count "select count(*) from TaxOrders")/$(count "select count(*) from Invoices")/$(count "select count(*) from Persons")
[[ $before == "$after" ]] || fail "a refused call wrote something: orders/documents/payers $before -> $after"
[[ ! -s $work/taken.txt ]] || fail "--raw overwrote a file without --force"
"$desk" print "$document" --type 2 --raw "$work/taken.txt" --force "${session[@]}" || fail "--raw --force"
[[ -s $work/taken.txt ]] && ! ls "$work"/taken.txt.partial-* 2>/dev/null || fail "--force wrote nothing or left a partial file"

finish "plexa-desk wrong input"
