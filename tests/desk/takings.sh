#!/usr/bin/env bash
# plexa-desk takings: a tax order's taking after its creation, its payment
# and the annulment, and the later settlement of a document whose payment
# rows or reversal are missing, written once.
#   takings.sh PLEXA-DESK
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/time-limit.bash"
desk_program=$1
# Every command under a time limit: a hang fails with the command's name.
desk() { limited 60 "$desk_program" "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work TMPDIR=$work PLEXA_CASHREG_FALLBACK=$work/none.ini
fail() { echo "FAIL: $*"; exit 1; }
sql() { echo "$1; commit;" | limited 120 isql-fb -q -user SYSDBA "$work/desk.fdb"; }
count() { echo "set heading off; $1;" | limited 120 isql-fb -q -user SYSDBA "$work/desk.fdb" | tr -d ' \n'; }

desk init-db "$work/desk.fdb" --sample >/dev/null
printf '1;maria;;Plexa\n' >"$work/users"
session=(--db "$work/desk.fdb" --db-user SYSDBA --users-file "$work/users" --user 1 --operator 'Мария')

desk payer add --name 'Стоян Колев' --egn 7501010010 "${session[@]}" >/dev/null
order=$(desk order add --payer 101 --tax 7 --ext-number 42 "${session[@]}" | sed -E 's/^Tax order ([0-9]+) .*/\1/')
shown=$(desk takings show --order "$order" "${session[@]}")
echo "$shown"
grep -q '^Taking [0-9]* (application P, record '"$order"', type 1): active$' <<<"$shown" || fail "no active taking"
grep -Eq '^  0 .* valid  СЛУЖЕБНО ГЕНЕРИРАНО$' <<<"$shown" || fail "no expected row"

document=$(desk pay --orders "$order" "${session[@]}" | sed -nE 's/^Document ([0-9]+) paid .*/\1/p')
shown=$(desk takings show --document "$document" "${session[@]}")
echo "$shown"
grep -Eq '^  1 .* '"$document"'  valid ' <<<"$shown" || fail "no payment row for document $document"

# The payment's settlement lost: settle writes it once.
sql "delete from PayTaking where PT_INID = $document"
out=$(desk takings settle --document "$document" "${session[@]}")
[[ $out == "Document $document: its payment rows were written (1)." ]] || fail "settle said: $out"
out=$(desk takings settle --document "$document" "${session[@]}")
[[ $out == "Document $document: its rows are there already; nothing changed." ]] || fail "settle again: $out"
[[ $(count "select count(*) from PayTaking where PT_INID = $document") == 1 ]] || fail "payment rows twice"

desk annul "$document" --reason 'грешка' --yes "${session[@]}" >/dev/null
shown=$(desk takings show --order "$order" "${session[@]}")
echo "$shown"
grep -q 'type 1): annulled$' <<<"$shown" || fail "the taking is not annulled"
grep -Eq '  annulled  ' <<<"$shown" || fail "the payment is not marked annulled"
grep -Eq 'annulment entry of 1 ' <<<"$shown" || fail "no annulment entry"

# The annulment's reversal lost: settle writes it once.
sql "delete from PayTaking where PT_PAYSTATUS = 2; update PayTaking set PT_PAYSTATUS = 0 where PT_INID = $document; update Taking set T_STATE = 0"
out=$(desk takings settle --document "$document" "${session[@]}")
[[ $out == "Document $document: its payment rows were reversed (1)." ]] || fail "settle said: $out"
desk takings settle --document "$document" "${session[@]}" | grep -q 'nothing changed' || fail "reversed twice"
[[ $(count "select count(*) from PayTaking where PT_PAYSTATUS = 2") == 1 ]] || fail "annulment entries"
[[ $(count "select T_STATE from Taking") == 1 ]] || fail "the taking is active again"

# A settlement that fails after its document's commit stays due, with its
# failure, and is applied exactly once later: by takings settle --pending
# and by the next initialisation.
refuse() {
  printf "set term ^;\ncreate trigger PAYTAKING_REFUSED for PAYTAKING active before insert position 9 as begin
    if (%s) then exception E_REFUSED; end^\nset term ;^\ncommit;\n" "$1" |
    limited 120 isql-fb -q -user SYSDBA "$work/desk.fdb"
}
sql "create exception E_REFUSED 'the test refuses this row'"
second=$(desk order add --payer 101 --tax 7 "${session[@]}" | sed -E 's/^Tax order ([0-9]+) .*/\1/')
third=$(desk order add --payer 101 --tax 7 "${session[@]}" | sed -E 's/^Tax order ([0-9]+) .*/\1/')
refuse "NEW.PT_INID > 0 and NEW.PT_PAYSTATUS = 0"
paid=$(desk pay --orders "$second" "${session[@]}" | sed -nE 's/^Document ([0-9]+) paid .*/\1/p')
[[ $paid =~ ^[0-9]+$ ]] || fail "the payment did not stand: $paid"
out=$(desk takings pending "${session[@]}")
[[ $out == "Document $paid: the payment's settlement is due since "*"; 1 failed attempts, the last: uTaxIncomes.IncomePayment: "* ]] ||
  fail "pending: $out"
if out=$(desk takings settle --pending "${session[@]}"); then fail "a refused settlement was reported applied"; fi
[[ $out == "Document $paid: the settlement failed again and stays due: "* ]] || fail "settle --pending refused: $out"
[[ $(count "select SD_ATTEMPTS from SettlementsDue where SD_INID = $paid") == 2 ]] || fail "attempts not counted"
sql "drop trigger PAYTAKING_REFUSED"
out=$(desk takings settle --pending "${session[@]}")
[[ $out == "Document $paid: its payment rows were written (1)." ]] || fail "settle --pending: $out"
[[ $(desk takings settle --pending "${session[@]}") == "No settlement is due." ]] || fail "still due"
[[ $(count "select count(*) from PayTaking where PT_INID = $paid") == 1 ]] || fail "payment rows of $paid"

# The annulment's reversal refused, then applied by the next initialisation.
refuse "NEW.PT_PAYSTATUS = 2"
desk annul "$paid" --reason 'грешка' --yes "${session[@]}" >/dev/null
[[ $(desk takings pending "${session[@]}") == "Document $paid: the annulment's settlement is due since "* ]] ||
  fail "annulment not due"
sql "drop trigger PAYTAKING_REFUSED"
desk prices 7 "${session[@]}" >/dev/null
[[ $(desk takings pending "${session[@]}") == "No settlement is due." ]] || fail "not applied at initialisation"
[[ $(count "select count(*) from PayTaking where PT_INID = $paid and PT_PAYSTATUS = 2") == 1 ]] || fail "reversal"

# An installation without the table settles as before.
sql "drop table SettlementsDue"
plain=$(desk pay --orders "$third" "${session[@]}" | sed -nE 's/^Document ([0-9]+) paid .*/\1/p')
[[ $(count "select count(*) from PayTaking where PT_INID = $plain") == 1 ]] || fail "no settlement without the table"

cancellation=$(count "select IN_ID from Invoices where IN_ANUL = 'C' and IN_ANULEDID = $document")
out=$(desk takings settle --document "$cancellation" "${session[@]}")
[[ $out == *"it is a cancellation; nothing changed; settle the document it cancels, $document." ]] || fail "$out"
if desk takings settle --document 9999 "${session[@]}" 2>"$work/err"; then fail "a missing document settled"; fi
grep -q 'Invoice with id 9999 does not exist.' "$work/err" || fail "missing document: $(cat "$work/err")"
echo "insert into TaxOrders (TO_ID, TO_TAXID, TO_PERID) values (9999, 7, 101); commit;" |
  isql-fb -q -user SYSDBA "$work/desk.fdb"
desk takings show --order 9999 "${session[@]}" | grep -q '^Tax order 9999 has no taking.$' || fail "no-taking"
rc=0
desk takings show --order 99999 "${session[@]}" >/dev/null 2>"$work/err" || rc=$?
[[ $rc == 4 ]] && grep -q 'there is no tax order 99999' "$work/err" || fail "a missing order: exit $rc $(cat "$work/err")"
echo "plexa-desk takings: all good"
