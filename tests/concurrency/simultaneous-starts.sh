#!/usr/bin/env bash
# Eight desks of one workstation start at the same moment on one database
# through the server, each as its own plexa-desk process: every start must
# succeed, register the workstation and write its "login" entry with the
# workstation's computer identifier. The integer settings hold texts that
# every start rewrites, so the starts also rewrite settings together.
#   simultaneous-starts.sh SCHEMA_DIR PLEXA-DESK
SCHEMA_DIR=$1
desk=$2
source "$(dirname "$0")/server-db.bash"

DESKS=8
db=$(make_server_db desks --sample)
server_sql "$db" >/dev/null <<'SQL'
update or insert into system_strings (sys_id, sys_str) values (14003, 'x') matching (sys_id);
update or insert into system_strings (sys_id, sys_str) values (14016, 'x') matching (sys_id);
update or insert into system_strings (sys_id, sys_str) values (14017, 'x') matching (sys_id);
commit;
SQL
printf '1;maria;;Plexa\n' >"$WORK/users"

# One workstation: the same description for every desk; a home and a
# temporary folder for each, as separate operators would have. The login is
# the installation's default one.
start_desk() {
  local home
  home=$(mktemp -d "$WORK/home.XXXXXX")
  HOME=$home TMPDIR=$home PLEXA_DB_USER=$PLEXA_FB_USER PLEXA_DB_PASSWORD=$PLEXA_FB_PASSWORD \
    PLEXA_CASHREG_FALLBACK=$WORK/none.ini \
    "$desk" prices 6 --connection "$db" --users-file "$WORK/users" --user 1
}
export -f start_desk
export desk db WORK

# The workstation is known already, as after an earlier day's start.
start_desk >/dev/null
failed=$(run_together bash -c start_desk)
echo "desks that failed: $failed of $DESKS"
entries=$(server_sql "$db" <<'SQL'
select count(*) || '/' || count(distinct al_cdid)
from actionlog where al_act = 'login' and al_cdid > 0;
SQL
)
echo "login entries with a computer id / distinct ids: $entries"
[[ $failed == 0 && $entries == "$((DESKS + 1))/1" ]]
