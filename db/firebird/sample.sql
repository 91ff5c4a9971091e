/*
 * Sample installation for demos and tests: the municipality "Община Бяло
 * поле", one village hall as organisational unit, three cashiers, document
 * counters, VAT groups, legal interest rates, settings, print settings and
 * a tax catalogue with every interest kind.
 *
 * This file is UTF-8. Run it on a database made from schema.sql with the
 * connection character set UTF8, so that the server stores the texts as
 * WIN1251:
 *   isql-fb -q -b -user SYSDBA -ch UTF8 <database> -i sample.sql
 * (create-db.sh PATH --sample does this.)
 */

SET SQL DIALECT 1;

/* ------------------------------------------------------------------ */
/* Settings                                                            */
/* ------------------------------------------------------------------ */

/* Database version; must agree with the library's file version
   (all but the last part). */
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (1401, '6.7.196.7');

/* VAT groups: 0 none, 1 standard 20 %, 2 reduced 9 %, 3 zero rate. */
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (1200, '0');
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (1201, '20');
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (1202, '9');
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (1203, '0');

/* Printed right after the municipality's company identifier. */
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (1328, '');

/* Work mode 1: invoice with VAT; without VAT a cash receipt order (cash)
   or a receipt for a non-cash payment. */
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (3000, '1');

/* Add-on interest rate in points per year: legal interest is the base
   rate of LIXVPERCENT plus 10 points. */
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (4004, '10');

/* Bank data of the municipality. */
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (7001, 'Примерна банка АД');
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (7002, 'Бяло поле');
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (7004, '12345678');
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (7005, '96611012');
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (7006, '1001');
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (7007, 'BG06PRIM96611012345678');
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (7008, 'PRIMBGSF');
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (7009, '441400');

/* Accountable persons; the first is the current one. */
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (7011, 'Иван Петров Иванов');
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (7012, 'Мария Колева Иванова');

/* Prefix of the municipality's own document numbers. */
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (7021, 'ОБ');

/* Work by organisational units. */
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (12002, '1');

/* Income connection (takings of the tax orders) on. */
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (14001, '1');
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (14002, '1');

/* Integer settings checked at start-up. */
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (14003, '0');
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (14016, '0');
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (14017, '0');
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (14019, '0');
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (14030, '0');

/* No VAT on interest; single prices with four decimals; documents in the
   municipality's name. */
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (14021, '0');
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (14022, '4');
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (14023, '0');

/* Operating date: not used (payments carry today's date). */
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (14050, '0');
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (14051, '0');
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (14053, '0');
INSERT INTO SYSTEM_STRINGS (SYS_ID, SYS_STR) VALUES (14054, '0');

/* Print settings for everybody. */
INSERT INTO BLOBSETTINGS (BS_USERID, BS_SETTING, BS_BLOB) VALUES (0, 1004,
  'AddAccApp=1' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  'AddAccAppOrder=1' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  'PrintBankDddsAccToInvoice=1' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  'PrintOrderVoucher=1' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  'PrintInvVoucher=1' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  'PrintFullBankInfo=1' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  'PrintBankInfoOnlyNotCash=0' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  'PrintAppAboutInInv=0' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  'PrintAppAboutInOrder=0' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  'PrintIBANInfo=1' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  'PrintAddInfoOnInvoices=0' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  'PrintPayTextForTaxi=1' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  'PrintPayTextForRents=1' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  'PrintMOLtoInvoice=1' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  'PrintUnitPrefix=0' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
  'PrintUnitName=1' || ASCII_CHAR(13) || ASCII_CHAR(10));

/* ------------------------------------------------------------------ */
/* Municipality, unit, accountable persons, sample payers              */
/* ------------------------------------------------------------------ */

INSERT INTO PERSONS (PER_ID, PER_TYPE, PER_FLAG, PER_NAME, PER_EGN, PER_DANN,
  PER_INDDS, PER_INDDSASK, PER_NM, PER_ADDR, PER_TELEFON, PER_EMAIL, PER_PK,
  PER_MOL, PER_OBSHTINA, PER_OBLAST, PER_ADDR_CORESP, PER_TDNAP, PER_TDNAP_ADDR)
