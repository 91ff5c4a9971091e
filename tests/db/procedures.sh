#!/usr/bin/env bash
# The stored procedures a payment and the start-up call: header and lines
# of a payment document (with the accounts they credit), the workstation and
# action log, the income user.
source "$(dirname "$0")/dbtest-lib.bash" "$1"
db=$(make_db procedures)

sql "$db" >/dev/null <<'SQL'
insert into Users (USER_ID, USER_NAME) values (7, 'Мария Петрова');
insert into Persons (PER_ID, PER_TYPE, PER_FLAG, PER_NAME, PER_EGN, PER_NM, PER_ADDR)
  values (20, 1, 'T', 'Петър Петров', '7501011234', 'гр. Бяло поле', 'ул. Дъб 7');
insert into Persons (PER_ID, PER_TYPE, PER_FLAG, PER_NAME, PER_EGN, PER_INDDS, PER_NM, PER_ADDR, PER_MOL)
  values (21, 2, 'F', 'Бор ООД', '123456786', 'BG123456786', 'гр. Бяло поле', 'ул. Липа 1', 20);
commit;
SQL

# Header with pay date 0: the database dates it now and fills the payer.
hdr=$(sql "$db" <<'SQL'
select IN_ID from InvoiceAddHeader(21, 0, 'T', 122.50, 100, 20, 2.5, 'C', '', 'Плащане на такси',
  7, 'Иван Иванов', 'Петър Петров', 2.5, 100, 1, '30.12.1899', '05.03.2024 10:00', '', '05.03.2024');
commit;
SQL
)
check "InvoiceAddHeader returns the new IN_ID" "$hdr" "1"
row=$(sql "$db" <<'SQL'
select IN_PerName || '|' || IN_PerEGN || '|' || IN_PerDanN || '|' || IN_PERINDDS || '|' || IN_PerNM || '|'
    || IN_PerAddr || '|' || IN_PerMolName || '|' || IN_OperatorName || '|' || IN_ANUL || '|' || IN_WAITPAY || '|'
    || IN_SecondInvType || '|' || IN_LeadInId || '|' || cast(IN_InvoiceNum as integer) || '|' || IN_PrintOriginal
  from Invoices where IN_ID = 1;
select case when abs(IN_PayDate - CURRENT_TIMESTAMP) < 0.01 then 'now' else 'other' end from Invoices where IN_ID = 1;
select cast(IN_PaySum * 100 as integer) from Invoices where IN_ID = 1;
SQL
)
check "header carries the payer, operator and active state" "$(sed -n 1p <<<"$row")" \
  "Бор ООД|123456786|123456786|BG123456786|гр. Бяло поле|ул. Липа 1|Петър Петров|Мария Петрова|A|0|A|0|-1|T"
check "a pay date of 0 becomes now" "$(sed -n 2p <<<"$row")" "now"
check "the amounts are stored as given" "$(sed -n 3p <<<"$row")" "12250"

given=$(sql "$db" <<'SQL'
select IN_ID from InvoiceAddHeader(20, 0, 'T', 5, 5, 0, 0, 'V', '', 'x', 7, '', '', 5, 0, 1,
  '05.03.2024 10:00', '05.03.2024 10:00', '', '05.03.2024');
select cast(IN_PayDate - cast('05.03.2024 10:00' as timestamp) as integer) || '/' || coalesce(IN_PerMolName, '') || '/'
  from Invoices where IN_ID = 2;
SQL
)
check "a given pay date is kept; a person has no representative" "$(echo $given)" "2 0//"

# Lines: numbered in call order, per document.
sql "$db" >/dev/null <<'SQL'
execute procedure INDETAILADD(1, 11, 100, 20.002, 20, 0, 120, 'Наем', '7321', '240500', '1003',
  '4532', '453200', '1003', '', '', '', null, null, 5, 'T', 'A', '', 0, 0, 0, 0, 0, 0, '03', 'Наем');
execute procedure INDETAILADD(2, 12, 5, 0, 0, 0, 5, 'Скица', '7312', '271100', '1002',
  '', '', '', '', '', '', null, null, 7, 'T', 'A', '', 0, 0, 0, 0, 0, 0, '', '');
execute procedure INDETAILADD(1, 0, 0, 0, 0, 2.5, 2.5, 'Лихви към Наем', '', '', '',
  '4532', '453200', '1003', '7623', '249100', '1003', null, null, 0, 'T', 'A', '', 0, 0, 0, 0, 0, 0, '03', 'Наем');
