#!/usr/bin/env bash
# plexa-desk takes the database password from a file or the environment, so
# that it need not stand on the command line where every local user can read
# it. Through the loopback server, where a wrong password is refused.
#   secrets.sh SCHEMA_DIR PLEXA-DESK
SCHEMA_DIR=$1
desk=$2
source "$(dirname "$0")/../concurrency/server-db.bash"

db=$(make_server_db secrets --sample)
printf '1;maria;;Plexa\n' >"$WORK/users"
export HOME=$WORK TMPDIR=$WORK PLEXA_CASHREG_FALLBACK=$WORK/none.ini
unset PLEXA_DB_USER PLEXA_DB_PASSWORD PLEXA_DESK_DB_PASSWORD PLEXA_DESK_CONFIG
session=(--connection "$db" --db-user "$PLEXA_FB_USER" --users-file "$WORK/users" --user 1)
printf '%s\n' "$PLEXA_FB_PASSWORD" >"$WORK/password"
printf '%s\r\n' "$PLEXA_FB_PASSWORD" >"$WORK/password-crlf"
printf 'wrong\n' >"$WORK/wrong"
printf 'db_password_file=%s\n' "$WORK/password" >"$WORK/desk.conf"
chmod 600 "$WORK"/password* "$WORK/wrong"

failures=0
expect() {  # expect DESCRIPTION ok|refused|usage|login COMMAND...
  local what=$1 want=$2 rc=0
  shift 2
  "$@" >"$WORK/out" 2>&1 || rc=$?
  local got=ok
  [[ $rc == 1 ]] && got=refused
  [[ $rc == 2 ]] && got=usage
  [[ $rc == 3 ]] && got=login
  [[ $rc != 0 && $rc != 1 && $rc != 2 && $rc != 3 ]] && got="exit $rc"
  if [[ $got == "$want" ]]; then
    echo "ok   - $what"
  else
    echo "FAIL - $what: $got, wanted $want"; sed 's/^/       /' "$WORK/out"
    failures=$((failures + 1))
  fi
}

expect "password file" ok "$desk" prices 6 "${session[@]}" --db-password-file "$WORK/password"
expect "password file with a CRLF line end" ok "$desk" prices 6 "${session[@]}" --db-password-file "$WORK/password-crlf"
expect "the file's password is the one used" login "$desk" prices 6 "${session[@]}" --db-password-file "$WORK/wrong"
expect "password file named in the config file" ok "$desk" prices 6 "${session[@]}" --config "$WORK/desk.conf"
expect "password in the environment" ok env PLEXA_DESK_DB_PASSWORD="$PLEXA_FB_PASSWORD" "$desk" prices 6 "${session[@]}"
expect "a given password wins over the environment" login \
  env PLEXA_DESK_DB_PASSWORD="$PLEXA_FB_PASSWORD" "$desk" prices 6 "${session[@]}" --db-password wrong
expect "a missing password file" usage "$desk" prices 6 "${session[@]}" --db-password-file "$WORK/none"
grep -q "cannot read the password file $WORK/none" "$WORK/out" || { echo "FAIL - no clear message"; failures=$((failures + 1)); }
expect "an endless password file" usage "$desk" prices 6 "${session[@]}" --db-password-file /dev/zero
[[ $failures == 0 ]]