VALUES (0, 2, 'F', 'Община Бяло поле', '123456786', '1020304050',
  'BG123456786', 'T', 'гр. Бяло поле', 'ул. Първа 1', '0888 100 200',
  'obshtina@byalopole.example', '9999',
  2, 'Бяло поле', 'Примерна', 'гр. Бяло поле, ул. Първа 1, п.к. 9999',
  'ТД на НАП Примерна', 'гр. Примерна, бул. Централен 5');

INSERT INTO PERSONS (PER_ID, PER_TYPE, PER_FLAG, PER_NAME, PER_EGN, PER_DANN,
  PER_INDDSASK, PER_NM, PER_ADDR, PER_PK, PER_MOL, PER_OBSHTINA, PER_OBLAST)
VALUES (1, 2, 'F', 'Кметство Горно село', '1234567860001', '1020304051',
  'F', 'с. Горно село', 'пл. Свобода 1', '9998', 3, 'Бяло поле', 'Примерна');

INSERT INTO PERSONS (PER_ID, PER_TYPE, PER_FLAG, PER_NAME, PER_EGN,
  PER_INDDSASK, PER_NM, PER_ADDR, PER_PK)
VALUES (2, 1, 'T', 'Иван Петров Иванов', '6503151231',
  'T', 'гр. Бяло поле', 'ул. Липа 12', '9999');

INSERT INTO PERSONS (PER_ID, PER_TYPE, PER_FLAG, PER_NAME, PER_EGN,
  PER_INDDSASK, PER_NM, PER_ADDR, PER_PK)
VALUES (3, 1, 'T', 'Стоян Георгиев Колев', '7208244560',
  'T', 'с. Горно село', 'ул. Хан Аспарух 4', '9998');

/* A payer and a firm with its representative, for the demo. */
INSERT INTO PERSONS (PER_ID, PER_TYPE, PER_FLAG, PER_NAME, PER_EGN,
  PER_INDDSASK, PER_NM, PER_ADDR, PER_TELEFON, PER_PK)
VALUES (4, 1, 'T', 'Петър Стоянов Петров', '',
  'T', 'гр. Бяло поле', 'ул. Дъб 7, вх. А', '0899 111 222', '9999');

INSERT INTO PERSONS (PER_ID, PER_TYPE, PER_FLAG, PER_NAME, PER_EGN,
  PER_INDDS, PER_INDDSASK, PER_NM, PER_ADDR, PER_PK, PER_MOL)
VALUES (5, 2, 'F', 'Строител "Бор" ООД', '201234563',
  'BG201234563', 'T', 'гр. Бяло поле', 'ул. Индустриална 3', '9999', 4);

SET GENERATOR PER_ID_GEN TO 100;

INSERT INTO OBUNITS (UNIT_PERID, UNIT_PREFIX, UNIT_DC_ID, UNIT_BANK,
  UNIT_TO_KLON, UNIT_ACCOUNT, UNIT_BANKCODE, UNIT_BIN, UNIT_IBAN, UNIT_BIC,
  UNIT_PAYCODE)
VALUES (1, 'ГС', 2, 'Примерна банка АД', 'Бяло поле', '12340011',
  '96611012', '1001', 'BG46PRIM96611012340011', 'PRIMBGSF', '441400');

/* ------------------------------------------------------------------ */
/* Users and document counters                                         */
/* ------------------------------------------------------------------ */

/* 1: municipality, no counter of its own (takes counter set 1);
   2: works in the unit, takes the unit's counter set 2;
   3: municipality, own counter set 3. */
INSERT INTO USERS (USER_ID, USER_NAME, USER_EGN, USER_UNITID, USER_DC_ID)
  VALUES (1, 'Мария Петрова', '', NULL, NULL);
INSERT INTO USERS (USER_ID, USER_NAME, USER_EGN, USER_UNITID, USER_DC_ID)
  VALUES (2, 'Георги Стоянов', '', 1, NULL);
INSERT INTO USERS (USER_ID, USER_NAME, USER_EGN, USER_UNITID, USER_DC_ID)
  VALUES (3, 'Елена Димитрова', '', 0, 3);

INSERT INTO SECTIONS (SECT_ID, SECT_NAME) VALUES (1, 'Местни данъци и такси');
INSERT INTO INCUSERS (U_ID, U_NAME, U_SECTID) VALUES (1, 'Мария Петрова', 1);
INSERT INTO INCUSERS (U_ID, U_NAME, U_SECTID) VALUES (2, 'Георги Стоянов', 1);
INSERT INTO INCUSERS (U_ID, U_NAME, U_SECTID) VALUES (3, 'Елена Димитрова', 1);

