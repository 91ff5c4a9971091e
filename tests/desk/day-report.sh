#!/usr/bin/env bash
# The day report against a day computed by hand: three operators numbering
# from three counter sets, cash, bank and card payments, VAT at 0, 9 and 20
# per cent, an interest line, the cancellation of a document of that day
# and of one of the day before. The figures are read back from the report's
# text, JSON and CSV forms.
#   day-report.sh PLEXA-DESK
source "$(dirname "$0")/desk-test.bash" "$1"
value() { echo "set heading off; $1;" | isql-fb -q -user SYSDBA "$work/desk.fdb" | tr -d ' \n'; }

"$desk" init-db "$work/desk.fdb" --sample >/dev/null
printf '1;maria;;Plexa\n2;georgi;;Plexa\n3;elena;;Plexa\n' >"$work/users"
db=(--db "$work/desk.fdb" --db-user SYSDBA)
as() { local user=$1; shift; "$desk" "$@" "${db[@]}" --users-file "$work/users" --user "$user" --operator "Каса $user"; }
read_db() { "$desk" "$@" "${db[@]}"; }
order() { as 1 order add --payer 101 "$@" | sed -E 's/^Tax order ([0-9]+) .*/\1/'; }
pay() { local user=$1; shift; as "$user" pay "$@" --json | python3 -c 'import json,sys; print(json.load(sys.stdin)["document"])'; }
as 1 payer add --name 'Стоян Колев' --egn 7501010010 >/dev/null

# The day before: operator 1 takes 20.00 in cash (cash receipt order 1 of set 1).
yesterday=$(pay 1 --orders "$(order --tax 7)")
echo "update Invoices set IN_PAYDATE = IN_PAYDATE - 1 where IN_ID = $yesterday; commit;" |
  isql-fb -q -user SYSDBA "$work/desk.fdb"
# Operator 1 (set 1): an overdue act of 150.00 with its interest in cash; a rent
# of 120.00 with 20 % VAT in cash (an invoice).
act=$(pay 1 --orders "$(order --tax 4 --price 150 --to-date 01.01.2026)")
rent=$(pay 1 --orders "$(order --tax 5 --to-date 31.12.2099)")
# Operator 2 (set 2, the unit's): a certificate of 5.00 by bank, cancelled the
# same day; two brochures of 2.50 with 20 % VAT by card.
certificate=$(pay 2 --orders "$(order --tax 6)" --way V)
brochures=$(pay 2 --orders "$(order --tax 9 --quantity 2 --single-price 2.50 --price 5)" --way A)
as 2 annul "$certificate" --reason 'грешка' --yes >/dev/null 2>&1
# Operator 3 (set 3, its own): a night of 25.00 with 9 % VAT in cash, and the
# cancellation of the day before's document.
night=$(pay 3 --orders "$(order --tax 10 --quantity 1 --single-price 25 --price 25)")
as 3 annul "$yesterday" --reason 'върнато' --yes >/dev/null 2>&1

# The interest depends on today's date: read it from the act's line.
interest=$(value "select cast(sum(ID_LIHVI) * 100 as integer) from InDetail where ID_ID = $act")
[[ $interest -gt 0 ]] || fail "the act has no interest line"
money() { printf '%d.%02d' $(($1 / 100)) $(($1 % 100)); }
op1_total=$((15000 + interest + 14400))
desk_total=$((op1_total + 500 + 600 + 2725))
desk_cash=$((op1_total + 2725 - 2000))
day=$(date +%d.%m.%Y)

report=$(read_db day-report)
echo "$report"
expect_text() {  # lines of a section, compared with their blanks squeezed
  local section=$1; shift
  local body
  body=$(awk -v head="$section" '$0 == head { on = 1; next } on && /^$/ { exit } on { $1 = $1; print }' <<<"$report")
  for line in "$@"; do grep -qxF -- "$line" <<<"$body" || fail "$section: no line '$line' in:$(printf '\n%s' "$body")"; done
}
expect_text "Operator 1, Мария Петрова" \
  "Documents issued: 2, total $(money $op1_total)" \
  "1 1 cash receipt order 1 2 2" \
  "1 3 invoice 1 1 1" \
  "C cash 2 $(money $op1_total)" \
  "Interest: $(money "$interest")" \
  "Cancellations: 0, total 0.00" \
  "Cash to hand over: $(money $op1_total)"
expect_text "Operator 2, Каса 2" \
  "Documents issued: 2, total 11.00" \
  "2 3 invoice 1 1000001 1000001" \
  "2 7 receipt for a non-cash payment 1 1000001 1000001" \
  "A card or other 1 6.00" \
  "V bank transfer 1 5.00" \
  "0.00 5.00 0.00" \
  "20.00 5.00 1.00" \
  "Interest: 0.00" \
  "Cancellations: 1, total -5.00" \
  "Cash to hand over: 0.00"
