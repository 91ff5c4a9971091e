# The checker of the paying desks (sourced after tests/concurrency/server-db.bash):
# the invariants the rows must keep whatever the desks did, and whenever one
# of them died.
#
#   remember_counter_starts CONNECTION   before the desks start
#   check_payments CONNECTION            prints the figures and one FAIL line
#                                        per broken invariant; returns the
#                                        number of broken invariants
#   check_reported_payments CONNECTION OUTPUT...
#                                        the desks' "PAID" lines against the
#                                        rows: each document there, holding
#                                        only orders its desk asked for

remember_counter_starts() {
  server_sql "$1" <<'SQL' >/dev/null
CREATE TABLE COUNTER_STARTS (CS_ID INTEGER, CS_DOCTYPE INTEGER, CS_COUNT DOUBLE PRECISION);
COMMIT;
INSERT INTO COUNTER_STARTS SELECT DC_ID, DC_DOCTYPE, DC_COUNT FROM DOCCOUNTS;
COMMIT;
SQL
}

# Per counter: "set type N numbered distinct first last count", numbers and
# count relative to the counter's start. A document's counter set is its
# operator's.
counter_figures() {
  server_sql "$1" <<'SQL'
WITH NUMBERS (S, T, N) AS (
  SELECT U.USER_DC_ID, 1, I.IN_PKONUM FROM INVOICES I JOIN USERS U ON U.USER_ID = I.IN_OPERATORID WHERE I.IN_PKONUM <> -1
  UNION ALL
  SELECT U.USER_DC_ID, 3, I.IN_INVOICENUM FROM INVOICES I JOIN USERS U ON U.USER_ID = I.IN_OPERATORID WHERE I.IN_INVOICENUM <> -1
  UNION ALL
  SELECT U.USER_DC_ID, 4, I.IN_PKWNUM FROM INVOICES I JOIN USERS U ON U.USER_ID = I.IN_OPERATORID WHERE I.IN_PKWNUM <> -1
  UNION ALL
  SELECT U.USER_DC_ID, 7, I.IN_BONUM FROM INVOICES I JOIN USERS U ON U.USER_ID = I.IN_OPERATORID WHERE I.IN_BONUM <> -1)
SELECT D.DC_ID || ' ' || D.DC_DOCTYPE || ' ' ||
       (SELECT COUNT(*) FROM NUMBERS WHERE S = D.DC_ID AND T = D.DC_DOCTYPE) || ' ' ||
       (SELECT COUNT(DISTINCT N) FROM NUMBERS WHERE S = D.DC_ID AND T = D.DC_DOCTYPE) || ' ' ||
       COALESCE(CAST((SELECT MIN(N) FROM NUMBERS WHERE S = D.DC_ID AND T = D.DC_DOCTYPE) - C.CS_COUNT AS INTEGER), 0) || ' ' ||
       COALESCE(CAST((SELECT MAX(N) FROM NUMBERS WHERE S = D.DC_ID AND T = D.DC_DOCTYPE) - C.CS_COUNT AS INTEGER), 0) || ' ' ||
       CAST(D.DC_COUNT - C.CS_COUNT AS INTEGER)
FROM DOCCOUNTS D JOIN COUNTER_STARTS C ON C.CS_ID = D.DC_ID AND C.CS_DOCTYPE = D.DC_DOCTYPE
ORDER BY D.DC_ID, D.DC_DOCTYPE;
SQL
}

