# Shared helpers of the database script tests (sourced, not run).
#   source "$(dirname "$0")/dbtest-lib.bash" "$1"
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/time-limit.bash"

DB_SCRIPTS=$(cd "${1:?folder of the database scripts}" && pwd)
ISQL=${ISQL:-isql-fb}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/plexa-dbtest.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
FAILURES=0

FRESH_DB=$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/fresh-db.sh

# make_db NAME [--sample] -> prints the path of a fresh database (a copy of
# the run's one of its kind)
make_db() {
  local path="$WORK/$1.fdb"
  shift
  bash "$FRESH_DB" "$DB_SCRIPTS" "$path" "$@" >&2 || { echo "create-db.sh failed" >&2; exit 1; }
  echo "$path"
}

# sql DB < script : runs the script in dialect 1 over a UTF8 connection;
# prints the values of every row (list mode: one "COLUMN value" per line,
# only the values are kept, trailing blanks dropped).
sql() {
  { printf 'SET SQL DIALECT 1;\nSET LIST ON;\n'; cat; } |
    limited 120 "$ISQL" -q -b -user SYSDBA -ch UTF8 "$1" 2>&1 |
    awk 'NF { $1 = ""; sub(/^ +/, ""); sub(/ +$/, ""); print }'
}

# sql_err DB < script : runs the script, expects it to fail, prints stderr
sql_err() {
  local out rc
  out=$({ printf 'SET SQL DIALECT 1;\n'; cat; } |
        limited 120 "$ISQL" -q -b -user SYSDBA -ch UTF8 "$1" 2>&1 >/dev/null)
  rc=$?
  [[ $rc -ne 0 ]] || out="(statement succeeded)"
  printf '%s\n' "$out"
}

# hex of a UTF-8 text in Windows-1251, upper case, as isql prints OCTETS
cp1251_hex() {
  printf '%s' "$1" | iconv -f UTF-8 -t CP1251 | od -An -tx1 | tr -d ' \n' | tr a-f A-F
}

check() {  # check DESCRIPTION GOT WANT
  if [[ "$2" == "$3" ]]; then
    echo "ok   - $1"
  else
    echo "FAIL - $1"; echo "       got:  [$2]"; echo "       want: [$3]"
    FAILURES=$((FAILURES + 1))
  fi
}

check_contains() {  # check_contains DESCRIPTION TEXT PART
  if [[ "$2" == *"$3"* ]]; then
    echo "ok   - $1"
  else
    echo "FAIL - $1"; echo "       text: [$2]"; echo "       lacks: [$3]"
    FAILURES=$((FAILURES + 1))
  fi
}

finish() {
  if [[ $FAILURES -ne 0 ]]; then echo "$FAILURES check(s) failed"; exit 1; fi
  echo "all checks passed"
}