/* Types: 1 cash receipt order, 3 invoice, 4 receipt, 7 receipt for a
   non-cash payment. Each set numbers in its own range. */
INSERT INTO DOCCOUNTS (DC_ID, DC_DOCTYPE, DC_COUNT, DC_LOCKED, DC_TEXT) VALUES (1, 1, 0, 0, 'ПКО - община');
INSERT INTO DOCCOUNTS (DC_ID, DC_DOCTYPE, DC_COUNT, DC_LOCKED, DC_TEXT) VALUES (1, 3, 0, 0, 'Фактури - община');
INSERT INTO DOCCOUNTS (DC_ID, DC_DOCTYPE, DC_COUNT, DC_LOCKED, DC_TEXT) VALUES (1, 4, 0, 0, 'ПКВ - община');
INSERT INTO DOCCOUNTS (DC_ID, DC_DOCTYPE, DC_COUNT, DC_LOCKED, DC_TEXT) VALUES (1, 7, 0, 0, 'РБП - община');
INSERT INTO DOCCOUNTS (DC_ID, DC_DOCTYPE, DC_COUNT, DC_LOCKED, DC_TEXT) VALUES (2, 1, 1000000, 0, 'ПКО - Горно село');
INSERT INTO DOCCOUNTS (DC_ID, DC_DOCTYPE, DC_COUNT, DC_LOCKED, DC_TEXT) VALUES (2, 3, 1000000, 0, 'Фактури - Горно село');
INSERT INTO DOCCOUNTS (DC_ID, DC_DOCTYPE, DC_COUNT, DC_LOCKED, DC_TEXT) VALUES (2, 4, 1000000, 0, 'ПКВ - Горно село');
INSERT INTO DOCCOUNTS (DC_ID, DC_DOCTYPE, DC_COUNT, DC_LOCKED, DC_TEXT) VALUES (2, 7, 1000000, 0, 'РБП - Горно село');
INSERT INTO DOCCOUNTS (DC_ID, DC_DOCTYPE, DC_COUNT, DC_LOCKED, DC_TEXT) VALUES (3, 1, 2000000, 0, 'ПКО - каса 3');
INSERT INTO DOCCOUNTS (DC_ID, DC_DOCTYPE, DC_COUNT, DC_LOCKED, DC_TEXT) VALUES (3, 3, 2000000, 0, 'Фактури - каса 3');
INSERT INTO DOCCOUNTS (DC_ID, DC_DOCTYPE, DC_COUNT, DC_LOCKED, DC_TEXT) VALUES (3, 4, 2000000, 0, 'ПКВ - каса 3');
INSERT INTO DOCCOUNTS (DC_ID, DC_DOCTYPE, DC_COUNT, DC_LOCKED, DC_TEXT) VALUES (3, 7, 2000000, 0, 'РБП - каса 3');

/* ------------------------------------------------------------------ */
/* Legal interest: base rate per half-year (percent per year)          */
/* ------------------------------------------------------------------ */

/* Illustrative base rates; an installation keeps them up to date from
   the published rates. */
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.01.2015', 0.02, '01.01.2015');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.07.2015', 0.01, '01.07.2015');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.01.2016', 0.01, '01.01.2016');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.07.2016', 0.00, '01.07.2016');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.01.2017', 0.00, '01.01.2017');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.07.2017', 0.00, '01.07.2017');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.01.2018', 0.00, '01.01.2018');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.07.2018', 0.00, '01.07.2018');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.01.2019', 0.00, '01.01.2019');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.07.2019', 0.00, '01.07.2019');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.01.2020', 0.00, '01.01.2020');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.07.2020', 0.00, '01.07.2020');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.01.2021', 0.00, '01.01.2021');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.07.2021', 0.00, '01.07.2021');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.01.2022', 0.00, '01.01.2022');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.07.2022', 0.00, '01.07.2022');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.01.2023', 1.30, '01.01.2023');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.07.2023', 3.27, '01.07.2023');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.01.2024', 3.80, '01.01.2024');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.07.2024', 3.70, '01.07.2024');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.01.2025', 3.03, '01.01.2025');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.07.2025', 2.06, '01.07.2025');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.01.2026', 1.81, '01.01.2026');
INSERT INTO LIXVPERCENT (LP_DTSTART, LP_VALUE, LP_DATA) VALUES ('01.07.2026', 1.81, '01.07.2026');

