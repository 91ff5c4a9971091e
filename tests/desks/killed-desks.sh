#!/usr/bin/env bash
# Cash desks killed in the middle of paying, on the Firebird server on
# loopback: per trial a desk pays non-stop and is killed with SIGKILL at a
# random moment of a payment (waiting for the counter, holding its lock,
# writing the header or the lines, committing). In even trials a second desk
# of the same counter set pays at the same time, so that the victim often
# waits or holds the lock the other wants; that desk answers the operator
# question with Yes and so recovers a lock the victim left. In odd trials the
# administrator recovers it with plexa-desk counters unlock. After each
# trial the checker proves the invariants and gfix validates the database.
#   killed-desks.sh DESK DESK-STATIC PLEXA-DESK LIBRARY LOGIN-LIBRARY-DIR SCHEMA-DIR [TRIALS]
# Exits 77 (skipped) when no server is configured.
desk=$1 survivor=$2 plexa_desk=$3 library=$4 login_dir=$5
export SCHEMA_DIR=$6
trials=${7:-30}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../concurrency/server-db.bash
source "$here/../concurrency/server-db.bash"
# shellcheck source=pay-checker.bash
source "$here/pay-checker.bash"
export PLEXA_LOGIN_LIBRARY_DIR=$login_dir
sysdba_file=/etc/firebird/3.0/SYSDBA.password

