#!/usr/bin/env bash
# plexa-desk counters: showing the document counters and unlocking one that
# a desk which died left locked; on the server, a counter in the middle of a
# desk's open payment is left alone.
#   counters.sh PLEXA-DESK SCHEMA-DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/time-limit.bash"
desk=$1
schema=$2
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

limited 120 "$desk" init-db "$work/desk.fdb" --sample >/dev/null
db=(--db "$work/desk.fdb" --db-user SYSDBA)
echo "update DocCounts set DC_COUNT = 17, DC_LOCKED = 1 where DC_ID = 2 and DC_DOCTYPE = 3; commit;" |
  limited 120 isql-fb -q -user SYSDBA "$work/desk.fdb"

shown=$("$desk" counters show "${db[@]}")
echo "$shown"
grep -Eq '^2 +3 +invoice +17 +yes +Фактури - Горно село$' <<<"$shown" || fail "the locked counter is not shown"
grep -Eq '^1 +1 +cash receipt order +0 +no ' <<<"$shown" || fail "a free counter is not shown"

out=$("$desk" counters unlock --set 2 --type 3 "${db[@]}")
[[ $out == 'Unlocked counter set 2, type 3 (invoice); the next number is 18.' ]] || fail "unlock said: $out"
"$desk" counters show "${db[@]}" | grep -Eq '^2 +3 +invoice +17 +no ' || fail "the counter is still locked"
out=$("$desk" counters unlock --set 2 --type 3 "${db[@]}")
[[ $out == *'was not locked; nothing changed.' ]] || fail "a second unlock said: $out"

if "$desk" counters unlock --set 9 --type 3 "${db[@]}" 2>"$work/err"; then fail "a missing counter was unlocked"; fi
grep -q 'there is no counter set 9, type 3' "$work/err" || fail "missing counter: $(cat "$work/err")"
set +e
"$desk" counters unlock --set x --type 3 "${db[@]}" 2>/dev/null; [[ $? -eq 2 ]] || fail "--set x was accepted"
"$desk" counters unlock --set 2 "${db[@]}" 2>/dev/null; [[ $? -eq 2 ]] || fail "a missing --type was accepted"
"$desk" counters lock "${db[@]}" 2>/dev/null; [[ $? -eq 2 ]] || fail "an unknown action was accepted"
set -e

if [[ -n ${PLEXA_FB_SERVER:-} ]]; then
  # A database the test login owns, opened through the server.
  ISC_USER=$PLEXA_FB_USER bash "$(dirname "$0")/../support/fresh-db.sh" "$schema" "$work/server.fdb" --sample >/dev/null
  chown firebird:firebird "$work/server.fdb" 2>/dev/null || chmod 666 "$work/server.fdb"
  conn="$PLEXA_FB_SERVER/${PLEXA_FB_PORT:-3050}:$work/server.fdb"
  server=(--connection "$conn" --db-user "$PLEXA_FB_USER" --db-password "$PLEXA_FB_PASSWORD")
  mkfifo "$work/payment"
  limited 120 isql-fb -q -user "$PLEXA_FB_USER" -password "$PLEXA_FB_PASSWORD" "$conn" <"$work/payment" >/dev/null &
  payment=$!
  exec 3>"$work/payment"
  # A desk that has locked the counter and is writing its number.
  echo "update DocCounts set DC_LOCKED = 1 where DC_ID = 1 and DC_DOCTYPE = 1; commit;" >&3
  echo "update DocCounts set DC_COUNT = 1, DC_LOCKED = 0 where DC_ID = 1 and DC_DOCTYPE = 1;" >&3
  echo "select 1 from rdb\$database;" >&3
  sleep 1
  if "$desk" counters unlock --set 1 --type 1 "${server[@]}" 2>"$work/err"; then
    fail "a counter in the middle of a payment was unlocked"
  fi
  grep -q "in the middle of a desk's payment; nothing changed" "$work/err" || fail "in use: $(cat "$work/err")"
  echo "commit;" >&3
  exec 3>&-
  wait "$payment"
  "$desk" counters show "${server[@]}" | grep -Eq '^1 +1 +cash receipt order +1 +no ' || fail "the payment did not land"
fi
echo "plexa-desk counters: all good"
