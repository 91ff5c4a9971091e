#!/usr/bin/env bash
# Settlements of takings left due between a payment's commit and its
# settlement: a desk killed there (SIGKILL), and desks whose attachment the
# administrator ends there (through mon$attachments). Afterwards every due
# settlement is applied exactly once: by the next desk's initialisation, by
# the desk's own next payment after the reconnect, and by plexa-desk takings
# settle --pending. On an embedded file; on the loopback server as well when
# one is configured (scripts/start-firebird.sh), with DESKS desks at once.
#   settlement-outbox.sh DESK-STATIC PLEXA-DESK LOGIN-LIBRARY-DIR SCHEMA-DIR [TRIALS] [DESKS]
set -euo pipefail
desk=$1 plexa_desk=$2 schema=$4 trials=${5:-3} desks=${6:-3}
export PLEXA_LOGIN_LIBRARY_DIR=$3
server=${PLEXA_FB_SERVER:-} server_user=${PLEXA_FB_USER:-} server_password=${PLEXA_FB_PASSWORD:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/time-limit.bash"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/plexa-outbox.XXXXXX")
chmod 755 "$WORK"
trap 'rm -rf "$WORK"' EXIT
export PLEXA_CASHREG_FALLBACK=$WORK/none.ini

# The checker reads through server_sql: an embedded file or a server database.
server_sql() {
  { printf 'SET LIST ON;\n'; cat; } |
    limited 120 isql-fb -q -b -user "$PLEXA_FB_USER" -password "$PLEXA_FB_PASSWORD" -ch WIN1251 "${1#:}" 2>&1 |
    awk 'NF { $1 = ""; sub(/^ +/, ""); sub(/ +$/, ""); print }'
}
# shellcheck source=pay-checker.bash
source "$here/pay-checker.bash"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
due_count() { server_sql "$1" <<<"SELECT COUNT(*) FROM SETTLEMENTSDUE;"; }