/* ------------------------------------------------------------------ */
/* Accounting references                                               */
/* ------------------------------------------------------------------ */

INSERT INTO BANKACCINFO (BI_ID, BI_RECEIVER, BI_BANK, BI_ACCOUNT, BI_BANKCODE, BI_PRINTBIN, BAI_BIC, BAI_IBAN)
  VALUES (1, 'Община Бяло поле', 'Примерна банка АД, клон Бяло поле', '12345678', '96611012', '1001', 'PRIMBGSF', 'BG06PRIM96611012345678');
INSERT INTO BANKACCINFO (BI_ID, BI_RECEIVER, BI_BANK, BI_ACCOUNT, BI_BANKCODE, BI_PRINTBIN, BAI_BIC, BAI_IBAN)
  VALUES (2, 'Община Бяло поле - депозити', 'Примерна банка АД, клон Бяло поле', '12345679', '96613012', '1004', 'PRIMBGSF', 'BG83PRIM96613012345679');

INSERT INTO BINS (BIN_NO, BIN_TEXT, BIN_BIID, BIN_PAYCODE) VALUES ('1001', 'Местни данъци', 1, '441400');
INSERT INTO BINS (BIN_NO, BIN_TEXT, BIN_BIID, BIN_PAYCODE) VALUES ('1002', 'Местни такси', 1, '448007');
INSERT INTO BINS (BIN_NO, BIN_TEXT, BIN_BIID, BIN_PAYCODE) VALUES ('1003', 'Собствени приходи', 1, '244000');
INSERT INTO BINS (BIN_NO, BIN_TEXT, BIN_BIID, BIN_PAYCODE) VALUES ('1004', 'Депозити и гаранции', 2, '330000');

INSERT INTO PARTITIONS (P_NO, P_TEXT, P_BIN) VALUES ('441400', 'Данък върху недвижимите имоти', '1001');
INSERT INTO PARTITIONS (P_NO, P_TEXT, P_BIN) VALUES ('442400', 'Данък върху превозните средства', '1001');
INSERT INTO PARTITIONS (P_NO, P_TEXT, P_BIN) VALUES ('449000', 'Лихви за просрочени местни данъци', '1001');
INSERT INTO PARTITIONS (P_NO, P_TEXT, P_BIN) VALUES ('270400', 'Такса за битови отпадъци', '1002');
INSERT INTO PARTITIONS (P_NO, P_TEXT, P_BIN) VALUES ('271100', 'Такси за административни услуги', '1002');
INSERT INTO PARTITIONS (P_NO, P_TEXT, P_BIN) VALUES ('279100', 'Лихви за просрочени такси', '1002');
INSERT INTO PARTITIONS (P_NO, P_TEXT, P_BIN) VALUES ('240400', 'Приходи от продажба на услуги и стоки', '1003');
INSERT INTO PARTITIONS (P_NO, P_TEXT, P_BIN) VALUES ('240500', 'Приходи от наеми на имущество', '1003');
INSERT INTO PARTITIONS (P_NO, P_TEXT, P_BIN) VALUES ('249100', 'Лихви по наеми', '1003');
INSERT INTO PARTITIONS (P_NO, P_TEXT, P_BIN) VALUES ('453200', 'ДДС за внасяне', '1003');
INSERT INTO PARTITIONS (P_NO, P_TEXT, P_BIN) VALUES ('880000', 'Депозити и гаранции', '1004');

INSERT INTO DEALKIND (DK_ID, DK_CODE, DK_TEXT) VALUES (1, '01', 'Доставка на стоки');
INSERT INTO DEALKIND (DK_ID, DK_CODE, DK_TEXT) VALUES (2, '02', 'Доставка на услуги');
INSERT INTO DEALKIND (DK_ID, DK_CODE, DK_TEXT) VALUES (3, '03', 'Наем');

/* ------------------------------------------------------------------ */
/* Tax catalogue                                                       */
/* ------------------------------------------------------------------ */

