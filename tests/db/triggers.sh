#!/usr/bin/env bash
# The server-side rules the library leaves to the database: the counter
# lock, the numbering of taking payments, the cleared person columns, the
# creation moment of a taking, the day of a moment.
source "$(dirname "$0")/dbtest-lib.bash" "$1"
db=$(make_db triggers)

# --- Document counter lock -------------------------------------------------
sql "$db" >/dev/null <<'SQL'
insert into DocCounts (DC_ID, DC_DOCTYPE, DC_COUNT, DC_LOCKED) values (1, 1, 5, 0);
commit;
update DocCounts set DC_LOCKED = 1 where DC_DOCTYPE = 1 and DC_ID = 1;
commit;
SQL
err=$(sql_err "$db" <<'SQL'
update DocCounts set DC_LOCKED = 1 where DC_DOCTYPE = 1 and DC_ID = 1;
SQL
)
check_contains "locking a locked counter is refused" "$err" "Fail to lock section"
after=$(sql "$db" <<'SQL'
update DocCounts set DC_COUNT = 6, DC_LOCKED = 0 where DC_DOCTYPE = 1 and DC_ID = 1;
commit;
update DocCounts set DC_LOCKED = 1 where DC_DOCTYPE = 1 and DC_ID = 1;
commit;
select cast(DC_COUNT as integer) || '/' || DC_LOCKED from DocCounts;
SQL
)
check "taking the number unlocks; the counter can be locked again" "$after" "6/1"
stamps=$(sql "$db" <<'SQL'
select iif(DC_LOCKEDAT between dateadd(-1 minute to current_timestamp) and current_timestamp, 'now', 'wrong')
  from DocCounts;
update DocCounts set DC_LOCKED = 0 where DC_DOCTYPE = 1 and DC_ID = 1;
select coalesce(cast(DC_LOCKEDAT as varchar(30)), 'free') from DocCounts;
SQL
)
check "a lock keeps its moment, a release clears it" "$(echo $stamps)" "now free"

# --- PayTaking numbering ---------------------------------------------------
nums=$(sql "$db" <<'SQL'
insert into Taking (T_ID, T_TTID, T_AppCode) values (10, 1, 'P');
insert into Taking (T_ID, T_TTID, T_AppCode) values (11, 1, 'P');
insert into PayTaking (PT_ID, PT_PaySum) values (10, 0);
insert into PayTaking (PT_ID, PT_PaySum) values (10, 5);
insert into PayTaking (PT_ID, PT_PaySum) values (11, 0);
insert into PayTaking (PT_ID, PT_PaySum) values (10, -5);
insert into PayTaking (PT_ID, PT_PaySum) values (11, 7);
commit;
select PT_ID || ':' || PT_NUM from PayTaking order by PT_ID, PT_NUM;
SQL
)
check "payment rows are numbered 0, 1, 2 per taking" "$(echo $nums)" "10:0 10:1 10:2 11:0 11:1"
readback=$(sql "$db" <<'SQL'
insert into PayTaking (PT_ID, PT_PaySum) values (10, 1);
select max(PT_NUM) from PayTaking where PT_ID = 10;
SQL
)
check "the new number reads back as the maximum" "$readback" "3"

# --- Taking creation moment ------------------------------------------------
gen=$(sql "$db" <<'SQL'
insert into Taking (T_ID, T_TTID, T_GenerateDate) values (12, 1, '01.01.2000');
select case when abs(T_GenerateDate - CURRENT_TIMESTAMP) < 0.01 then 'now' else 'other' end
  from Taking where T_ID = 12;
select count(*) from Taking where T_GenerateDate is null;
SQL
)
check "T_GenerateDate is the moment of insertion, whatever is given" "$(echo $gen)" "now 0"

