#!/usr/bin/env bash
# The README's "A desk on a Firebird server", run as written: its commands
# are taken from the README with the database, the login and /etc/plexa
# renamed to this run's own. Then a login that holds only the desks' role
# does a whole day on the server, and is refused changes to the schema.
#   server-desk.sh PLEXA-DESK README
# Needs the loopback server (PLEXA_FB_SERVER, PLEXA_FB_PORT) and its
# administrator's password: $PLEXA_FB_ADMIN_PASSWORD, else the one Debian
# keeps in /etc/firebird/3.0/SYSDBA.password. Skipped (77) without them.
set -euo pipefail
desk=$1
readme=$2
here=$(cd "$(dirname "$0")" && pwd)
if [[ -z ${PLEXA_FB_SERVER:-} ]]; then echo "skipped: no Firebird server configured"; exit 77; fi
admin_password=${PLEXA_FB_ADMIN_PASSWORD:-}
if [[ -z $admin_password && -r /etc/firebird/3.0/SYSDBA.password ]]; then
  admin_password=$(set +u; . /etc/firebird/3.0/SYSDBA.password; echo "$ISC_PASSWORD")
fi
if [[ -z $admin_password ]]; then echo "skipped: the server's administrator password is unknown"; exit 77; fi

work=$(mktemp -d)
fail() { echo "FAIL: $*"; exit 1; }
name=PLEXA_RECIPE_$$
login=$name
conn="$PLEXA_FB_SERVER/${PLEXA_FB_PORT:-3050}:${PLEXA_FB_DATA_DIR:-/var/lib/firebird/3.0/data}/$name.fdb"
admin_isql() { isql-fb -q -b -user SYSDBA -password "$admin_password" "$conn"; }
cleanup() {
  local rc=$?
  printf 'drop user %s using plugin Srp;\ncommit;\n' "$login" | admin_isql >/dev/null 2>&1 || true
  echo "drop database;" | admin_isql >/dev/null 2>&1 || true
  rm -rf "$work"
  exit $rc
}
trap cleanup EXIT
export HOME=$work TMPDIR=$work PLEXA_CASHREG_FALLBACK=$work/none.ini PLEXA_CONFIG=$work/etc/plexanoui.conf

# The section's commands: the indented lines between its heading and the
# paragraph after its steps.
awk '/^## A desk on a Firebird server$/ { on = 1; next }
     on && /^The role is a setting/ { exit }
     on && /^       / { print substr($0, 8) }' "$readme" >"$work/recipe.raw"
grep -q 'plexa-desk init-db' "$work/recipe.raw" || fail "no recipe found in $readme"
host_path='127.0.0.1:/var/lib/firebird/3.0/data/desk.fdb'
sed -e "s|$host_path|$conn|g" -e "s|CASHDESK1|$login|g" -e "s|/etc/plexa|$work/etc|g" \
    -e "s|-g plexa |-g $(id -gn) |g" "$work/recipe.raw" >"$work/recipe.sh"
if grep -E "$host_path|CASHDESK1|(^|[ =>])/etc/plexa" "$work/recipe.sh"; then fail "a name of the recipe was not replaced"; fi

# plexa-desk is the one under test; the administrator's password is typed.
cd "$work"
{
  printf 'plexa-desk() { %q "$@"; }\n' "$desk"
  cat "$work/recipe.sh"
} >"$work/run.sh"
(set -x; unset ISC_USER ISC_PASSWORD; bash -euo pipefail "$work/run.sh" <<<"$admin_password") >"$work/recipe.log" 2>&1 ||
  { cat "$work/recipe.log"; fail "the README's recipe"; }
grep -q '^Document 1 cancelled: wrong payer$' "$work/recipe.log" || { cat "$work/recipe.log"; fail "no annulment"; }
grep -q 'ПРИХОДЕН КАСОВ ОРДЕР' "$work/recipe.log" || fail "no cash receipt order printed"

# The recipe's login holds only the role, neither owner nor administrator.
owner=$(echo "set heading off; select trim(rdb\$owner_name) from rdb\$relations where rdb\$relation_name = 'PERSONS';" |
        admin_isql | awk 'NF { print $1 }')
[[ $owner == SYSDBA ]] || fail "the schema belongs to $owner"
for ddl in "alter table PERSONS add X integer" "drop table BINS"; do
  if echo "$ddl;" | isql-fb -q -b -user "$login" -password "$(cat cashdesk1.password)" -role PLEXA_DESK "$conn" \
     >"$work/err" 2>&1; then
    fail "the desk could: $ddl"
  fi
  grep -q 'no permission' "$work/err" || fail "$ddl: $(cat "$work/err")"
done

# A whole day as that login, its password and role from the settings file.
session=(--connection "$conn" --users-file "$work/etc/desk.users" --user 1 --operator 'Мария')
admin_sql() { admin_isql >/dev/null; }
day_on_server=1
# Some work only writes its failure to the debug trace (a waiting desk's
# place in the line, an income user): a refused right shows there.
export VistrelDebug=on PLEXA_TRACE_FILE=$work/trace
: >"$work/trace"
source "$here/desk-day.bash"
desk_day
if grep -i 'permission\|privilege' "$work/trace"; then fail "the trace holds a refusal"; fi
echo "a desk on a Firebird server: all good"