expect_text "Operator 3, Каса 3" \
  "Documents issued: 1, total 27.25" \
  "3 3 invoice 1 2000001 2000001" \
  "9.00 25.00 2.25" \
  "Cancellations: 1, total -20.00" \
  "Cash to hand over: 7.25"
expect_text "The desk, all operators together" \
  "Documents issued: 5, total $(money $desk_total)" \
  "VAT by rate (27.25 in all):" \
  "Interest: $(money "$interest")" \
  "Cancellations: 2, total -25.00" \
  "Cash to hand over: $(money $desk_cash)"
grep -Eq "^ +[0-9]+ +$yesterday +$(date -d yesterday +%d.%m.%Y) [0-9:]+ +C +-20.00 +3$" <<<"$report" ||
  fail "the cancellation of the day before's document $yesterday is not listed"

# The same figures as JSON, field by field.
read_db day-report --json --date "$day" >"$work/report.json"
python3 - "$work/report.json" "$interest" "$yesterday" "$certificate" <<'PY' || fail "JSON figures"
import json, sys
report = json.load(open(sys.argv[1]))
interest, yesterday, certificate = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
cents = lambda x: round(x * 100)
desk = report["desk"]
checks = {
    "operators": [o["operator"] for o in report["operators"]] == [1, 2, 3],
    "issued": desk["documents_issued"] == 5,
    "total": cents(desk["issued_total"]) == 15000 + interest + 14400 + 500 + 600 + 2725,
    "interest": cents(desk["interest"]) == interest,
    "vat": cents(desk["vat"]) == 2725 - 2500 + 2400 + 100,
    "rates": [(r["rate"], cents(r["base"]), cents(r["vat"])) for r in desk["vat_rates"]]
             == [(0.0, 15000 + 2000 - 2000 + 500, 0), (9.0, 2500, 225), (20.0, 12500, 2500)],
    "ways": {w["way"]: (w["count"], cents(w["total"])) for w in desk["pay_ways"]}
            == {"A": (1, 600), "C": (3, 15000 + interest + 14400 + 2725), "V": (1, 500)},
    "cancelled": sorted((c["cancels"], cents(c["total"]), c["way"]) for c in desk["cancellations"])
                 == sorted([(yesterday, -2000, "C"), (certificate, -500, "V")]),
    "cash": cents(desk["cash_to_hand_over"]) == 15000 + interest + 14400 + 2725 - 2000,
    "numbers": [(n["set"], n["type"], n["first"], n["last"]) for n in desk["numbers"]]
               == [(1, 1, 2, 2), (1, 3, 1, 1), (2, 3, 1000001, 1000001), (2, 7, 1000001, 1000001),
                   (3, 3, 2000001, 2000001)],
}
bad = [name for name, ok in checks.items() if not ok]
if bad:
    print("wrong:", bad, json.dumps(desk, ensure_ascii=False, indent=1))
    sys.exit(1)
PY

# The filters and the CSV form: operator 3 alone, counter set 2 alone.
csv=$(read_db day-report --operator 3 --csv)
grep -qx ",cash_to_hand_over,,,,,,,,,,,,7.25" <<<"$csv" || fail "CSV of operator 3: $csv"
[[ $(grep -c '^[12],' <<<"$csv") == 0 ]] || fail "--operator 3 shows other operators: $csv"
grep -qx ",numbers,3,3,,,,,1,2000001,2000001,,," <<<"$csv" || fail "CSV numbers of operator 3: $csv"
grep -Eq "^,cancellation,,,C,,[0-9]+,$yesterday,,,,,,-20.00$" <<<"$csv" || fail "CSV cancellation: $csv"
set2=$(read_db day-report --set 2 --json | python3 -c 'import json,sys; d=json.load(sys.stdin)["desk"]; print(d["documents_issued"], d["cash_to_hand_over"])')
[[ $set2 == "2 0.0" ]] || fail "counter set 2: $set2"
before=$(read_db day-report --date "$(date -d yesterday +%d.%m.%Y)" --json |
  python3 -c 'import json,sys; d=json.load(sys.stdin)["desk"]; print(d["documents_issued"], d["cash_to_hand_over"], len(d["cancellations"]))')
[[ $before == "1 20.0 0" ]] || fail "the day before: $before"

# The day's documents list agrees.
listed=$(read_db documents --day --json | python3 -c 'import json,sys; print(len(json.load(sys.stdin)))')
[[ $listed == 7 ]] || fail "documents --day lists $listed documents, not 7"
[[ $(read_db documents --day --operator 2 --csv | wc -l) == 4 ]] || fail "documents --day --operator 2"

finish "plexa-desk day report"