# run_trials CONNECTION DESKS: the kills, then the ended attachments.
run_trials() {
  local db=$1 n=$2 t d out
  printf '1;maria;Maria Petrova;Plexa\n' >"$WORK/users.txt"
  mkdir -p "$WORK/home"
  local session=(--users-file "$WORK/users.txt" --user 1 --operator admin --db-user "$PLEXA_FB_USER")
  if [[ $db == :* ]]; then session+=(--db "${db#:}"); else session+=(--connection "$db"); fi
  server_sql "$db" <<<"UPDATE USERS SET USER_DC_ID = 1 WHERE USER_ID = 1; COMMIT;" >/dev/null
  limited 300 "$desk" create - "$db" "$WORK/users.txt" "$WORK/home" $((trials * 3 + n * 12 + 3)) >"$WORK/orders" ||
    { fail "creating the orders"; return; }
  local offset=0
  take() { sed -n "$((offset + 1)),$((offset + $1))p" "$WORK/orders" >"$2"; offset=$((offset + $1)); }

  # Killed between the commit and the settlement: the payment stands, its
  # settlement stays due.
  for ((t = 0; t < trials; ++t)); do
    take 3 "$WORK/kill-orders"
    PLEXA_DESK_BEFORE_SETTLEMENT=kill limited 120 "$desk" pay - "$db" "$WORK/users.txt" "$WORK/home" 1 $((t + 1)) 1 \
      "$WORK/kill-orders" >"$WORK/kill-$t.out" 2>&1 || true
    local killed
    killed=$(sed -n 's/^FAULT \([0-9]*\)$/\1/p' "$WORK/kill-$t.out")
    [[ -n $killed ]] || { fail "kill $t: no payment reached its settlement"; cat "$WORK/kill-$t.out"; continue; }
    # Due is this one alone: the killed desk's start applied the one before.
    out=$(PLEXA_DESK_DB_PASSWORD=$PLEXA_FB_PASSWORD limited 120 "$plexa_desk" takings pending "${session[@]}")
    [[ $out == "Document $killed: the payment's settlement is due since "* && $(wc -l <<<"$out") == 1 ]] ||
      fail "kill $t: takings pending: $out"
    [[ $(server_sql "$db" <<<"SELECT COUNT(*) FROM PAYTAKING WHERE PT_INID = $killed;") == 0 ]] ||
      fail "kill $t: the killed desk settled"
  done
  # The next desk's initialisation applies them.
  take 3 "$WORK/next-orders"
  limited 120 "$desk" pay - "$db" "$WORK/users.txt" "$WORK/home" 1 100 1 "$WORK/next-orders" >"$WORK/next.out" 2>&1 ||
    { fail "the next desk"; cat "$WORK/next.out"; }
  out=$(check_settlements "$db") || fail "after the kills: $out"

  # Attachments ended between the commit and the settlement, every second
  # payment of each desk: the desk's next payment reconnects and applies
  # what stayed due; the last one's plexa-desk applies.
  local pids=()
  for ((d = 0; d < n; ++d)); do
    take 12 "$WORK/end-orders-$d"
    mkdir -p "$WORK/desk-$d"
    VistrelDebug=on PLEXA_TRACE_FILE="$WORK/end-$d.trace" PLEXA_DESK_BEFORE_SETTLEMENT=end-attachment \
      PLEXA_DESK_FAULT_EVERY=2 limited 300 "$desk" pay - "$db" "$WORK/users.txt" "$WORK/desk-$d" 1 $((d + 200)) 4 \
      "$WORK/end-orders-$d" >"$WORK/end-$d.out" 2>&1 &
    pids+=($!)
  done
  for ((d = 0; d < n; ++d)); do
    wait "${pids[$d]}" || { fail "desk $d with ended attachments"; tail -3 "$WORK/end-$d.out"; }
    [[ $(grep -c '^FAULT' "$WORK/end-$d.out") == 2 ]] || fail "desk $d: $(grep -c '^FAULT' "$WORK/end-$d.out") faults"
    [[ $(grep -c 'the settlement stays due' "$WORK/end-$d.trace" 2>/dev/null) -ge 2 ]] ||
      fail "desk $d: the ended attachment did not fail a settlement"
  done
  out=$(PLEXA_DESK_DB_PASSWORD=$PLEXA_FB_PASSWORD limited 120 "$plexa_desk" takings settle --pending "${session[@]}") ||
    fail "takings settle --pending: $out"
  # At least the last desk's last settlement is left (the others' may have
  # been applied by a desk that paid after them).
  [[ $(grep -c 'its payment rows were written' <<<"$out") -ge 1 && $out != *failed* ]] || fail "settle --pending: $out"
  out=$(PLEXA_DESK_DB_PASSWORD=$PLEXA_FB_PASSWORD limited 120 "$plexa_desk" takings settle --pending "${session[@]}")
  [[ $out == "No settlement is due." ]] || fail "settled twice: $out"
  if out=$(check_settlements "$db") && out2=$(check_payments "$db"); then echo "$out"; echo "$out2"; else
    fail "after the ended attachments: $out ${out2:-}"
  fi

  # Cancellations whose reversal is refused at first, several at once on
  # the server: each stays due until plexa-desk applies it, once.
  server_sql "$db" <<'SQL' >/dev/null
CREATE EXCEPTION E_OUTBOX_REFUSED 'the test refuses the reversal';
SET TERM ^;
CREATE TRIGGER PAYTAKING_OUTBOX_REFUSED FOR PAYTAKING ACTIVE BEFORE INSERT POSITION 9 AS
BEGIN IF (NEW.PT_PAYSTATUS = 2) THEN EXCEPTION E_OUTBOX_REFUSED; END^
SET TERM ;^
COMMIT;
SQL
  local documents pids=() doc
  documents=$(server_sql "$db" <<<"SELECT FIRST $n IN_ID FROM INVOICES WHERE IN_ANUL = 'A' ORDER BY IN_ID;")
  for doc in $documents; do
    if [[ $db == :* ]]; then
      PLEXA_DESK_DB_PASSWORD=$PLEXA_FB_PASSWORD limited 120 "$plexa_desk" annul "$doc" --reason test --yes "${session[@]}" \
        >"$WORK/annul-$doc.out" 2>&1 || fail "annulling $doc: $(cat "$WORK/annul-$doc.out")"
    else
      PLEXA_DESK_DB_PASSWORD=$PLEXA_FB_PASSWORD limited 120 "$plexa_desk" annul "$doc" --reason test --yes "${session[@]}" \
        >"$WORK/annul-$doc.out" 2>&1 &
      pids+=($!)
    fi
  done
  for d in "${pids[@]}"; do wait "$d" || fail "an annulment failed: $(cat "$WORK"/annul-*.out)"; done
  out=$(PLEXA_DESK_DB_PASSWORD=$PLEXA_FB_PASSWORD limited 120 "$plexa_desk" takings pending "${session[@]}")
  # Each with its failure; a desk starting meanwhile tried it again.
  [[ $(grep -c "the annulment's settlement is due since .* failed attempts, the last: " <<<"$out") == "$n" ]] ||
    fail "annulments due: $out"
  server_sql "$db" <<<"DROP TRIGGER PAYTAKING_OUTBOX_REFUSED; COMMIT;" >/dev/null
  out=$(PLEXA_DESK_DB_PASSWORD=$PLEXA_FB_PASSWORD limited 120 "$plexa_desk" takings settle --pending "${session[@]}") ||
    fail "takings settle --pending: $out"
  [[ $(grep -c 'its payment rows were reversed' <<<"$out") == "$n" ]] || fail "reversals: $out"
  if out=$(check_settlements "$db"); then echo "$out"; else fail "after the cancellations: $out"; fi
}

