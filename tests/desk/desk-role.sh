#!/usr/bin/env bash
# The desks' role PLEXA_DESK: a login that holds only the role does a whole
# day at the desk, so that a schema object the library uses without a grant
# fails here; the role holds plain rights on the schema's objects and nothing
# that alters or drops them; every object of the schema is granted to it or
# named below as one the desks never use.
#   desk-role.sh PLEXA-DESK SCHEMA-DIR
set -euo pipefail
desk=$1
schema=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work TMPDIR=$work PLEXA_CASHREG_FALLBACK=$work/none.ini
fail() { echo "FAIL: $*"; exit 1; }
db=$work/desk.fdb
login=PLEXA_DESK_ROLE_ONLY
# The embedded engine trusts the user name it is given and applies that
# user's rights: the login needs no password here.
owner_sql() { isql-fb -q -b -user SYSDBA "$db"; }
as_desk_sql() { isql-fb -q -b -user "$login" -role PLEXA_DESK "$db"; }

bash "$schema/create-db.sh" "$db" --sample
echo "grant PLEXA_DESK to $login; commit;" | owner_sql

# Objects the library never uses, so no desk may: the identifiers of
# substitute lines and of interest rates, which other programs write, and
# the kinds of takings (the library knows its own kind).
not_for_desks=" IDF_ID_GEN LP_ID_GEN TAKINGTYPE "
ungranted=$(owner_sql <<'SQL'
set heading off;
select trim(o.name) || ' ' || o.kind from (
  select rdb$relation_name as name, 'table' as kind from rdb$relations
   where rdb$system_flag = 0 and rdb$view_blr is null
  union all select rdb$procedure_name, 'procedure' from rdb$procedures where coalesce(rdb$system_flag, 0) = 0
  union all select rdb$function_name, 'function' from rdb$functions where coalesce(rdb$system_flag, 0) = 0
  union all select rdb$generator_name, 'generator' from rdb$generators where coalesce(rdb$system_flag, 0) = 0
  union all select rdb$exception_name, 'exception' from rdb$exceptions where coalesce(rdb$system_flag, 0) = 0
) o
where not exists (select 1 from rdb$user_privileges p
                   where p.rdb$user = 'PLEXA_DESK' and p.rdb$relation_name = o.name)
order by 1;
SQL
)
missing=""
while read -r name kind; do
  [[ -z $name || $not_for_desks == *" $name "* ]] && continue
  missing+=" $kind $name;"
done <<<"$ungranted"
[[ -z $missing ]] || fail "objects without a right of the desks' role:$missing"

# Plain rights only (select, insert, update, delete, execute, usage), none
# to pass on, and the role is no member of another.
extra=$(owner_sql <<'SQL'
set heading off;
select trim(rdb$relation_name) || ' ' || trim(rdb$privilege) || ' ' || rdb$grant_option from rdb$user_privileges
 where rdb$user = 'PLEXA_DESK' and (rdb$privilege not in ('S', 'I', 'U', 'D', 'X', 'G')
                                    or coalesce(rdb$grant_option, 0) <> 0 or rdb$object_type = 13);
SQL
)
[[ -z ${extra//[[:space:]]/} ]] || fail "the role holds more than plain rights: $extra"

# The day, as the login with only the role. Some work only writes its
# failure to the debug trace (registering an income user); an integer
# setting that is no integer is rewritten at the start; user 2 works in a
# unit.
printf '1;maria;;Plexa\n2;georgi;;Plexa\n' >"$work/users"
session=(--db "$db" --db-user "$login" --db-password unused --users-file "$work/users" --user 1 --operator 'Мария')
admin_sql() { owner_sql >/dev/null; }
echo "update SYSTEM_STRINGS set SYS_STR = 'x' where SYS_ID = 14003; delete from INCUSERS where U_ID = 1; commit;" |
  admin_sql
export VistrelDebug=on PLEXA_TRACE_FILE=$work/trace
: >"$work/trace"
source "$here/desk-day.bash"
desk_day
"$desk" prices 7 "${session[@]}" --user 2 --operator 'Георги' >/dev/null
unset VistrelDebug PLEXA_TRACE_FILE
if grep -i 'permission\|privilege' "$work/trace"; then fail "the trace holds a refusal"; fi
checked=$(owner_sql <<'SQL'
set heading off;
select (select SYS_STR from SYSTEM_STRINGS where SYS_ID = 14003) || ' ' ||
       (select count(*) from INCUSERS where U_ID = 1) || ' ' ||
       (select count(*) from ACTIONLOG where AL_ACT = 'login' and AL_CDID > 0) from RDB$DATABASE;
SQL
)
read -r setting incuser logins < <(awk NF <<<"$checked")
[[ $setting == 0 ]] || fail "the setting 14003 was not rewritten: $setting"
[[ $incuser == 1 ]] || fail "the operator was not registered as an income user"
[[ $logins -gt 0 ]] || fail "no start of the desk was logged with its workstation"

# The same login without the role has no rights at all.
if "$desk" counters show "${session[@]}" --db-role NONE >/dev/null 2>"$work/err"; then
  fail "the login worked without its role"
fi
grep -q 'no permission for SELECT access to TABLE DOCCOUNTS' "$work/err" || fail "without the role: $(cat "$work/err")"

# The schema is not the desk's to change.
for ddl in "alter table PERSONS add X integer" "drop table BINS" "create table X (A integer)" \
           "drop procedure ADDLOG" "alter trigger DOCCOUNTS_BU_LOCK inactive" "grant select on USERS to PUBLIC"; do
  if echo "$ddl;" | as_desk_sql >"$work/err" 2>&1; then fail "the desk could: $ddl"; fi
  grep -qi 'no permission\|no privilege\|no grant option' "$work/err" || fail "$ddl: $(cat "$work/err")"
done
echo "the desks' role: all good"
