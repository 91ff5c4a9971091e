#!/usr/bin/env bash
# plexa-desk's machine-readable output: every command that prints data gives
# JSON with the documented field names under --json (and the lists CSV with
# a heading line under --csv), read back here by a JSON parser.
#   json.sh PLEXA-DESK
source "$(dirname "$0")/desk-test.bash" "$1"

"$desk" init-db "$work/desk.fdb" --sample >/dev/null
printf '1;maria;;Plexa\n' >"$work/users"
db=(--db "$work/desk.fdb" --db-user SYSDBA)
session=("${db[@]}" --users-file "$work/users" --user 1 --operator 'Мария')

# Each call, then a Python expression over its parsed output `j` that must hold.
check() {
  local expression=$1; shift
  if ! "$desk" "$@" --json >"$work/out.json" 2>"$work/err"; then fail "$*: $(cat "$work/err")"; return; fi
  python3 -c 'import json,sys; j=json.load(open(sys.argv[1])); sys.exit(0 if eval(sys.argv[2]) else 1)' \
    "$work/out.json" "$expression" || fail "$* --json: not ($expression): $(cat "$work/out.json")"
}
check 'j["outcome"] == "added" and j["id"] == 101 and j["egn"] == "7501010010"' \
  payer add --name 'Стоян Колев' --egn 7501010010 "${session[@]}"
check 'j["id"] == 1 and j["payer"] == 101 and j["amount"] == 20.0 and j["text"] == "Скица на поземлен имот"' \
  order add --payer 101 --tax 7 "${session[@]}"
check 'j["document"] == 1 and j["total"] == 20.0 and j["way"] == "C" and [l["order"] for l in j["lines"]] == [1]' \
  pay --orders 1 "${session[@]}"
check 'j["tax"] == 6 and j["price"] == 5.0 and j["price2"] == 10.0 and j["floating"] is False' prices 6 "${session[@]}"
check '[p["id"] for p in j] == [3, 101] and j[1]["name"] == "Стоян Колев"' payer find 'колев' "${db[@]}"
check 'j["open_orders"] == 0 and j["name"] == "Стоян Колев"' payer show 101 "${db[@]}"
check '[(o["id"], o["state"], o["document"]) for o in j] == [(1, "paid", 1)]' orders --payer 101 "${db[@]}"
check 'j == []' orders --payer 101 --open "${db[@]}"
check 'j["id"] == 1 and j["amount"] == 20.0 and j["due"] is None' order show 1 "${db[@]}"
check '[t["id"] for t in j] == [8] and j[0]["measure"] == "стр."' taxes 'ксероко' "${db[@]}"
check 'j[0]["id"] == 1 and j[0]["kind"] == "cash receipt order" and j[0]["number"] == 1' documents --day "${db[@]}"
check '[d["type"] for d in j] == [2, 5]' documents 1 "${session[@]}"
check 'j["lines"][0]["total"] == 20.0 and j["state"] == "active"' document show 1 "${session[@]}"
check 'len(j) == 1 and [r["state"] for r in j[0]["rows"]] == ["valid", "valid"]' takings show --order 1 "${db[@]}"
check 'any(c["set"] == 1 and c["type"] == 1 and c["last_number"] == 1 and c["locked"] is False for c in j)' \
  counters show "${db[@]}"
check 'j["desk"]["documents_issued"] == 1' day-report "${db[@]}"
check 'j["outcome"] == "its rows are there already; nothing changed" and j["rows"] == 0' \
  takings settle --document 1 "${session[@]}"
check 'j["outcome"] == "was free" and j["next_number"] == 2' counters unlock --set 1 --type 1 "${db[@]}"
check 'j == []' takings pending "${db[@]}"
check 'j == []' takings settle --pending "${session[@]}"
check 'j["document"] == 1' annul 1 --reason 'грешка' --yes "${session[@]}"

# CSV: a heading line of the same names, then one line per row; texts with
# commas or quotes quoted.
"$desk" payer add --name 'Фирма "Изток", ООД' "${session[@]}" >/dev/null
csv=$("$desk" payer find 'изток' --csv "${db[@]}")
[[ $(head -1 <<<"$csv") == "id,name,egn,vat,place,address" ]] || fail "CSV heading: $csv"
grep -q '^[0-9]*,"Фирма ""Изток"", ООД",' <<<"$csv" || fail "CSV quoting: $csv"
taxes=$("$desk" taxes --csv "${db[@]}")
[[ $(wc -l <<<"$taxes") == 13 ]] || fail "taxes --csv: not the 12 active taxes and a heading: $taxes"

finish "plexa-desk JSON and CSV"
