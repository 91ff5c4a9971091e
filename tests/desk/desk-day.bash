# A whole day of a cash desk through plexa-desk, every path of the library
# that touches the database: payers, tax orders of every interest kind,
# prices, payments in cash and otherwise, a payment that waits for a counter
# another desk holds, the documents and their texts, an annulment, the
# takings shown and settled, the counters shown and unlocked (sourced).
#
# The caller sets:
#   desk       the plexa-desk program
#   session    an array of the SESSION options of the desk's login
#   admin_sql  a function running its standard input as SQL with the
#              owner's rights (the steps a desk cannot do: losing rows)
#   work       a private folder
#   day_on_server  1 when the database is on a server (another desk may
#              then hold a counter while this one pays)
# and calls desk_day; it fails (exit 1) at the first step that goes wrong.

day_fail() { echo "FAIL: $*" >&2; exit 1; }
# has PATTERN...: grep that reads its input whole (grep -q stops early,
# and the writer of a long output would die of the broken pipe).
has() { grep "$@" >/dev/null; }

# day_run WHAT COMMAND... : the output of a step, which must succeed.
day_run() {
  local what=$1 out
  shift
  out=$("$@" 2>&1) || { echo "$out" >&2; day_fail "$what"; }
  printf '%s\n' "$out"
}

# The last number of the cash receipt orders of counter set 1.
cash_count() {
  day_run "counters shown" "$desk" counters show "${session[@]}" |
    awk '$1 == 1 && $2 == 1 && $3 == "cash" { print $(NF - 4) }'
}

desk_day() {
  local cash_before
  cash_before=$(cash_count)
  local person firm certificate rent act measure cash rest out payer_out
  payer_out=$(day_run "a person registered" "$desk" payer add --name 'Стоян Колев' --egn 7501010010 "${session[@]}")
  person=$(sed -nE 's/^Payer ([0-9]+)[^:]*: .*/\1/p' <<<"$payer_out")
  payer_out=$(day_run "a firm registered" "$desk" payer add --name '"Строй" ООД' --egn 131456782 \
    --vat BG131456782 --representative 'Петър Колев' "${session[@]}")
  firm=$(sed -nE 's/^Payer ([0-9]+)[^:]*: .*/\1/p' <<<"$payer_out")
  # The same person found again and completed.
  day_run "a person found again" "$desk" payer add --name 'Стоян Колев' --egn 7501010010 --phone 0888 \
    "${session[@]}" | has "^Payer $person found:" || day_fail "the person was not found again"

  day_run "prices" "$desk" prices 7 "${session[@]}" | has '^Tax 7: price 20.00' || day_fail "the prices"
  order() { day_run "order $*" "$desk" order add "$@" "${session[@]}" | sed -nE 's/^Tax order ([0-9]+) .*/\1/p'; }
  certificate=$(order --payer "$person" --tax 7 --ext-number 42)
  act=$(order --payer "$firm" --tax 4 --price 80 --to-date 15.03.2024)
  rent=$(order --payer "$firm" --tax 5 --to-date 31.12.2099)
  measure=$(order --payer "$firm" --tax 8 --quantity 12 --single-price 0.1 --price 1.20)
  [[ -n $certificate && -n $act && -n $rent && -n $measure ]] || day_fail "an order was not created"

  # On a server, a counter that another desk holds for two seconds: the
  # payment waits for its release and then numbers its document. (An
  # embedded file is open in one process at a time.)
  local releaser=""
  if [[ ${day_on_server:-0} -eq 1 ]]; then
    echo "update DocCounts set DC_LOCKED = 1 where DC_ID = 1 and DC_DOCTYPE = 1; commit;" | admin_sql
    (sleep 2; echo "update DocCounts set DC_LOCKED = 0 where DC_ID = 1 and DC_DOCTYPE = 1; commit;" | admin_sql) &
    releaser=$!
  fi
  out=$(day_run "a cash payment" "$desk" pay --orders "$certificate" --way C "${session[@]}")
  [[ -z $releaser ]] || wait "$releaser"
  cash=$(sed -nE 's/^Document ([0-9]+) paid .*/\1/p' <<<"$out")
  out=$(day_run "a payment of an overdue act, rent with VAT and a tax by measure" \
    "$desk" pay --orders "$act,$rent,$measure" --way V "${session[@]}")
  rest=$(sed -nE 's/^Document ([0-9]+) paid .*/\1/p' <<<"$out")
  [[ -n $cash && -n $rest ]] || day_fail "no documents: $out"

  local id type
  for id in "$cash" "$rest"; do
    day_run "document $id shown" "$desk" document show "$id" "${session[@]}" >/dev/null
    for type in $(day_run "documents of $id" "$desk" documents "$id" "${session[@]}" |
                  sed -nE 's/^ +--type ([0-9]) .*/\1/p'); do
      day_run "document $id printed as type $type" "$desk" print "$id" --type "$type" "${session[@]}" |
        has . || day_fail "document $id, type $type printed nothing"
    done
  done

  day_run "takings of the certificate" "$desk" takings show --order "$certificate" "${session[@]}" |
    has 'type 1): active$' || day_fail "the certificate's taking"
  # The settlement of the payment lost: the desk writes it again.
  echo "delete from PayTaking where PT_INID = $cash; commit;" | admin_sql
  day_run "takings settled" "$desk" takings settle --document "$cash" "${session[@]}" |
    has 'its payment rows were written (1)' || day_fail "the settlement was not written"

  day_run "the cash payment annulled" "$desk" annul "$cash" --reason 'грешка' --yes "${session[@]}" >/dev/null
  day_run "takings after the annulment" "$desk" takings show --order "$certificate" "${session[@]}" |
    has 'type 1): annulled$' || day_fail "the taking is not annulled"
  day_run "another cash payment" "$desk" pay --orders "$(order --payer "$person" --tax 6)" "${session[@]}" >/dev/null

  local counted
  counted=$(cash_count)
  [[ $counted -eq $((cash_before + 2)) ]] || day_fail "the cash counter stands at $counted, not $((cash_before + 2))"
  # A counter a desk that died left locked.
  echo "update DocCounts set DC_LOCKED = 1 where DC_ID = 2 and DC_DOCTYPE = 3; commit;" | admin_sql
  day_run "a counter unlocked" "$desk" counters unlock --set 2 --type 3 "${session[@]}" |
    has '^Unlocked counter set 2, type 3' || day_fail "the counter was not unlocked"
}
