#!/usr/bin/env bash
# A cashier's day in a real terminal (tmux): the questions plexa-desk asks
# (orders of several payers, a cancellation) answered at the keyboard, and
# a payment that waits for a counter another desk left locked: the progress
# line names the counter and since when, Ctrl-C ends it with exit code 130
# and nothing is written.
#   cashier-day.sh PLEXA-DESK
set -euo pipefail
desk=$(realpath "$1")
command -v tmux >/dev/null || { echo "tmux is missing (scripts/install-deps.sh installs it)"; exit 1; }
work=$(mktemp -d)
chmod 755 "$work"
socket=plexa-cashier-day-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null && sleep 0.5; rm -rf "$work"' EXIT
export HOME=$work TMPDIR=$work PLEXA_CASHREG_FALLBACK=$work/none.ini
unset PLEXA_DESK_CONFIG
fail() { echo "FAIL: $*"; echo "--- the terminal:"; tmux -L "$socket" capture-pane -p -t day 2>/dev/null; exit 1; }
count() { echo "set heading off; $1;" | isql-fb -q -user SYSDBA "$work/desk.fdb" | tr -d ' \n'; }

"$desk" init-db "$work/desk.fdb" --sample >/dev/null
printf '1;maria;;Plexa\n' >"$work/users"
printf 'db=%s\ndb_user=SYSDBA\nusers_file=%s\nuser=1\noperator=Мария\n' "$work/desk.fdb" "$work/users" >"$work/desk.conf"
export PLEXA_DESK_CONFIG=$work/desk.conf
"$desk" payer add --name 'Стоян Колев' --egn 7501010010 >/dev/null
order() { "$desk" order add "$@" | sed -E 's/^Tax order ([0-9]+) .*/\1/'; }
own=$(order --payer 101 --tax 7)
municipality=$(order --payer 0 --tax 6)
waiting=$(order --payer 101 --tax 7)

tmux -L "$socket" new-session -d -s day -x 180 -y 50 "env PS1='$ ' bash --norc --noprofile"
type_line() { tmux -L "$socket" send-keys -t day "$1" Enter; }
# Waits until the terminal shows the text (at most $2 seconds, default 30).
wait_for() {
  local deadline=$((SECONDS + ${2:-30}))
  until tmux -L "$socket" capture-pane -p -t day -S -200 | grep -qF -- "$1"; do
    ((SECONDS < deadline)) || fail "the terminal never showed: $1"
    sleep 0.2
  done
}
type_line "cd $work && clear"

# Orders of two payers: plexa-desk says whose document it is and asks.
type_line "$desk pay --orders $own,$municipality; echo \"pay=\$?\""
wait_for "they are paid into one document in the name of the first, payer 101"
wait_for "Pay them into one document for payer 101? [y/N]"
type_line "y"
wait_for "pay=0"
wait_for "total to collect 25.00"
document=$(count "select max(IN_ID) from Invoices")

# A cancellation shows the document and asks; No keeps it, Yes cancels it.
type_line "$desk annul $document --reason 'грешка'; echo \"annul=\$?\""
wait_for "Cancel document $document? This cannot be undone. [y/N]"
type_line "n"
wait_for "annul=1"
[[ $(count "select IN_ANUL from Invoices where IN_ID = $document") == A ]] || fail "No cancelled the document"
type_line "clear; $desk annul $document --reason 'грешка'; echo \"annul=\$?\""
wait_for "Cancel document $document? This cannot be undone. [y/N]"
type_line "y"
wait_for "annul=0"
[[ $(count "select IN_ANUL from Invoices where IN_ID = $document") == B ]] || fail "Yes did not cancel"

# Another desk died holding the cash receipt counter of set 1.
echo "update DocCounts set DC_LOCKED = 1 where DC_ID = 1 and DC_DOCTYPE = 1; commit;" |
  isql-fb -q -user SYSDBA "$work/desk.fdb"
documents=$(count "select count(*) from Invoices")
type_line "clear; $desk counters show | grep -A1 'ПКО - община'"
wait_for "locked since $(date +%d.%m.%Y)"
type_line "clear; $desk pay --orders $waiting; echo \"pay=\$?\""
wait_for "waiting for document counter set 1, type 1 (cash receipt order, ПКО - община), locked since" 20
wait_for "see 'plexa-desk counters show'"
tmux -L "$socket" send-keys -t day C-c
wait_for "plexa-desk: interrupted"
wait_for "pay=130"
tmux -L "$socket" capture-pane -p -t day | grep -q $'\x1e\|connection shutdown' && fail "a raw message reached the terminal"
[[ $(count "select count(*) from Invoices") == "$documents" ]] || fail "the interrupted payment wrote a document"
[[ $(count "select TO_PAID from TaxOrders where TO_ID = $waiting") == F ]] || fail "the interrupted payment marked its order"
echo "plexa-desk cashier's day in a terminal: all good"
