#!/usr/bin/env bash
# Two cash desks cancelling the same document at once, on the Firebird server
# on loopback (scripts/start-firebird.sh): separate processes, released
# together for each of ROUNDS documents. Then a checker proves that every
# document has exactly one cancellation document, with all its lines, and
# that nothing else was written.
#   annul-race.sh RACE-PROGRAM LIBRARY LOGIN-LIBRARY-DIR SCHEMA-DIR [ROUNDS]
# Exits 77 (skipped) when no server is configured.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/time-limit.bash"
race=$1 library=$2 login_dir=$3 schema=$4 rounds=${5:-50}
if [[ -z ${PLEXA_FB_SERVER:-} || -z ${PLEXA_FB_USER:-} || -z ${PLEXA_FB_PASSWORD:-} ]]; then
  echo "no Firebird server configured (eval \"\$(bash scripts/start-firebird.sh)\")"
  exit 77
fi
data_dir=$(dirname "${PLEXA_FB_DATABASE:-/var/lib/firebird/3.0/data/plexa-test.fdb}")
work=$(mktemp -d)
db=$data_dir/plexa-annul-race-$$.fdb
server_db=$PLEXA_FB_SERVER/${PLEXA_FB_PORT:-3050}:$db
cleanup() {
  printf "CONNECT '%s';\nDROP DATABASE;\n" "$server_db" |
    ISC_USER=$PLEXA_FB_USER ISC_PASSWORD=$PLEXA_FB_PASSWORD limited 120 isql-fb -q >/dev/null 2>&1 || rm -f "$db"
  rm -rf "$work"
}
trap cleanup EXIT

# Made with the embedded engine under the test login, which so owns the
# database and may use it through the server.
ISC_USER=$PLEXA_FB_USER bash "$(dirname "$0")/../support/fresh-db.sh" "$schema" "$db" --sample >/dev/null
ISC_USER=$PLEXA_FB_USER limited 120 isql-fb -q -b "$db" <<SQL >/dev/null
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE n INTEGER = 0;
  DECLARE id INTEGER;
BEGIN
  WHILE (n < $rounds) DO
  BEGIN
    SELECT IN_ID FROM INVOICEADDHEADER(2, 0, 'T', 120.50, 100.42, 20.08, 0, 'C', 'c', 'p', 1, 'm', 'x',
                                       0, 100.42, 1, NULL, NULL, NULL, NULL) INTO :id;
    EXECUTE PROCEDURE INDETAILADD(:id, 0, 60, 12, 20, 0, 72, 'first', NULL, NULL, NULL, NULL, NULL, NULL,
                                  NULL, NULL, NULL, NULL, NULL, 0, 'T', 'A', NULL, 1, 1, 0, 0, 0, 1, NULL, NULL);
    EXECUTE PROCEDURE INDETAILADD(:id, 0, 40.42, 8.08, 20, 0, 48.50, 'second', NULL, NULL, NULL, NULL, NULL,
                                  NULL, NULL, NULL, NULL, NULL, NULL, 0, 'T', 'A', NULL, 1, 1, 0, 0, 0, 1, NULL,
                                  NULL);
    n = n + 1;
  END
END^
SET TERM ; ^
COMMIT;
SQL
chown firebird:firebird "$db" 2>/dev/null || true

query() {
  printf "SET LIST ON;\n%s;\n" "$1" |
    ISC_USER=$PLEXA_FB_USER ISC_PASSWORD=$PLEXA_FB_PASSWORD limited 120 isql-fb -q "$server_db" | awk 'NF { print $2 }'
}
# shellcheck disable=SC2207 # ids are numbers
ids=($(query "select IN_ID from INVOICES order by IN_ID"))
[[ ${#ids[@]} -eq $rounds ]] || { echo "expected $rounds documents, found ${#ids[@]}"; exit 1; }

printf '1;maria;Maria Petrova;Plexa\n2;georgi;Georgi Stoyanov;Plexa\n' >"$work/users.txt"
mkdir -p "$work/desk1" "$work/desk2"
export PLEXA_LOGIN_LIBRARY_DIR=$login_dir
status=0
"$race" "$library" "$server_db" "$work/users.txt" "$work" "${ids[@]}" || status=1

# The checker: the invariants of the rows the desks left.
failures=0
check() {
  local what=$1 expected=$2 sql=$3 got
  got=$(query "$sql")
  if [[ $got != "$expected" ]]; then
    echo "FAIL: $what: $got (expected $expected)"
    failures=$((failures + 1))
  fi
}
check "cancellation documents" "$rounds" "select count(*) from INVOICES where IN_ANUL = 'C'"
check "documents still active" 0 "select count(*) from INVOICES where IN_ANUL = 'A'"
check "cancelled documents without exactly one cancellation" 0 \
  "select count(*) from INVOICES b where b.IN_ANUL = 'B' and
     (select count(*) from INVOICES c where c.IN_ANULEDID = b.IN_ID) <> 1"
check "cancellations of no cancelled document" 0 \
  "select count(*) from INVOICES c where c.IN_ANUL = 'C' and not exists
     (select 1 from INVOICES b where b.IN_ID = c.IN_ANULEDID and b.IN_ANUL = 'B')"
check "cancellations without all their lines" 0 \
  "select count(*) from INVOICES c where c.IN_ANUL = 'C' and
     (select count(*) from INDETAIL where ID_ID = c.IN_ID and ID_ANUL = 'C') <>
     (select count(*) from INDETAIL where ID_ID = c.IN_ANULEDID and ID_ANUL = 'B')"
check "lines neither cancelled nor cancelling" 0 "select count(*) from INDETAIL where ID_ANUL not in ('B', 'C')"
check "sum of all documents" zero \
  "select iif(abs(sum(IN_PAYSUM)) < 0.005, 'zero', cast(sum(IN_PAYSUM) as varchar(30))) from INVOICES"
check "sum of all lines" zero \
  "select iif(abs(sum(ID_ALL)) < 0.005, 'zero', cast(sum(ID_ALL) as varchar(30))) from INDETAIL"

[[ $status -eq 0 && $failures -eq 0 ]] || { echo "two desks cancelling at once: FAILED"; exit 1; }
echo "two desks cancelling at once, $rounds documents: exactly one cancellation each, the other desk told"