INSERT INTO TAXIGROUPS (TG_ID, TG_TEXT, TG_ACTIVE, TG_NODDSDESCR) VALUES (1, 'Местни данъци', 'A', 'чл. 3, ал. 5 от ЗДДС');
INSERT INTO TAXIGROUPS (TG_ID, TG_TEXT, TG_ACTIVE, TG_NODDSDESCR) VALUES (2, 'Местни такси и услуги', 'A', 'чл. 3, ал. 5 от ЗДДС');
INSERT INTO TAXIGROUPS (TG_ID, TG_TEXT, TG_ACTIVE, TG_NODDSDESCR) VALUES (3, 'Наеми и продажби', 'A', '');
INSERT INTO TAXIGROUPS (TG_ID, TG_TEXT, TG_ACTIVE, TG_NODDSDESCR) VALUES (4, 'Депозити и гаранции', 'A', 'чл. 45 от ЗДДС');
INSERT INTO TAXIGROUPS (TG_ID, TG_TEXT, TG_ACTIVE, TG_NODDSDESCR) VALUES (5, 'Отменени от 2020 г.', 'N', '');

/* Yearly taxes ('T'): due 30 June, 5 % discount before, interest after. */
INSERT INTO TAXI (TAX_ID, TAX_TGID, TAX_ACTIVE, TAX_TEXT, TAX_PRICE, TAX_FLOATPRICE, TAX_WITHMEASURE,
  TAX_LIHVA, TAX_DTSTOP, TAX_LIFE, TAX_DDS, TAX_BONUSPERCENT, TAX_NODDSDESCR, TAX_INCLUDEINVOICEINDDS,
  TAX_OBUNIT, TAX_OBUNIT_L, TAX_OBUNIT_D, TAX_DK_ID,
  TAX_ACCNO, TAX_PARTNO, TAX_ACCNO_L, TAX_PARTNO_L, TAX_ACCNO_D, TAX_PARTNO_D, TAX_ACCNO_LD, TAX_PARTNO_LD)
VALUES (1, 1, 'A', 'Данък върху недвижимите имоти', 0, 'T', 'F',
  'T', 630, 0, 1200, 5, '', 'T',
  0, 0, 0, NULL,
  '7301', '441400', '7621', '449000', '', '', '', '');

INSERT INTO TAXI (TAX_ID, TAX_TGID, TAX_ACTIVE, TAX_TEXT, TAX_PRICE, TAX_FLOATPRICE, TAX_WITHMEASURE,
  TAX_LIHVA, TAX_DTSTOP, TAX_LIFE, TAX_DDS, TAX_BONUSPERCENT, TAX_NODDSDESCR, TAX_INCLUDEINVOICEINDDS,
  TAX_OBUNIT, TAX_OBUNIT_L, TAX_OBUNIT_D, TAX_DK_ID,
  TAX_ACCNO, TAX_PARTNO, TAX_ACCNO_L, TAX_PARTNO_L, TAX_ACCNO_D, TAX_PARTNO_D, TAX_ACCNO_LD, TAX_PARTNO_LD)
VALUES (2, 1, 'A', 'Данък върху превозните средства', 0, 'T', 'F',
  'T', 630, 0, 1200, 5, '', 'T',
  0, 0, 0, NULL,
  '7302', '442400', '7621', '449000', '', '', '', '');

INSERT INTO TAXI (TAX_ID, TAX_TGID, TAX_ACTIVE, TAX_TEXT, TAX_PRICE, TAX_FLOATPRICE, TAX_WITHMEASURE,
  TAX_LIHVA, TAX_DTSTOP, TAX_LIFE, TAX_DDS, TAX_BONUSPERCENT, TAX_NODDSDESCR, TAX_INCLUDEINVOICEINDDS,
  TAX_OBUNIT, TAX_OBUNIT_L, TAX_OBUNIT_D, TAX_DK_ID,
  TAX_ACCNO, TAX_PARTNO, TAX_ACCNO_L, TAX_PARTNO_L, TAX_ACCNO_D, TAX_PARTNO_D, TAX_ACCNO_LD, TAX_PARTNO_LD)
VALUES (3, 2, 'A', 'Такса за битови отпадъци', 0, 'T', 'F',
  'T', 630, 0, 1200, 5, '', 'T',
  0, 0, 0, NULL,
  '7311', '270400', '7622', '279100', '', '', '', '');

