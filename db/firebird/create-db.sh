#!/usr/bin/env bash
# Creates a fresh cash desk database with its schema and the desks' role.
#   create-db.sh PATH [--sample]               an embedded file
#   create-db.sh HOST[/PORT]:PATH [--sample]   a database on a Firebird server
# PATH must not exist yet. The schema and the role PLEXA_DESK with its
# grants are always loaded; --sample adds the sample installation (a
# municipality, a unit, users, a tax catalogue, ...).
#
# The administrator's login is Firebird's own: $ISC_USER (default SYSDBA)
# and $ISC_PASSWORD, which a server needs and an embedded file does not. A
# database on a server is created by the server: nothing local is touched.
# Exits non-zero on the first SQL error, with the last lines isql-fb wrote;
# a database that was created is removed again. Each isql-fb step has a time
# limit (PLEXA_ISQL_TIMEOUT seconds, 120 by default): an engine that hangs
# ends the script with a message and status 124 instead of holding it for
# ever.
set -euo pipefail

me=create-db.sh
usage() { echo "usage: $me PATH|HOST[/PORT]:PATH [--sample]" >&2; exit 2; }

[[ $# -ge 1 && $# -le 2 ]] || usage
target=$1
with_sample=0
if [[ $# -eq 2 ]]; then
  [[ $2 == --sample ]] || usage
  with_sample=1
fi

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
isql=${ISQL:-isql-fb}
user=${ISC_USER:-SYSDBA}
time_limit=${PLEXA_ISQL_TIMEOUT:-120}

if ! command -v "$isql" >/dev/null 2>&1; then
  echo "$me: $isql is missing; it comes with the package firebird3.0-utils (apt-get install firebird3.0-utils)" >&2
  exit 1
fi
case $target in
  *\'*) echo "$me: the path must not contain a quote" >&2; exit 2 ;;
esac
[[ $time_limit =~ ^[1-9][0-9]*$ ]] || { echo "$me: PLEXA_ISQL_TIMEOUT must be a number of seconds" >&2; exit 2; }

# HOST[/PORT]:PATH names a server's database; anything else is a local file.
on_server=0
if [[ $target =~ ^[A-Za-z0-9._-]+(/[0-9]+)?:. ]]; then
  on_server=1
elif [[ -e $target ]]; then
  echo "$me: $target already exists" >&2
  exit 1
else
  mkdir -p -- "$(dirname -- "$target")"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/plexa-create-db.XXXXXX")
# A local file is ours from the start (it did not exist); a server's
# database once the server has created it.
created=$((1 - on_server))
# A half-made database is of no use: remove it when a step fails.
remove_on_failure() {
  local rc=$?
  if [[ $rc -ne 0 && $created -eq 1 ]]; then
    if [[ $on_server -eq 1 ]]; then
      printf 'DROP DATABASE;\n' >"$work/drop.sql"
      timeout --foreground -k 5 "$time_limit" "$isql" -q -user "$user" "$target" -i "$work/drop.sql" >/dev/null 2>&1 ||
        echo "$me: could not drop the half-made database $target; drop it by hand" >&2
    else
      rm -f -- "$target"
    fi
  fi
  rm -rf "$work"
  exit $rc
}
trap remove_on_failure EXIT

# run_isql WHAT ARGUMENT... : one isql-fb run with its output kept aside; on
# a failure the last lines of it, or the time limit that ran out, are told.
run_isql() {
  local what=$1 rc=0
  shift
  # --foreground: only isql-fb is stopped at the time limit, not timeout
  # itself, so the shell has no killed job to report.
  timeout --foreground -k 5 "$time_limit" "$isql" -q -b -user "$user" "$@" >"$work/isql.log" 2>&1 || rc=$?
  [[ $rc -eq 0 ]] && return 0
  if [[ $rc -eq 124 || $rc -eq 137 ]]; then
    echo "$me: $what did not finish within $time_limit seconds (PLEXA_ISQL_TIMEOUT); stopped; an embedded" \
      "Firebird engine may be stuck in its lock folder (${FIREBIRD_LOCK:-/tmp/firebird})" >&2
    return 124
  else
    echo "$me: $what failed (isql-fb exit status $rc); its last lines:" >&2
    tail -n 20 "$work/isql.log" | sed 's/^/  /' >&2
  fi
  return "$rc"
}

# The database alone first, so that a failure after it knows there is one
# to remove (and a failure of it removes nothing that was there).
printf "SET SQL DIALECT 1;\nCREATE DATABASE '%s' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251;\n" \
  "$target" >"$work/create.sql"
run_isql "creating the database $target" -i "$work/create.sql"
created=1

# The schema is ASCII; the sample is written in UTF-8 and stored as WIN1251.
run_isql "the schema (schema.sql)" "$target" -i "$here/schema.sql"
run_isql "the desks' role (desk-role.sql)" "$target" -i "$here/desk-role.sql"
if [[ $with_sample -eq 1 ]]; then
  run_isql "the sample installation (sample.sql)" -ch UTF8 "$target" -i "$here/sample.sql"
fi

# The statistics of the indices as the loaded tables are, instead of the
# empty tables' that the schema leaves.
run_isql "the index statistics (statistics.sql)" "$target" -i "$here/statistics.sql"