check_payments() {
  local db=$1 broken=0 set type numbered distinct first last count
  while read -r set type numbered distinct first last count; do
    [[ $numbered -gt 0 || $count -ne 0 ]] && echo "  counter set $set type $type: $numbered documents, numbers $first..$last, DC_COUNT +$count"
    if [[ $numbered -ne $distinct ]]; then
      echo "FAIL: counter set $set type $type: $((numbered - distinct)) numbers issued twice"; broken=$((broken + 1))
    fi
    if [[ $count -ne $numbered ]] || { [[ $numbered -gt 0 ]] && [[ $first -ne 1 || $last -ne $numbered ]]; }; then
      echo "FAIL: counter set $set type $type: numbers $first..$last for $numbered documents, DC_COUNT +$count"
      broken=$((broken + 1))
    fi
  done < <(counter_figures "$db")

  local what sql got
  while IFS='|' read -r what sql; do
    got=$(server_sql "$db" <<<"$sql;")
    if [[ $got != 0 ]]; then echo "FAIL: $what: $got"; broken=$((broken + 1)); fi
  done <<'CHECKS'
locked counters|SELECT COUNT(*) FROM DOCCOUNTS WHERE DC_LOCKED <> 0
paid orders not in exactly one active document|SELECT COUNT(*) FROM TAXORDERS O WHERE O.TO_PAID = 'T' AND (SELECT COUNT(DISTINCT L.ID_ID) FROM INDETAIL L JOIN INVOICES I ON I.IN_ID = L.ID_ID WHERE L.ID_VID = O.TO_ID AND I.IN_ANUL = 'A') <> 1
orders in a document but not paid|SELECT COUNT(*) FROM TAXORDERS O WHERE O.TO_PAID <> 'T' AND EXISTS (SELECT 1 FROM INDETAIL L WHERE L.ID_VID = O.TO_ID)
orders in two documents|SELECT COUNT(*) FROM (SELECT L.ID_VID FROM INDETAIL L WHERE L.ID_VID > 0 GROUP BY L.ID_VID HAVING COUNT(DISTINCT L.ID_ID) > 1)
documents without lines|SELECT COUNT(*) FROM INVOICES I WHERE NOT EXISTS (SELECT 1 FROM INDETAIL L WHERE L.ID_ID = I.IN_ID)
documents without a number|SELECT COUNT(*) FROM INVOICES WHERE IN_INVOICENUM = -1 AND IN_PKONUM = -1 AND IN_PKWNUM = -1 AND IN_BONUM = -1
documents or lines not marked real or printable|SELECT COUNT(*) FROM INVOICES I WHERE I.IN_REAL <> 'T' OR I.IN_PRINTORIGINAL <> 'T' OR EXISTS (SELECT 1 FROM INDETAIL L WHERE L.ID_ID = I.IN_ID AND L.ID_REAL <> 'T')
documents whose totals are not the sums of their lines|SELECT COUNT(*) FROM INVOICES I WHERE ABS(I.IN_PAYSUM - (SELECT SUM(ID_ALL) FROM INDETAIL WHERE ID_ID = I.IN_ID)) > 0.005 OR ABS(I.IN_PAYDDS - (SELECT SUM(ID_DDS) FROM INDETAIL WHERE ID_ID = I.IN_ID)) > 0.005 OR ABS(I.IN_PAYLIHVI - (SELECT SUM(ID_LIHVI) FROM INDETAIL WHERE ID_ID = I.IN_ID)) > 0.005 OR ABS(I.IN_PAYCLEARSUM - (SELECT SUM(ID_SUM) FROM INDETAIL WHERE ID_ID = I.IN_ID)) > 0.005
lines whose total is not amount + VAT + interest|SELECT COUNT(*) FROM INDETAIL WHERE ABS(ID_ALL - ID_SUM - ID_DDS - ID_LIHVI) > 0.005
CHECKS
  local documents orders lines
  documents=$(server_sql "$db" <<<"SELECT COUNT(*) FROM INVOICES;")
  lines=$(server_sql "$db" <<<"SELECT COUNT(*) FROM INDETAIL;")
  orders=$(server_sql "$db" <<<"SELECT COUNT(*) FROM TAXORDERS WHERE TO_PAID = 'T';")
  echo "  $documents documents with $lines lines, $orders orders paid"
  return "$broken"
}