# --- Cleared name and identity number --------------------------------------
# name | identity number | cleared name | cleared number
cases=(
  "Петров-Иванов, И.|7501011234|ПЕТРОВИВАНОВИ|7501011234"
  "  иван   петров  |75 01-01/12.34|ИВАНПЕТРОВ|7501011234"
  'Фирма "Бор" ООД|BG 123_456:78;9|ФИРМАБОРООД|BG123456789'
  "o'neil!#*+?\\x|121|ONEILX|121"
  "ёжко ўъ ђѓљњќћџ ґєїі ѕј|a-b|ЁЖКОЎЪЂЃЉЊЌЋЏҐЄЇІЅЈ|AB"
  "таб	и µ|1|ТАБ	ИΜ|1"
)
i=100
for c in "${cases[@]}"; do
  IFS='|' read -r name egn want_name want_egn <<<"$c"
  [[ $want_name == *Μ* ]] && want_name=${want_name/Μ/µ}   # µ has no capital in Windows-1251
  name_sql=${name//\'/\'\'}
  got=$(sql "$db" <<SQL
insert into Persons (PER_ID, PER_FLAG, PER_NAME, PER_EGN) values ($i, 'T', '$name_sql', '$egn');
select cast(PER_ClearNAME as varchar(75) character set octets) from Persons where PER_ID = $i;
select PER_ClearEGN from Persons where PER_ID = $i;
SQL
)
  check "cleared name of [$name]" "$(sed -n 1p <<<"$got")" "$(cp1251_hex "$want_name")"
  check "cleared number of [$egn]" "$(sed -n 2p <<<"$got")" "$want_egn"
  i=$((i + 1))
done

upd=$(sql "$db" <<'SQL'
update Persons set PER_NAME = 'Нов, Н.', PER_EGN = NULL, PER_ClearNAME = 'X' where PER_ID = 100;
select PER_ClearNAME || '|' || PER_ClearEGN || '|' from Persons where PER_ID = 100;
SQL
)
check "an update clears again; a missing number clears to empty" "$upd" "НОВН||"

# The library's own lookups: by the cleared search text.
found=$(sql "$db" <<'SQL'
select PER_ID from Persons where PER_FLAG = 'T' and PER_ClearNAME = 'НОВН';
SQL
)
check "a person is found by the cleared name" "$found" "100"
found=$(sql "$db" <<'SQL'
insert into Persons (PER_FLAG, PER_NAME) values ('T', '');
select count(*) from Persons where PER_FLAG = 'T' and PER_ClearNAME = '';
SQL
)
check "an empty name is found by the empty cleared name" "$found" "1"

# --- Identifiers given by the database ------------------------------------
ids=$(sql "$db" <<'SQL'
insert into Persons (PER_NAME) values ('Община');
select count(*) from Persons where PER_ID is null;
select case when max(PER_ID) > 0 then 'yes' else 'no' end from Persons where PER_NAME = 'Община';
SQL
)
check "a person inserted without identifier gets one" "$(echo $ids)" "0 yes"

# --- AStripTime ------------------------------------------------------------
strip=$(sql "$db" <<'SQL'
select cast(extract(hour from AStripTime(cast('22.12.2026 23:59:59' as timestamp)))
     + extract(minute from AStripTime(cast('22.12.2026 23:59:59' as timestamp)))
     + extract(second from AStripTime(cast('22.12.2026 23:59:59' as timestamp))) as integer) from rdb$database;
select cast(AStripTime(cast('22.12.2026 23:59:59' as timestamp)) - cast('22.12.2026' as timestamp) as integer) from rdb$database;
select cast(AStripTime(cast('01.03.1899 13:00' as timestamp)) - cast('01.03.1899' as timestamp) as integer) from rdb$database;
select coalesce(cast(AStripTime(null) as varchar(20)), 'null') from rdb$database;
select case when AStripTime(CURRENT_TIMESTAMP) <= CURRENT_TIMESTAMP
             and CURRENT_TIMESTAMP - AStripTime(CURRENT_TIMESTAMP) < 1 then 'today' else 'wrong' end from rdb$database;
SQL
)
check "AStripTime drops the time of day" "$(echo $strip)" "0 0 0 null today"
valid=$(sql "$db" <<'SQL'
insert into TaxOrders (TO_ID, TO_TaxID, TO_PerID, TO_ValidDate) values (1, 1, 1, CURRENT_TIMESTAMP + 1);
insert into TaxOrders (TO_ID, TO_TaxID, TO_PerID, TO_ValidDate) values (2, 1, 1, AStripTime(CURRENT_TIMESTAMP) + 0.999);
select to_id from TaxOrders where AStripTime(to_validdate) > AStripTime(CURRENT_TIMESTAMP);
SQL
)
check "orders valid beyond today pass the payment filter, today's do not" "$valid" "1"

cleardate=$(sql "$db" <<'SQL'
insert into Invoices (IN_ID, IN_PayDate) values (1, '05.03.2024 14:30');
update Invoices set IN_PayDate = '06.03.2024 10:00' where IN_ID = 1;
select cast(IN_ClearPayDate - cast('06.03.2024' as timestamp) as integer) from Invoices;
SQL
)
check "IN_ClearPayDate follows the day of IN_PayDate" "$cleardate" "0"

# --- Repeated link of a taking to a tax order -----------------------------
err=$(sql_err "$db" <<'SQL'
insert into TakingTaxOrder (TTO_TID, TTO_TOID) values (10, 1);
insert into TakingTaxOrder (TTO_TID, TTO_TOID) values (10, 1);
SQL
)
check_contains "a repeated link is refused by the table's key" "$err" "violation of PRIMARY or UNIQUE KEY constraint"

finish
