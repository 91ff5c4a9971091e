#!/usr/bin/env bash
# The README's main job end to end: plexa-desk demo on a fresh embedded
# database, then a payer and an order through the subcommands on the same
# database.
#   demo.sh PLEXA-DESK
set -euo pipefail
desk=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work TMPDIR=$work PLEXA_CASHREG_FALLBACK=$work/none.ini

out=$("$desk" demo "$work/desk.fdb")
echo "$out"
grep -q 'Session closed' <<<"$out"
grep -q -- '-> payer 101 (Иван Петров Иванов)' <<<"$out"
grep -q 'refused: InsertTaxOrder: Please define AYear.' <<<"$out"
# The payments: a cash order without VAT, an invoice with VAT, the overdue act
# with its interest line, and the text of the first one's cash receipt order.
grep -q -- '-> document 1: ПКO 1$' <<<"$out"
grep -q -- '-> document 2: Ф 1 $' <<<"$out"
grep -q -- '-> document 3: ПКO 2$' <<<"$out"
grep -q 'ПРИХОДЕН КАСОВ ОРДЕР       | номер:0000000001' <<<"$out"
grep -q '|словом: пет лева ' <<<"$out"
grep -q 'annulment entry of 1  Анулирано плащане от Vistrel Plexa' <<<"$out"

printf '1;maria;;Plexa\n' >"$work/users"
session=(--db "$work/desk.fdb" --db-user SYSDBA --users-file "$work/users" --user 1 --operator 'Мария')
payer=$("$desk" payer add --name 'Стоян Колев' --egn 7501010010 "${session[@]}")
[[ $payer == 'Payer 101 found: Стоян Колев, 7501010010' ]] || { echo "unexpected: $payer"; exit 1; }
order=$("$desk" order add --payer 101 --tax 7 --ext-number ' 42 ' "${session[@]}")
[[ $order == *'for payer 101: 20.00, Скица на поземлен имот - 42' ]] || { echo "unexpected: $order"; exit 1; }
if "$desk" prices 99 "${session[@]}" 2>"$work/err"; then echo "an unknown tax had prices"; exit 1; fi
grep -q 'Tax with id 99 does not exist!' "$work/err"
# The invoice of the demo as the library reads it, and a document that is not there.
shown=$("$desk" document show 2 "${session[@]}")
grep -q '^Document 2: Ф 1 $' <<<"$shown"
grep -q 'total 144.00, VAT 24.00; numbers: invoice 1, cash receipt order -1' <<<"$shown"
grep -q '  1     5              120.00     24.00   20.00       0.00      144.00  Наем на общински имот' <<<"$shown"
# The overdue act's interest line shows its interest, not the 0.00 of its
# amount. The interest runs up to the day of the payment, so its figure
# depends on the day the test runs: any amount above 0.00, the same as the
# line's total.
shown=$("$desk" document show 3 "${session[@]}")
grep -Eq '^  2 +interest +0.00 +0.00 +0.00 +(0\.0[1-9]|0\.[1-9][0-9]|[1-9][0-9]*\.[0-9]{2}) +\1  Лихви към ' <<<"$shown" ||
  { echo "interest: $shown"; exit 1; }
rc=0
"$desk" document show 999 "${session[@]}" 2>"$work/err" || rc=$?
[[ $rc == 4 ]] || { echo "a missing document: exit $rc"; exit 1; }
grep -q 'Invoice with id 999 was not found.' "$work/err"
echo "plexa-desk: all good"
