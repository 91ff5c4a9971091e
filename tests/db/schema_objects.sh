#!/usr/bin/env bash
# Every table, generator, procedure, function and trigger the library relies
# on exists in a fresh database, and the procedures take their parameters in
# the order the library binds them.
source "$(dirname "$0")/dbtest-lib.bash" "$1"

if LC_ALL=C grep -q '[^[:print:][:space:]]' "$DB_SCRIPTS/schema.sql"; then
  check "schema.sql is plain ASCII" "non-ASCII bytes" "ASCII only"
else
  check "schema.sql is plain ASCII" "ASCII only" "ASCII only"
fi

db=$(make_db schema)

names() {  # names SYSTEM_TABLE NAME_COLUMN [CONDITION]
  sql "$db" <<SQL | sort | tr '\n' ' '
select trim($2) from $1 where ${3:-1=1} order by 1;
SQL
}

tables=$(names RDB\$RELATIONS RDB\$RELATION_NAME "RDB\$SYSTEM_FLAG = 0")
for t in SYSTEM_STRINGS BLOBSETTINGS USERS INCUSERS SECTIONS OBUNITS PERSONS \
         TAXI TAXIGROUPS PARTITIONS DEALKIND TAXORDERS DOCCOUNTS INVOICES \
         INDETAIL TAKING PAYTAKING TAKINGTAXORDER SETTLEMENTSDUE TAKINGTYPE LIXVPERCENT \
         DAYPAYMENTS BINS BANKACCINFO INDETAILFAKE DOCCOUNT_WAITS; do
  check_contains "table $t" " $tables" " $t "
done

generators=$(names RDB\$GENERATORS RDB\$GENERATOR_NAME "RDB\$SYSTEM_FLAG = 0")
for g in PER_ID_GEN TO_ID_GEN IN_ID_GEN TAKINGID_GEN DW_TICKET_GEN; do
  check_contains "generator $g" " $generators" " $g "
done

procedures=$(names RDB\$PROCEDURES RDB\$PROCEDURE_NAME)
for p in INVOICEADDHEADER INDETAILADD ADDCOMPDESCR ADDLOG ADD_INCUSER; do
  check_contains "procedure $p" " $procedures" " $p "
done
functions=$(names RDB\$FUNCTIONS RDB\$FUNCTION_NAME "RDB\$SYSTEM_FLAG = 0")
check_contains "function ASTRIPTIME" " $functions" " ASTRIPTIME "

triggers=$(names RDB\$TRIGGERS RDB\$TRIGGER_NAME "RDB\$SYSTEM_FLAG = 0")
for t in PERSONS_BIU_CLEAR DOCCOUNTS_BU_LOCK DOCCOUNTS_AU_RELEASED PAYTAKING_BI_NUM TAKING_BI; do
  check_contains "trigger $t" " $triggers" " $t "
done

# Parameters in declaration order: type 0 input, 1 output.
params() {
  sql "$db" <<SQL | tr '\n' ' ' | sed 's/ $//'
select trim(RDB\$PARAMETER_NAME) from RDB\$PROCEDURE_PARAMETERS
 where RDB\$PROCEDURE_NAME = '$1' and RDB\$PARAMETER_TYPE = $2
 order by RDB\$PARAMETER_NUMBER;
SQL
}
check "InvoiceAddHeader inputs" "$(params INVOICEADDHEADER 0)" \
  "IN_PERID IN_PAYID IN_PAYTYPE IN_PAYSUM IN_PAYCLEARSUM IN_PAYDDS IN_PAYLIHVI IN_PAYWAY IN_COMMENT IN_PAYTEXT IN_OPERATORID IN_OBMOL IN_PERPAYFROM IN_PAYNODDSSUM IN_PAYDDSSUM IN_FACTOR IN_PAYDATE IN_REALPAYDATE IN_NODDSDESCR IN_DDSEVENTDATE"
check "InvoiceAddHeader output" "$(params INVOICEADDHEADER 1)" "IN_ID"
check "INDETAILADD inputs" "$(params INDETAILADD 0)" \
  "ID_ID ID_VID ID_SUM ID_DDS ID_DDSPERCENT ID_LIHVI ID_ALL ID_TEXT ID_ACCNO ID_PARTNO ID_BIN ID_ACCNO_D ID_PARTNO_D ID_BIN_D ID_ACCNO_L ID_PARTNO_L ID_BIN_L ID_DTSTART ID_DTSTOP ID_VID2 ID_PAYTYPE ID_SUBTYPE ID_MEASURE ID_SINGLEPRICE ID_QUANTITY ID_UNITID ID_UNITID_L ID_UNITID_D ID_FACTOR ID_DEALKINDCODE ID_DEALKINDTEXT"
check "ADDCOMPDESCR" "$(params ADDCOMPDESCR 0) -> $(params ADDCOMPDESCR 1)" "CDESCR -> CDID"
check "ADDLOG inputs" "$(params ADDLOG 0)" "USER_ID DOC_ID RES_ID CDESCR_ID ACT FLG LOGTXT"
check "ADD_INCUSER inputs" "$(params ADD_INCUSER 0)" "U_ID U_RNM"

# Columns the library inserts without naming must default to an open order.
defaults=$(sql "$db" <<'SQL'
insert into TaxOrders (TO_ID, TO_TaxID, TO_PerID, TO_Price) values (1, 1, 1, 10);
select TO_PAID || '/' || TO_ANUL || '/' || TO_WPID from TaxOrders;
SQL
)
check "a new tax order is open, not cancelled, not reserved" "$defaults" "F/F/0"

finish