# Embedded: one desk at a time, the administrator's connection in the
# desk's own process.
echo "== embedded file"
export PLEXA_FB_USER=SYSDBA PLEXA_FB_PASSWORD=unused
limited 120 bash "$schema/create-db.sh" "$WORK/embedded.fdb" --sample >/dev/null
( export PLEXA_FB_ADMIN_PASSWORD=unused; remember_counter_starts ":$WORK/embedded.fdb"; run_trials ":$WORK/embedded.fdb" 1
  exit $failures ) ||
  failures=$((failures + $?))

# The server's administrator: PLEXA_FB_ADMIN_PASSWORD, else the password
# the server's package keeps.
admin_password=${PLEXA_FB_ADMIN_PASSWORD:-}
sysdba_file=/etc/firebird/3.0/SYSDBA.password
if [[ -z $admin_password && -r $sysdba_file ]]; then
  admin_password=$(set +u; . "$sysdba_file"; echo "$ISC_PASSWORD")
fi
if [[ -n $server && -n $server_user && -n $server_password && -n $admin_password ]]; then
  echo "== loopback server, $desks desks at once"
  export PLEXA_FB_USER=$server_user PLEXA_FB_PASSWORD=$server_password PLEXA_FB_ADMIN_PASSWORD=$admin_password
  ISC_USER=$PLEXA_FB_USER limited 120 bash "$schema/create-db.sh" "$WORK/server.fdb" --sample >/dev/null
  chown firebird:firebird "$WORK/server.fdb" 2>/dev/null || chmod 666 "$WORK/server.fdb"
  server_db="$server/${PLEXA_FB_PORT:-3050}:$WORK/server.fdb"
  ( remember_counter_starts "$server_db"; run_trials "$server_db" "$desks"; exit $failures ) ||
    failures=$((failures + $?))
  printf "CONNECT '%s';\nDROP DATABASE;\n" "$server_db" |
    ISC_USER=$PLEXA_FB_USER ISC_PASSWORD=$PLEXA_FB_PASSWORD limited 120 isql-fb -q >/dev/null 2>&1 || true
else
  echo "== (no loopback server configured: the server run is skipped)"
fi
[[ $failures -eq 0 ]] || { echo "settlement outbox: $failures FAILED"; exit 1; }
echo "settlement outbox: every due settlement applied exactly once"
