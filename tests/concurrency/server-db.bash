# Shared helpers of the tests that run several desks as separate processes
# against one database on the loopback Firebird server (sourced, not run).
# Without a configured server (PLEXA_FB_SERVER, PLEXA_FB_USER,
# PLEXA_FB_PASSWORD, as scripts/start-firebird.sh prints them) the test is
# skipped with exit status 77.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/time-limit.bash"

if [[ -z ${PLEXA_FB_SERVER:-} || -z ${PLEXA_FB_USER:-} || -z ${PLEXA_FB_PASSWORD:-} ]]; then
  echo "skipped: no Firebird server configured (PLEXA_FB_SERVER, PLEXA_FB_USER, PLEXA_FB_PASSWORD)"
  exit 77
fi
SCHEMA_DIR=$(cd "${SCHEMA_DIR:?folder of the database scripts}" && pwd)
FRESH_DB=$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/fresh-db.sh
WORK=$(mktemp -d "${TMPDIR:-/tmp}/plexa-desks.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
# The server's own user opens the files.
chmod 755 "$WORK"

# make_server_db NAME [--sample] -> prints the connection text of a fresh
# database owned by the test login (a copy of the run's one of its kind),
# reached through the server.
make_server_db() {
  local path="$WORK/$1.fdb"
  shift
  ISC_USER=$PLEXA_FB_USER bash "$FRESH_DB" "$SCHEMA_DIR" "$path" "$@" >&2
  chown firebird:firebird "$path" 2>/dev/null || chmod 666 "$path"
  echo "$PLEXA_FB_SERVER/${PLEXA_FB_PORT:-3050}:$path"
}

# server_sql CONNECTION < script : the values of every row, one per line.
server_sql() {
  { printf 'SET LIST ON;\n'; cat; } |
    limited 120 isql-fb -q -b -user "$PLEXA_FB_USER" -password "$PLEXA_FB_PASSWORD" -ch WIN1251 "$1" 2>&1 |
    awk 'NF { $1 = ""; sub(/^ +/, ""); sub(/ +$/, ""); print }'
}

# run_together COMMAND... : starts DESKS copies of the command at once and
# waits for all; prints how many failed, and the failures' output.
run_together() {
  local pids=() failed=0 i
  for ((i = 0; i < DESKS; ++i)); do
    "$@" >"$WORK/desk-$i.out" 2>&1 &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
      failed=$((failed + 1))
      sed "s/^/desk $i: /" "$WORK/desk-$i.out" >&2
    fi
  done
  echo "$failed"
}
