#!/usr/bin/env bash
# The sample installation loads, stores its Cyrillic texts as Windows-1251,
# agrees with the library's version and holds what the demo needs; the
# creation script refuses to overwrite and leaves nothing behind on error.
source "$(dirname "$0")/dbtest-lib.bash" "$1"
db=$(make_db sample --sample)

name_hex=$(sql "$db" <<'SQL'
select cast(PER_NAME as varchar(75) character set octets) from Persons where PER_ID = 0;
SQL
)
check "the municipality's name is stored in Windows-1251" "$name_hex" "$(cp1251_hex 'Община Бяло поле')"
clear_hex=$(sql "$db" <<'SQL'
select cast(PER_ClearNAME as varchar(75) character set octets) from Persons where PER_ID = 5;
SQL
)
check "a sample firm's cleared name" "$clear_hex" "$(cp1251_hex 'СТРОИТЕЛБОРООД')"

cmake_version=$(sed -n 's/^#define PLEXANOUI_VERSION "\(.*\)"$/\1/p' "$DB_SCRIPTS/../../include/plexanoui.h")
db_version=$(sql "$db" <<'SQL'
select SYS_STR from System_Strings where SYS_ID = 1401;
SQL
)
check "database version agrees with the library's file version" "${db_version%.*}" "${cmake_version%.*}"

kinds=$(sql "$db" <<'SQL'
select distinct TAX_LIHVA from Taxi where TAX_ACTIVE = 'A' order by 1;
SQL
)
check "active taxes of every interest kind" "$(echo $kinds)" "C F N T X"
mix=$(sql "$db" <<'SQL'
select count(*) from Taxi t join TaxiGroups g on g.TG_ID = t.TAX_TGID
 where t.TAX_ACTIVE = 'A' and g.TG_ACTIVE = 'A' and t.TAX_DDS > 1200 and t.TAX_PARTNO_D <> '';
select count(*) from Taxi where TAX_ACTIVE = 'A' and TAX_DDS = 1200;
select count(*) from Taxi where TAX_ACTIVE = 'A' and TAX_WITHMEASURE = 'T';
select count(*) from Taxi t left join Partitions p on p.P_NO = t.TAX_PARTNO where p.P_NO is null;
select count(*) from Taxi t join Partitions p on p.P_NO = t.TAX_PARTNO left join Bins b on b.BIN_NO = p.P_BIN
 left join BankAccInfo i on i.BI_ID = b.BIN_BIID where i.BI_ID is null;
SQL
)
check "with VAT and accounts, without VAT, by measure, unknown partitions, unbanked" \
  "$(echo $mix)" "3 10 3 0 0"

vat=$(sql "$db" <<'SQL'
select SYS_ID || '=' || SYS_STR from System_Strings where SYS_ID between 1200 and 1205 order by SYS_ID;
SQL
)
check "VAT groups" "$(echo $vat)" "1200=0 1201=20 1202=9 1203=0"

users=$(sql "$db" <<'SQL'
select u.USER_ID || ':' || count(d.DC_DOCTYPE)
  from Users u
  left join ObUnits o on o.UNIT_PERID = u.USER_UNITID
  left join DocCounts d on d.DC_ID = coalesce(u.USER_DC_ID, o.UNIT_DC_ID, 1)
 group by u.USER_ID order by u.USER_ID;
SQL
)
check "every user's counter set has the four document types" "$(echo $users)" "1:4 2:4 3:4"

misc=$(sql "$db" <<'SQL'
select count(*) from LIXVPERCENT;
select count(*) from (select LP_DTSTART from LIXVPERCENT group by LP_DTSTART having count(*) > 1);
select count(*) from ObUnits o join Persons p on p.PER_ID = o.UNIT_PERID where p.PER_ID > 0;
select count(*) from TakingType where TT_ID = 1;
select count(*) from BlobSettings where BS_USERID = 0 and BS_SETTING = 1004;
select SYS_STR from System_Strings where SYS_ID = 4004;
SQL
)
check "rates, no duplicate periods, a unit, taking type 1, print settings, add-on rate" \
  "$(echo $misc)" "24 0 1 1 1 10"

# The next generated person does not collide with the sample's rows.
next=$(sql "$db" <<'SQL'
insert into Persons (PER_FLAG, PER_NAME) values ('T', 'Нов платец');
select count(*) from Persons where PER_NAME = 'Нов платец' and PER_ID > 5;
SQL
)
check "new payers get fresh identifiers" "$next" "1"

# create-db.sh: an existing file is refused and kept.
before=$(stat -c %s "$db")
if "$DB_SCRIPTS/create-db.sh" "$db" >/dev/null 2>&1; then rc=0; else rc=1; fi
check "create-db.sh refuses an existing database" "$rc/$(stat -c %s "$db")" "1/$before"

# An SQL error stops the script with a non-zero code and removes the file.
mkdir -p "$WORK/broken"
cp "$DB_SCRIPTS/create-db.sh" "$DB_SCRIPTS/schema.sql" "$WORK/broken/"
printf "INSERT INTO NO_SUCH_TABLE VALUES (1);\n" > "$WORK/broken/sample.sql"
if "$WORK/broken/create-db.sh" "$WORK/broken/x.fdb" --sample >/dev/null 2>&1; then rc=0; else rc=1; fi
check "an SQL error fails create-db.sh and leaves no file" "$rc/$([[ -e $WORK/broken/x.fdb ]] && echo kept || echo gone)" "1/gone"

finish