/* Interest from a due date given with the order ('C'). */
INSERT INTO TAXI (TAX_ID, TAX_TGID, TAX_ACTIVE, TAX_TEXT, TAX_PRICE, TAX_FLOATPRICE, TAX_WITHMEASURE,
  TAX_LIHVA, TAX_DTSTOP, TAX_LIFE, TAX_DDS, TAX_BONUSPERCENT, TAX_NODDSDESCR, TAX_INCLUDEINVOICEINDDS,
  TAX_OBUNIT, TAX_OBUNIT_L, TAX_OBUNIT_D, TAX_DK_ID,
  TAX_ACCNO, TAX_PARTNO, TAX_ACCNO_L, TAX_PARTNO_L, TAX_ACCNO_D, TAX_PARTNO_D, TAX_ACCNO_LD, TAX_PARTNO_LD)
VALUES (4, 1, 'A', 'Задължение по акт за установяване', 0, 'T', 'F',
  'C', 0, 0, 1200, 0, '', 'T',
  0, 0, 0, NULL,
  '7301', '441400', '7621', '449000', '', '', '', '');

/* Rent with VAT 20 % and interest from the due date, credited to the
   operator's unit. */
INSERT INTO TAXI (TAX_ID, TAX_TGID, TAX_ACTIVE, TAX_TEXT, TAX_PRICE, TAX_PRICE2, TAX_FLOATPRICE, TAX_WITHMEASURE,
  TAX_LIHVA, TAX_DTSTOP, TAX_LIFE, TAX_DDS, TAX_BONUSPERCENT, TAX_NODDSDESCR, TAX_INCLUDEINVOICEINDDS,
  TAX_OBUNIT, TAX_OBUNIT_L, TAX_OBUNIT_D, TAX_DK_ID,
  TAX_ACCNO, TAX_PARTNO, TAX_ACCNO_L, TAX_PARTNO_L, TAX_ACCNO_D, TAX_PARTNO_D, TAX_ACCNO_LD, TAX_PARTNO_LD)
VALUES (5, 3, 'A', 'Наем на общински имот', 120, 240, 'T', 'F',
  'C', 0, 0, 1201, 0, '', 'T',
  -100, -100, 0, 3,
  '7321', '240500', '7623', '249100', '4532', '453200', '4532', '453200');

/* Services payable for a number of days, no interest ('F'). */
INSERT INTO TAXI (TAX_ID, TAX_TGID, TAX_ACTIVE, TAX_TEXT, TAX_PRICE, TAX_PRICE2, TAX_PRICE3, TAX_FLOATPRICE, TAX_WITHMEASURE,
  TAX_LIHVA, TAX_DTSTOP, TAX_LIFE, TAX_DDS, TAX_BONUSPERCENT, TAX_NODDSDESCR, TAX_INCLUDEINVOICEINDDS,
  TAX_OBUNIT, TAX_OBUNIT_L, TAX_OBUNIT_D, TAX_DK_ID,
  TAX_ACCNO, TAX_PARTNO, TAX_ACCNO_L, TAX_PARTNO_L, TAX_ACCNO_D, TAX_PARTNO_D, TAX_ACCNO_LD, TAX_PARTNO_LD)
VALUES (6, 2, 'A', 'Удостоверение за наследници', 5, 10, 15, 'F', 'F',
  'F', 0, 30, 1200, 0, '', 'T',
  -100, 0, 0, 2,
  '7312', '271100', '', '', '', '', '', '');

INSERT INTO TAXI (TAX_ID, TAX_TGID, TAX_ACTIVE, TAX_TEXT, TAX_PRICE, TAX_PRICE2, TAX_PRICE3, TAX_FLOATPRICE, TAX_WITHMEASURE,
  TAX_LIHVA, TAX_DTSTOP, TAX_LIFE, TAX_DDS, TAX_BONUSPERCENT, TAX_NODDSDESCR, TAX_INCLUDEINVOICEINDDS,
  TAX_OBUNIT, TAX_OBUNIT_L, TAX_OBUNIT_D, TAX_DK_ID,
  TAX_ACCNO, TAX_PARTNO, TAX_ACCNO_L, TAX_PARTNO_L, TAX_ACCNO_D, TAX_PARTNO_D, TAX_ACCNO_LD, TAX_PARTNO_LD)
