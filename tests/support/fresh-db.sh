#!/usr/bin/env bash
# Makes a fresh schema database at PATH, as db/firebird/create-db.sh does,
# but runs the schema scripts only once for each kind of database in a test
# run: the first test that needs a kind builds it into the run's folder of
# databases ($PLEXA_TEST_DB_CACHE) and every test copies that file, which is
# some two hundred times cheaper than running the scripts. A kind is named by
# the content of the scripts, the login that owns the objects (ISC_USER) and
# the options, so a changed schema is never served from an older copy.
# Without PLEXA_TEST_DB_CACHE the scripts run every time.
#   fresh-db.sh SCHEMA_DIR PATH [--sample]
set -euo pipefail

[[ $# -ge 2 && $# -le 3 ]] || { echo "usage: $0 SCHEMA_DIR PATH [--sample]" >&2; exit 2; }
schema_dir=$1
path=$2
shift 2
cache=${PLEXA_TEST_DB_CACHE:-}
[[ -n $cache ]] || exec bash "$schema_dir/create-db.sh" "$path" "$@"

if [[ -e $path ]]; then
  echo "$0: $path already exists" >&2
  exit 1
fi
key=$({ cat "$schema_dir"/create-db.sh "$schema_dir"/*.sql; echo "user=${ISC_USER:-SYSDBA} $*"; } |
      sha256sum | cut -c1-16)
mkdir -p "$cache"
copy="$cache/$key.fdb"
if [[ ! -f $copy ]]; then
  # Tests starting together wait for the one that builds the kind.
  exec 9>"$cache/$key.lock"
  flock -w 300 9 || { echo "$0: timed out waiting for $copy" >&2; exit 1; }
  if [[ ! -f $copy ]]; then
    rm -f -- "$cache/$key.part"
    bash "$schema_dir/create-db.sh" "$cache/$key.part" "$@"
    mv -- "$cache/$key.part" "$copy"
  fi
  exec 9>&-
fi
mkdir -p "$(dirname "$path")"
cp -- "$copy" "$path"