db=$(make_server_db killed-desks --sample)
db_path=${db#*:}
server_sql "$db" <<<"UPDATE USERS SET USER_DC_ID = 1 WHERE USER_ID = 1; COMMIT;" >/dev/null
remember_counter_starts "$db"
printf '1;maria;Maria Petrova;Plexa\n3;elena;Elena Dimitrova;Plexa\n' >"$WORK/users.txt"
mkdir -p "$WORK/maker" "$WORK/victim" "$WORK/survivor" "$WORK/after"
victim_orders=30 survivor_payments=10
"$desk" create "$library" "$db" "$WORK/users.txt" "$WORK/maker" $((trials * (victim_orders + 3 * survivor_payments + 6))) \
  >"$WORK/orders" || { echo "creating the orders failed"; exit 1; }

validate() {
  [[ -r $sysdba_file ]] || { echo "  (gfix skipped: $sysdba_file not readable)"; return 0; }
  local out
  out=$(
    # shellcheck disable=SC1090 # the server's own settings
    . "$sysdba_file"
    limited 300 gfix -v -full -user "$ISC_USER" -password "$ISC_PASSWORD" "$PLEXA_FB_SERVER/${PLEXA_FB_PORT:-3050}:$db_path" 2>&1
  ) || { echo "FAIL: gfix: $out"; return 1; }
  if [[ -n $out ]]; then echo "FAIL: gfix reports: $out"; return 1; fi
}

session=(--connection "$db" --db-user "$PLEXA_FB_USER" --users-file "$WORK/users.txt" --user 1 --operator admin)
locked_counters() {
  server_sql "$db" <<<"SELECT DC_ID || ' ' || DC_DOCTYPE FROM DOCCOUNTS WHERE DC_LOCKED <> 0;"
}

RANDOM=4242
failures=0 left_locked=0 asked=0 unlocked=0 paid_before_kill=0
offset=0
for ((t = 0; t < trials; ++t)); do
  sed -n "$((offset + 1)),$((offset + victim_orders))p" "$WORK/orders" >"$WORK/victim-orders"
  offset=$((offset + victim_orders))
  sed -n "$((offset + 1)),$((offset + 3 * survivor_payments))p" "$WORK/orders" >"$WORK/survivor-orders"
  offset=$((offset + 3 * survivor_payments))
  sed -n "$((offset + 1)),$((offset + 6))p" "$WORK/orders" >"$WORK/after-orders"
  offset=$((offset + 6))
  with_survivor=$((t % 2 == 0))
  trial_started=$(date +%s)

  "$desk" pay "$library" "$db" "$WORK/users.txt" "$WORK/victim" 1 $((t + 1)) 0 "$WORK/victim-orders" \
    >"$WORK/victim-$t.out" 2>&1 &
  victim=$!
  if ((with_survivor)); then
    VistrelDebug=on PLEXA_TRACE_FILE="$WORK/survivor-$t.trace" PLEXA_CONFIRMATION=yes PLEXA_DESK_COUNTER_WAIT_MS=200 \
      "$survivor" pay - "$db" "$WORK/users.txt" "$WORK/survivor" 1 $((t + 500)) "$survivor_payments" \
      "$WORK/survivor-orders" >"$WORK/survivor-$t.out" 2>&1 &
    survivor_pid=$!
  fi
  # Killed once it pays: after its first payment stood, a random moment within
  # the next few payments.
  for ((w = 0; w < 600; ++w)); do
    grep -q '^PAID' "$WORK/victim-$t.out" 2>/dev/null && break
    sleep 0.01
  done
  sleep "0.0$((RANDOM % 10))$((RANDOM % 10))"
  kill -KILL "$victim" 2>/dev/null || true
  wait "$victim" 2>/dev/null || true
  paid_before_kill=$((paid_before_kill + $(grep -c '^PAID' "$WORK/victim-$t.out" || true)))

  if ((with_survivor)); then
    if ! wait "$survivor_pid"; then
      echo "trial $t: the other desk did not make its payments:"; tail -3 "$WORK/survivor-$t.out"
      failures=$((failures + 1))
    fi
    if grep -q 'Answer: Yes' "$WORK/survivor-$t.trace" 2>/dev/null; then asked=$((asked + 1)); fi
  fi
  # The server rolls the dead desk's transaction back once it notices the
  # lost connection; until then the counter row is held and unlock says so.
  locks=$(locked_counters)
  [[ -n $locks ]] && left_locked=$((left_locked + 1))
  for ((w = 0; w < 300 && ${#locks} > 0; ++w)); do
    while read -r set type; do
      PLEXA_DESK_DB_PASSWORD=$PLEXA_FB_PASSWORD "$plexa_desk" counters unlock --set "$set" --type "$type" "${session[@]}" >/dev/null 2>&1 &&
        unlocked=$((unlocked + 1))
    done <<<"$locks"
    locks=$(locked_counters)
    [[ -n $locks ]] && sleep 0.1
  done
  # Work goes on at the counter after the recovery.
  # (A lock the administrator could not clear in 30 s this desk recovers
  # through the question.)
  if ! PLEXA_CONFIRMATION=yes PLEXA_DESK_COUNTER_WAIT_MS=200 VistrelDebug=on PLEXA_TRACE_FILE="$WORK/after-$t.trace" \
    timeout 120 "$survivor" pay - "$db" "$WORK/users.txt" "$WORK/after" 1 $((t + 900)) 2 "$WORK/after-orders" \
    >"$WORK/after-$t.out" 2>&1; then
    echo "trial $t: paying after the recovery failed:"; tail -3 "$WORK/after-$t.out"
    failures=$((failures + 1))
  fi

  if grep -q 'Answer: Yes' "$WORK/after-$t.trace" 2>/dev/null; then asked=$((asked + 1)); fi
  echo "trial $t: $(($(date +%s) - trial_started)) s" >>"$WORK/timing"
  # A victim killed between its commit and its settlement left that due:
  # the next desk's start applied it.
  if ! out=$(check_payments "$db") || ! out2=$(EXPECT_ALL_REPORTED=0 check_reported_payments "$db" "$WORK"/*-[0-9]*.out) ||
    ! out3=$(check_settlements "$db") || ! validate; then
    echo "trial $t:"; echo "$out"; echo "${out2:-}"; echo "${out3:-}"
    failures=$((failures + 1))
  fi
done

sed 's/^/  /' "$WORK/timing"
echo "$trials trials: $paid_before_kill payments stood before the kills;" \
  "the victim left its counter locked $left_locked times: recovered through the operator question $asked times," \
  "by plexa-desk counters unlock $unlocked times"
echo "checker after the last trial:"
check_payments "$db" || failures=$((failures + 1))
check_settlements "$db" || failures=$((failures + 1))
[[ $failures -eq 0 ]] || { echo "killed desks: $failures trials FAILED"; exit 1; }
echo "killed desks: nothing half-written, no paid order without its document, numbers unique, locks recovered"
