#!/usr/bin/env bash
# Creates a fresh embedded cash desk database.
#   create-db.sh PATH [--sample]
# PATH must not exist yet. The schema is always loaded; --sample adds the
# sample installation (a municipality, a unit, users, a tax catalogue, ...).
# Exits non-zero on the first SQL error. Each isql-fb step has a time limit
# (PLEXA_ISQL_TIMEOUT seconds, 120 by default): an engine that hangs ends the
# script with a message and status 124 instead of holding it for ever.
set -euo pipefail

usage() { echo "usage: $0 PATH [--sample]" >&2; exit 2; }

[[ $# -ge 1 && $# -le 2 ]] || usage
db_path=$1
with_sample=0
if [[ $# -eq 2 ]]; then
  [[ $2 == --sample ]] || usage
  with_sample=1
fi

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
isql=${ISQL:-isql-fb}
user=${ISC_USER:-SYSDBA}
limit=${PLEXA_ISQL_TIMEOUT:-120}

run_isql() {
  local rc=0
  timeout -k 5 "$limit" "$isql" "$@" || rc=$?
  if [[ $rc -eq 124 || $rc -eq 137 ]]; then
    echo "$0: $isql did not finish within $limit s; an embedded Firebird engine may be stuck in its lock folder (${FIREBIRD_LOCK:-/tmp/firebird})" >&2
    return 124
  fi
  return $rc
}

if [[ -e $db_path ]]; then
  echo "$0: $db_path already exists" >&2
  exit 1
fi
case $db_path in
  *\'*) echo "$0: the path must not contain a quote" >&2; exit 2 ;;
esac
mkdir -p "$(dirname "$db_path")"

# A half-made database is of no use: remove it when a step fails.
remove_on_failure() {
  local rc=$?
  if [[ $rc -ne 0 ]]; then rm -f -- "$db_path"; fi
  exit $rc
}
trap remove_on_failure EXIT

# The schema is ASCII; the database is created and filled in one session.
{
  printf 'SET SQL DIALECT 1;\n'
  printf "CREATE DATABASE '%s' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251;\n" "$db_path"
  printf "INPUT '%s';\n" "$here/schema.sql"
} | run_isql -q -b -user "$user"

# The sample is written in UTF-8; the server stores it as WIN1251.
if [[ $with_sample -eq 1 ]]; then
  run_isql -q -b -user "$user" -ch UTF8 "$db_path" -i "$here/sample.sql"
fi

# The statistics of the indices as the loaded tables are, instead of the
# empty tables' that the schema leaves.
run_isql -q -b -user "$user" "$db_path" -i "$here/statistics.sql"