execute procedure INDETAILADD(1, 13, 0.5, 0.1, 20, 0, 0.6, 'Брошура', '7320', '240400', '1003',
  '4532', '453200', '1003', '', '', '', null, null, 9, 'T', 'A', 'бр.', 0.25, 2, 0, 0, 0, 0, '01', 'Стоки');
commit;
SQL
lines=$(sql "$db" <<'SQL'
select ID_ID || ':' || ID_NO || ':' || ID_VID from InDetail order by ID_ID, ID_NO;
SQL
)
check "lines are numbered in call order per document" "$(echo $lines)" "1:1:11 1:2:0 1:3:13 2:1:12"

# Accounts credited by the lines: amount, VAT and interest, by account.
acc=$(sql "$db" <<'SQL'
select DP_FLAG || ' ' || DP_ACCNO || ' ' || DP_PARTNO || ' ' || DP_BIN || ' ' || cast(DP_CREDIT * 100 as integer)
  from DAYPAYMENTS where DP_INID = 1 and DP_CREDIT + DP_DEBIT <> 0 order by DP_FLAG desc, DP_ACCNO;
select cast(sum(DP_CREDIT + DP_DEBIT) * 100 as integer) from DAYPAYMENTS where DP_INID = 1;
SQL
)
check "accounts of the first document" "$(echo $(sed '$d' <<<"$acc"))" \
  "S 7320 240400 1003 50 S 7321 240500 1003 10000 L 7623 249100 1003 250 D 4532 453200 1003 2010"
check "the credited amounts add up to the lines' totals" "$(tail -n 1 <<<"$acc")" "12310"

# A cancellation copies the header and the lines with negated amounts:
# its accounts are reversed.
rev=$(sql "$db" <<'SQL'
insert into Invoices (IN_ID, IN_PerID, IN_PaySum, IN_PayDate, IN_ANUL, IN_AnuledID)
  values (3, 21, -122.5, CURRENT_TIMESTAMP, 'C', 1);
insert into InDetail (ID_ID, ID_NO, ID_VID, ID_SUM, ID_DDS, ID_LIHVI, ID_ALL, ID_ACCNO, ID_PARTNO, ID_BIN,
  ID_ACCNO_D, ID_PARTNO_D, ID_BIN_D)
  values (3, 1, 11, -100, -20.002, 0, -120, '7321', '240500', '1003', '4532', '453200', '1003');
select DP_FLAG || ' ' || cast(DP_CREDIT * 100 as integer) from DAYPAYMENTS where DP_INID = 3 order by DP_FLAG desc;
SQL
)
check "a cancellation line reverses its accounts" "$(echo $rev)" "S -10000 D -2000"

# Workstations: one identifier per description.
cd1=$(sql "$db" <<'SQL'
select CDID from ADDCOMPDESCR('KASA1 :MAC=001a2b3c4d5e;IP=10.0.0.5;WL:maria;Vol=;Host=kasa1');
select CDID from ADDCOMPDESCR('KASA2 :MAC=;IP=;WL:;Vol=;Host=');
select CDID from ADDCOMPDESCR('KASA1 :MAC=001a2b3c4d5e;IP=10.0.0.5;WL:maria;Vol=;Host=kasa1');
commit;
SQL
)
check "ADDCOMPDESCR gives the same identifier for the same workstation" "$(echo $cd1)" "1 2 1"

log=$(sql "$db" <<'SQL'
execute procedure ADDLOG(0, 0, 0, 1, 'login', '', '');
commit;
select AL_USERID || '/' || AL_CDID || '/' || AL_ACT || '/' || coalesce(AL_FLG, '-') from ACTIONLOG;
SQL
)
check "ADDLOG writes one entry" "$log" "0/1/login/"

inc=$(sql "$db" <<'SQL'
execute procedure ADD_INCUSER(7, 'Мария Петрова');
execute procedure ADD_INCUSER(7, '');
execute procedure ADD_INCUSER(8, 'Георги Стоянов');
execute procedure ADD_INCUSER(8, 'Георги Стоянов Иванов');
commit;
select U_ID || ' ' || U_NAME from IncUsers order by U_ID;
SQL
)
check "ADD_INCUSER registers, renames, and keeps a name on empty" "$(echo $inc)" \
  "7 Мария Петрова 8 Георги Стоянов Иванов"

finish