VALUES (7, 2, 'A', 'Скица на поземлен имот', 20, 40, 60, 'F', 'F',
  'F', 0, 30, 1200, 0, 'чл. 3, ал. 5 от ЗДДС', 'T',
  0, 0, 0, 2,
  '7312', '271100', '', '', '', '', '', '');

/* Copies by the page (quantity times single price), no VAT. */
INSERT INTO TAXI (TAX_ID, TAX_TGID, TAX_ACTIVE, TAX_TEXT, TAX_PRICE, TAX_FLOATPRICE, TAX_WITHMEASURE, TAX_MEASURE,
  TAX_LIHVA, TAX_DTSTOP, TAX_LIFE, TAX_DDS, TAX_BONUSPERCENT, TAX_NODDSDESCR, TAX_INCLUDEINVOICEINDDS,
  TAX_OBUNIT, TAX_OBUNIT_L, TAX_OBUNIT_D, TAX_DK_ID,
  TAX_ACCNO, TAX_PARTNO, TAX_ACCNO_L, TAX_PARTNO_L, TAX_ACCNO_D, TAX_PARTNO_D, TAX_ACCNO_LD, TAX_PARTNO_LD)
VALUES (8, 2, 'A', 'Ксерокопие на документ', 0.10, 'F', 'T', 'стр.',
  'F', 0, 10, 1200, 0, '', 'T',
  0, 0, 0, 2,
  '7312', '271100', '', '', '', '', '', '');

/* Goods by the piece with VAT 20 %, no interest, long payable (other
   interest kind). */
INSERT INTO TAXI (TAX_ID, TAX_TGID, TAX_ACTIVE, TAX_TEXT, TAX_PRICE, TAX_FLOATPRICE, TAX_WITHMEASURE, TAX_MEASURE,
  TAX_LIHVA, TAX_DTSTOP, TAX_LIFE, TAX_DDS, TAX_BONUSPERCENT, TAX_NODDSDESCR, TAX_INCLUDEINVOICEINDDS,
  TAX_OBUNIT, TAX_OBUNIT_L, TAX_OBUNIT_D, TAX_DK_ID,
  TAX_ACCNO, TAX_PARTNO, TAX_ACCNO_L, TAX_PARTNO_L, TAX_ACCNO_D, TAX_PARTNO_D, TAX_ACCNO_LD, TAX_PARTNO_LD)
VALUES (9, 3, 'A', 'Информационна брошура', 2.50, 'F', 'T', 'бр.',
  'N', 0, 0, 1201, 0, '', 'T',
  0, 0, 0, 1,
  '7320', '240400', '', '', '4532', '453200', '', '');

/* Overnight stay with the reduced VAT rate 9 %, other interest kind. */
INSERT INTO TAXI (TAX_ID, TAX_TGID, TAX_ACTIVE, TAX_TEXT, TAX_PRICE, TAX_FLOATPRICE, TAX_WITHMEASURE, TAX_MEASURE,
  TAX_LIHVA, TAX_DTSTOP, TAX_LIFE, TAX_DDS, TAX_BONUSPERCENT, TAX_NODDSDESCR, TAX_INCLUDEINVOICEINDDS,
  TAX_OBUNIT, TAX_OBUNIT_L, TAX_OBUNIT_D, TAX_DK_ID,
  TAX_ACCNO, TAX_PARTNO, TAX_ACCNO_L, TAX_PARTNO_L, TAX_ACCNO_D, TAX_PARTNO_D, TAX_ACCNO_LD, TAX_PARTNO_LD)
VALUES (10, 3, 'A', 'Нощувка в общинска туристическа база', 25, 'F', 'T', 'нощ.',
  'X', 0, 0, 1202, 0, '', 'T',
  1, 0, 1, 2,
  '7320', '240400', '', '', '4532', '453200', '', '');

/* A guarantee that stays out of the VAT ledger: pay it on its own. */
INSERT INTO TAXI (TAX_ID, TAX_TGID, TAX_ACTIVE, TAX_TEXT, TAX_PRICE, TAX_FLOATPRICE, TAX_WITHMEASURE,
  TAX_LIHVA, TAX_DTSTOP, TAX_LIFE, TAX_DDS, TAX_BONUSPERCENT, TAX_NODDSDESCR, TAX_INCLUDEINVOICEINDDS,
  TAX_OBUNIT, TAX_OBUNIT_L, TAX_OBUNIT_D, TAX_DK_ID,
  TAX_ACCNO, TAX_PARTNO, TAX_ACCNO_L, TAX_PARTNO_L, TAX_ACCNO_D, TAX_PARTNO_D, TAX_ACCNO_LD, TAX_PARTNO_LD)
