#!/usr/bin/env bash
# Starts a Firebird server on loopback (as several cash desks use in
# production) and prepares a test login and a database on it. Prints the
# environment the tests read, as export lines.
set -euo pipefail
user=PLEXA_TEST
password="${PLEXA_FB_TEST_PASSWORD:-plexa-test}"
security=/var/lib/firebird/3.0/system/security3.fdb
create_user="create or alter user $user password '$password' using plugin Srp; commit;"
listening() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }
source "$(dirname "${BASH_SOURCE[0]}")/time-limit.bash"

if listening; then
  # The server holds its security database: create the login through it,
  # attached to a scratch database of the server's.
  set +u; . /etc/firebird/3.0/SYSDBA.password; set -u
  scratch=/var/lib/firebird/3.0/data/plexa-admin.fdb
  mkdir -p "$(dirname "$scratch")" && chown firebird:firebird "$(dirname "$scratch")" 2>/dev/null || true
  [ -f "$scratch" ] || echo "CREATE DATABASE '127.0.0.1:$scratch' USER 'SYSDBA' PASSWORD '$ISC_PASSWORD';" | limited 120 isql-fb -q >/dev/null
  echo "$create_user" | limited 120 isql-fb -q -user SYSDBA -password "$ISC_PASSWORD" "127.0.0.1:$scratch" >/dev/null
else
  # Before the server starts, root opens the security database directly.
  echo "$create_user" | limited 120 isql-fb -q -user SYSDBA "$security" >/dev/null
  chown firebird:firebird "$security" 2>/dev/null || true
  # No init system on build machines: start the guardian directly.
  mkdir -p /run/firebird3.0 && chown firebird:firebird /run/firebird3.0 2>/dev/null || true
  if id firebird >/dev/null 2>&1; then
    env -u FIREBIRD_LOCK su -s /bin/sh firebird -c "/usr/sbin/fbguard -daemon -forever"
  else
    env -u FIREBIRD_LOCK /usr/sbin/fbguard -daemon -forever
  fi
  for _ in $(seq 1 50); do listening && break; sleep 0.2; done
fi
listening || { echo "Firebird server did not start" >&2; exit 1; }

dir=/var/lib/firebird/3.0/data
mkdir -p "$dir" && chown firebird:firebird "$dir" 2>/dev/null || true
db="$dir/plexa-test.fdb"
if [ ! -f "$db" ]; then
  # Created by the server, so that the file belongs to its user.
  set +u; . /etc/firebird/3.0/SYSDBA.password; set -u
  printf "SET SQL DIALECT 1;\nCREATE DATABASE '127.0.0.1:%s' USER 'SYSDBA' PASSWORD '%s' DEFAULT CHARACTER SET WIN1251;\n" \
    "$db" "$ISC_PASSWORD" | limited 120 isql-fb -q >/dev/null
fi
echo "export PLEXA_FB_SERVER=127.0.0.1 PLEXA_FB_PORT=3050 PLEXA_FB_USER=$user PLEXA_FB_PASSWORD=$password PLEXA_FB_DATABASE=$db"