check_reported_payments() {
  local db=$1 broken=0
  shift
  local rows="$WORK/document-orders"
  server_sql "$db" <<'SQL' | sort -u >"$rows"
SELECT I.IN_ID || ' ' || L.ID_VID FROM INVOICES I JOIN INDETAIL L ON L.ID_ID = I.IN_ID WHERE L.ID_VID > 0;
SQL
  local reported="$WORK/reported-orders"
  awk '$1 == "PAID" { n = split($4, ids, ","); for (i = 1; i <= n; i++) print $2, ids[i] }' "$@" | sort >"$reported"
  # A payment pays those of its orders that are still open when it loads them.
  local asked_for
  asked_for=$(awk 'NR == FNR { paid[$1] = 1; next } ($1 in paid)' "$reported" "$rows" | sort -u | comm -23 - "$reported" | wc -l)
  if [[ $asked_for -ne 0 ]]; then echo "FAIL: $asked_for orders in reported documents that their desk did not ask for"; broken=$((broken + 1)); fi
  local lost
  lost=$(awk '{ print $1 }' "$reported" | sort -u | comm -23 - <(awk '{ print $1 }' "$rows" | sort -u) | wc -l)
  if [[ $lost -ne 0 ]]; then echo "FAIL: $lost reported documents not in the database"; broken=$((broken + 1)); fi
  # A desk may die between its commit and its report; a complete run reports all.
  if [[ ${EXPECT_ALL_REPORTED:-1} -eq 1 ]]; then
    local unreported
    unreported=$(awk '{ print $1 }' "$rows" | sort -u | comm -23 - <(awk '{ print $1 }' "$reported" | sort -u) | wc -l)
    if [[ $unreported -ne 0 ]]; then echo "FAIL: $unreported documents no desk reported"; broken=$((broken + 1)); fi
  fi
  return "$broken"
}

# check_settlements CONNECTION: every settlement of takings that a payment
# or an annulment left due was applied, exactly once: nothing is due any
# more, every tax line of an active document whose order has a taking has
# its payment row on that taking, no document has two payment rows on one
# taking, and a cancelled document's rows are reversed once. Prints one
# FAIL line per broken invariant; returns their number.
check_settlements() {
  local db=$1 broken=0 what sql got
  while IFS='|' read -r what sql; do
    got=$(server_sql "$db" <<<"$sql;")
    if [[ $got != 0 ]]; then echo "FAIL: $what: $got"; broken=$((broken + 1)); fi
  done <<'CHECKS'
settlements still due|SELECT COUNT(*) FROM SETTLEMENTSDUE
tax lines of active documents without their payment row|SELECT COUNT(*) FROM INDETAIL L JOIN INVOICES I ON I.IN_ID = L.ID_ID JOIN TAKINGTAXORDER T ON T.TTO_TOID = L.ID_VID WHERE I.IN_ANUL = 'A' AND L.ID_VID > 0 AND NOT EXISTS (SELECT 1 FROM PAYTAKING P WHERE P.PT_ID = T.TTO_TID AND P.PT_INID = I.IN_ID AND P.PT_PAYSTATUS = 0)
payment rows written twice|SELECT COUNT(*) FROM (SELECT PT_ID, PT_INID FROM PAYTAKING WHERE PT_INID > 0 AND PT_PAYSTATUS <> 2 GROUP BY PT_ID, PT_INID HAVING COUNT(*) > 1)
cancelled documents whose payment rows are not reversed exactly once|SELECT COUNT(*) FROM (SELECT P.PT_ID, P.PT_INID FROM PAYTAKING P JOIN INVOICES I ON I.IN_ID = P.PT_INID WHERE I.IN_ANUL = 'B' GROUP BY P.PT_ID, P.PT_INID HAVING SUM(CASE WHEN P.PT_PAYSTATUS = 2 THEN 1 ELSE 0 END) <> 1 OR SUM(CASE WHEN P.PT_PAYSTATUS = 0 THEN 1 ELSE 0 END) <> 0)
CHECKS
  echo "  $(server_sql "$db" <<<"SELECT COUNT(*) FROM PAYTAKING WHERE PT_INID > 0 AND PT_PAYSTATUS = 0;") payment rows on the takings"
  return "$broken"
}