VALUES (11, 4, 'A', 'Гаранция за участие в търг', 100, 'T', 'F',
  'F', 0, 30, 1200, 0, 'чл. 45 от ЗДДС', 'F',
  0, 0, 0, NULL,
  '7900', '880000', '', '', '', '', '', '');

/* Interest amounts ordered on their own (orders of type 2). */
INSERT INTO TAXI (TAX_ID, TAX_TGID, TAX_ACTIVE, TAX_TEXT, TAX_PRICE, TAX_FLOATPRICE, TAX_WITHMEASURE,
  TAX_LIHVA, TAX_DTSTOP, TAX_LIFE, TAX_DDS, TAX_BONUSPERCENT, TAX_NODDSDESCR, TAX_INCLUDEINVOICEINDDS,
  TAX_OBUNIT, TAX_OBUNIT_L, TAX_OBUNIT_D, TAX_DK_ID,
  TAX_ACCNO, TAX_PARTNO, TAX_ACCNO_L, TAX_PARTNO_L, TAX_ACCNO_D, TAX_PARTNO_D, TAX_ACCNO_LD, TAX_PARTNO_LD)
VALUES (12, 1, 'A', 'Лихва за просрочено задължение', 0, 'T', 'F',
  'F', 0, 30, 1200, 0, '', 'T',
  0, 0, 0, NULL,
  '7621', '449000', '7621', '449000', '', '', '', '');

/* Not payable: an inactive tax, and an active tax of an inactive group. */
INSERT INTO TAXI (TAX_ID, TAX_TGID, TAX_ACTIVE, TAX_TEXT, TAX_PRICE, TAX_FLOATPRICE, TAX_WITHMEASURE,
  TAX_LIHVA, TAX_DTSTOP, TAX_LIFE, TAX_DDS, TAX_BONUSPERCENT, TAX_NODDSDESCR, TAX_INCLUDEINVOICEINDDS,
  TAX_OBUNIT, TAX_OBUNIT_L, TAX_OBUNIT_D, TAX_DK_ID,
  TAX_ACCNO, TAX_PARTNO, TAX_ACCNO_L, TAX_PARTNO_L, TAX_ACCNO_D, TAX_PARTNO_D, TAX_ACCNO_LD, TAX_PARTNO_LD)
VALUES (13, 2, 'N', 'Удостоверение по стара тарифа', 3, 'F', 'F',
  'F', 0, 30, 1200, 0, '', 'T',
  0, 0, 0, NULL,
  '7312', '271100', '', '', '', '', '', '');

INSERT INTO TAXI (TAX_ID, TAX_TGID, TAX_ACTIVE, TAX_TEXT, TAX_PRICE, TAX_FLOATPRICE, TAX_WITHMEASURE,
  TAX_LIHVA, TAX_DTSTOP, TAX_LIFE, TAX_DDS, TAX_BONUSPERCENT, TAX_NODDSDESCR, TAX_INCLUDEINVOICEINDDS,
  TAX_OBUNIT, TAX_OBUNIT_L, TAX_OBUNIT_D, TAX_DK_ID,
  TAX_ACCNO, TAX_PARTNO, TAX_ACCNO_L, TAX_PARTNO_L, TAX_ACCNO_D, TAX_PARTNO_D, TAX_ACCNO_LD, TAX_PARTNO_LD)
VALUES (14, 5, 'A', 'Такса за куче', 10, 'F', 'F',
  'T', 331, 0, 1200, 0, '', 'T',
  0, 0, 0, NULL,
  '7311', '270400', '7622', '279100', '', '', '', '');

/* Receivables of the tax orders taken at the cash desk. */
INSERT INTO TAKINGTYPE (TT_ID, TT_TEXT, TT_TAXID, TT_TAXTEXT, TT_ONLYSIGN, TT_NUMKINDID)
  VALUES (1, 'Задължения по заявки от касата', NULL, NULL, 'F', 0);

COMMIT;
