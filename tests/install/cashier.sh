#!/usr/bin/env bash
# A cashier who is not root works on an embedded desk whose data folder and
# engine lock folder belong to the cash-desk group (group-owned, setgid, not
# world-readable, as the package makes /var/lib/plexa); a user outside the
# group is told which folder and which group. Users and the group are this
# test's own and removed at its end. Run as root (else skipped, 77).
#   cashier.sh PLEXA-DESK
set -euo pipefail
desk=$1
[[ $(id -u) -eq 0 ]] || { echo "skipped: needs root to create users"; exit 77; }
command -v runuser >/dev/null && command -v useradd >/dev/null || { echo "skipped: no runuser/useradd"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

tag=plexatc$$
group=$tag cashier=${tag}a outsider=${tag}b
work=$(mktemp -d)
cleanup() {
  local rc=$?
  userdel -r "$cashier" >/dev/null 2>&1 || true
  userdel -r "$outsider" >/dev/null 2>&1 || true
  groupdel "$group" >/dev/null 2>&1 || true
  rm -rf "$work"
  exit $rc
}
trap cleanup EXIT
chmod 755 "$work"
groupadd --system "$group"
# The embedded engine gives its lock files to the group firebird: a cashier
# is in it as well as in the cash-desk group.
groups=$group
if getent group firebird >/dev/null; then groups+=,firebird; fi
useradd --create-home --home-dir "$work/$cashier" --groups "$groups" "$cashier"
useradd --create-home --home-dir "$work/$outsider" "$outsider"
# The folders of the group, as the package makes them; this run's own lock
# folder stands for the engine's.
for folder in data lock; do
  install -d -m 2770 -o root -g "$group" "$work/$folder"
done
export FIREBIRD_LOCK=$work/lock
"$desk" init-db "$work/data/desk.fdb" --sample >/dev/null
[[ $(stat -c %G "$work/data/desk.fdb") == "$group" ]] || fail "the new database is not the group's"
# The embedded engine trusts the login it is given: the desks' login holds
# the desks' role.
echo "grant PLEXA_DESK to CASHDESK; commit;" | isql-fb -q -user SYSDBA "$work/data/desk.fdb"
printf '1;maria;;Plexa\n' >"$work/data/users"
chgrp "$group" "$work/data/users"

# as USER [FIREBIRD_LOCK] COMMAND...: plexa-desk as that user, in its home.
as() {
  local user=$1 locks=$2
  shift 2
  runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$work/$user" TMPDIR="$work/$user" \
    PLEXA_CASHREG_FALLBACK="$work/none.ini" FIREBIRD_LOCK="$locks" "$desk" "$@"
}
session=(--db "$work/data/desk.fdb" --db-user CASHDESK --db-password unused --users-file "$work/data/users" --user 1 --operator Мария)

as "$cashier" "$work/lock" counters show "${session[@]}" | grep -Eq '^1 +1 +cash receipt order' ||
  fail "the cashier sees no counters"
as "$cashier" "$work/lock" payer add --name 'Иван Петров' "${session[@]}" | grep -q '^Payer ' ||
  fail "the cashier cannot register a payer"
as "$cashier" "$work/lock" order add --payer 101 --tax 7 "${session[@]}" >/dev/null
as "$cashier" "$work/lock" pay --orders 1 "${session[@]}" | grep -q '^Document 1 paid' || fail "the cashier cannot pay"
as "$cashier" "$work/lock" print 1 --type 2 "${session[@]}" | grep -c 'ПРИХОДЕН КАСОВ ОРДЕР' >/dev/null ||
  fail "the cashier cannot print"
[[ $(stat -c %a "$work/data") == 2770 ]] || fail "the data folder changed its mode"

# Outside the group: the data folder, then (with a folder of its own for the
# data) the engine's lock folder.
install -d -m 0700 -o root -g root "$work/closed-locks"
install -d -m 0755 "$work/open"
cp "$work/data/desk.fdb" "$work/open/desk.fdb"
chown "$outsider" "$work/open/desk.fdb"
cases=(
  "$work/lock|$work/data/desk.fdb|the folder $work/data is for the group $group"
  "$work/closed-locks|$work/open/desk.fdb|the folder $work/closed-locks is for the group root"
)
for case in "${cases[@]}"; do
  IFS='|' read -r locks file message <<<"$case"
  if as "$outsider" "$locks" counters show --db "$file" --db-user CASHDESK --db-password unused >"$work/out" 2>&1; then
    fail "$outsider opened $file with the lock folder $locks"
  fi
  grep -qF "$message" "$work/out" || fail "no clear message for $file: $(cat "$work/out")"
  grep -qF "adduser $outsider " "$work/out" || fail "the message does not say what to do: $(cat "$work/out")"
done
echo "a cashier who is not root: all good"
