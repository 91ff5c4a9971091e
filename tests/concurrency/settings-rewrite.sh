#!/usr/bin/env bash
# Several desks rewrite the same settings at once through the server: none
# may fail, no setting may be missing at any moment, and afterwards each
# setting has exactly one row holding the last value one of the desks wrote.
#   settings-rewrite.sh SCHEMA_DIR SETTINGS_WRITER
SCHEMA_DIR=$1
writer=$2
source "$(dirname "$0")/server-db.bash"

DESKS=6
first_id=14003 count=5 rounds=40
db=$(make_server_db settings)
server_sql "$db" >/dev/null <<SQL
delete from system_strings where sys_id between $first_id and $((first_id + count - 1));
$(for ((id = first_id; id < first_id + count; ++id)); do
    echo "insert into system_strings (sys_id, sys_str) values ($id, 'x');"
  done)
commit;
SQL

failed=$(run_together "$writer" "$db" "$first_id" "$count" "$rounds")
echo "desks that failed: $failed of $DESKS"
rows=$(server_sql "$db" <<SQL
select count(*) || '/' || count(distinct sys_id) || '/' ||
       cast(sum(case when sys_str similar to '[0-9]+/$((rounds - 1))' then 1 else 0 end) as integer)
from system_strings where sys_id between $first_id and $((first_id + count - 1));
SQL
)
echo "rows/ids/last values: $rows"
[[ $failed == 0 && $rows == "$count/$count/$count" ]]
