// The municipality's registration data, the switch to a unit's data and
// back, the work-by-units switch, the user's unit, prefix and counter, and
// the income user registration, against databases of the project's schema.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "data/ConnectionFactory.h"
#include "data/VisRegistry.h"
#include "platform/Cp1251.h"
#include "reference/uObUnits.h"
#include "reference/uRegInfo.h"
#include "reference/uSystemString.h"
#include "reference/uUserManager.h"
#include "support/ErrorOf.h"
#include "support/TestDatabase.h"

using namespace plexa;
using namespace plexa::data;
using namespace plexa::reference;

namespace {

// Checks what the registration calls write into the one shared record behind RegInfo(), and what
// they leave behind in the database and the data manager. A test first opens a fresh database,
// which installs the data manager that db() and the library calls work through, then seeds rows
// with direct SQL or SystemString::WriteStr, runs the call and compares. The record and the data
// manager outlive a single test, so the fixture resets both. Several tests also look for query,
// table or procedure names still held by the data manager, because a finished or failed call must
// release them.
std::string W(std::string_view text) { return std::string(text); }

class ReferenceTest : public ::testing::Test {
protected:
    // Must run before db(), sql() or a library call. The database is created first because its
    // path goes into the connection, and the record is cleared so that values from an earlier test
    // can't satisfy an expectation.
    void open(bool withSample) {
        path_ = test::CreateSchemaDatabase("reference", withSample);
        OpenLibraryConnection("", 3050, path_, "", "SYSDBA");
        RegInfo() = TRegInfo{};
    }
    void TearDown() override {
        SetDataManager(nullptr);
        RegInfo() = TRegInfo{};
    }

    // Static, so that lambdas without a capture can use it, as the one in IncomeUserRegistration
    // does.
    static TSimpleDatabase& db() { return DataManager().database(); }
    static void sql(const std::string& statement) { test::ExecuteDirect(db(), statement); }
    // Sorted by PER_ID so that the result can be compared with a literal list, and copied out
    // while the query that owns the rows is still alive.
    static std::vector<std::pair<int, std::string>> persons() {
        TSimpleQuery q(&db());
        TDataSet& rows = *q.run("select PER_ID, PER_NAME from PERSONS order by PER_ID", true);
        std::vector<std::pair<int, std::string>> out;
        for (rows.first(); !rows.eof(); rows.next()) out.emplace_back(rows.field(0).asInteger(), rows.field(1).asString());
        return out;
    }

    std::string path_;
};

class RegInfoTest : public ReferenceTest {};
// Opens the sample database before the body runs; tests on the plain RegInfoTest call open(false)
// themselves.
class SampleRegInfoTest : public ReferenceTest {
protected:
    void SetUp() override { open(true); }
};

TEST_F(RegInfoTest, FirstStartCreatesTheMunicipalityAndTheNextCallReadsIt) {
    open(false);
    // The strings are stored before the first call, so an empty Bank or MolName after it means
    // that the call did not read them, not that they were absent.
    SystemString::WriteStr(1328, "-suffix");
    SystemString::WriteStr(7001, "Bank");
    SystemString::WriteStr(7011, "Mol One");

    ReadRegInfo();
    EXPECT_EQ(persons(), (std::vector<std::pair<int, std::string>>{{0, W("Община"_w)}}));
    // A reference to the shared record, so the expectations after the second call see the new
    // values through it.
    const TRegInfo& info = RegInfo();
    EXPECT_EQ(info.Name, "") << "the first call leaves the record empty";
    EXPECT_EQ(info.Bank, "");
    EXPECT_EQ(info.MolName, "");
    EXPECT_EQ(info.MolCount, 0);
    EXPECT_EQ(info.BulstatSuffix, "-suffix") << "read before the row";
    EXPECT_FALSE(db().inTransaction());

    ReadRegInfo();
    EXPECT_EQ(info.Name, W("Община"_w));
    EXPECT_EQ(info.Bank, "Bank");
    EXPECT_EQ(info.MolName, "Mol One");
    EXPECT_EQ(info.MolCount, 1);
    EXPECT_EQ(persons().size(), 1u);
    for (const char* name : {"ReadRegInfo", "ReadRegInfoStrings", "CreateRegInfo"})
        EXPECT_FALSE(DataManager().hasQuery(name)) << name;
}

// A payer with a higher identifier than the new row's, committed by another
// cash desk, must keep its identifier: the renumbering takes the row that
// was inserted, not the highest identifier.
TEST_F(RegInfoTest, CreationRenumbersOnlyItsOwnRow) {
    open(false);
    // A second connection to the same file stands for the other desk. One row gets a fixed
    // identifier and the other takes a generated one.
    auto otherDesk = test::OpenDatabase(path_);
    test::ExecuteDirect(*otherDesk, "insert into PERSONS (PER_ID, PER_NAME) values (500, 'Other desk payer')");
    test::ExecuteDirect(*otherDesk, "insert into PERSONS (PER_NAME) values ('Generated payer')");
    // Taken as a snapshot because the generated identifier isn't known in advance. Finding two
    // rows also proves that the library's connection sees what the other one wrote.
    const auto before = persons();
    ASSERT_EQ(before.size(), 2u);

    ReadRegInfo();
    auto expected = before;
    // Row 0 goes to the front because persons() sorts by identifier; the two older rows must
    // follow unchanged.
    expected.insert(expected.begin(), {0, W("Община"_w)});
    EXPECT_EQ(persons(), expected);
}

TEST_F(RegInfoTest, FailedCreationIsRolledBackSilently) {
    open(false);
    sql("create exception E_NO_RENUMBER 'no renumbering'");
    // Creation inserts a row and then renumbers it to 0. The trigger rejects just that update, so
    // the failure comes after a successful insert and there is something to roll back.
    sql("create trigger PERSONS_NO_ZERO for PERSONS active before update position 20 as "
        "begin if (new.PER_ID = 0) then exception E_NO_RENUMBER; end");
    // A marker value: if the failed call cleared or refilled the record, it would be gone.
    RegInfo().Name = "kept";
    EXPECT_NO_THROW(ReadRegInfo());
    EXPECT_TRUE(persons().empty()) << "the inserted row went with the rollback";
    EXPECT_EQ(RegInfo().Name, "kept");
    EXPECT_FALSE(db().inTransaction());
    EXPECT_FALSE(DataManager().hasQuery("CreateRegInfo"));
}

TEST_F(RegInfoTest, ReadingFailuresReachTheCaller) {
    open(false);
    // Without the table the unit's data can't be read. Unlike a failed creation in ReadRegInfo,
    // this error must come out to the caller, with the table and query released all the same.
    sql("drop table OBUNITS");
    EXPECT_THROW(ReadUnitRegInfo(1), Exception);
    EXPECT_FALSE(DataManager().hasTable("ObUnits"));
    EXPECT_FALSE(DataManager().hasQuery("ReadUnitRegInfo"));
}

TEST_F(SampleRegInfoTest, MunicipalityFromItsRowAndTheSystemStrings) {
    SystemString::WriteStr(1328, " (suffix)");
    ReadRegInfo();
    const TRegInfo& info = RegInfo();
    EXPECT_EQ(info.Name, W("Община Бяло поле"_w));
    EXPECT_EQ(info.EGN, "123456786");
    EXPECT_EQ(info.DanN, "1020304050");
    EXPECT_EQ(info.BulstatSuffix, " (suffix)");
    EXPECT_EQ(info.Bank, W("Примерна банка АД"_w));
    EXPECT_EQ(info.ToKlon, W("Бяло поле"_w));
    EXPECT_EQ(info.Account, "12345678");
    EXPECT_EQ(info.BankCode, "96611012");
    EXPECT_EQ(info.BIN, "1001");
    EXPECT_EQ(info.IBAN, "BG06PRIM96611012345678");
    EXPECT_EQ(info.BIC, "PRIMBGSF");
    EXPECT_EQ(info.PayCode, "441400");
    EXPECT_EQ(info.MolCount, 2);
    ASSERT_EQ(info.MolList.size(), 2u);
    // The order of the accountable persons is left open: MolName has to be the first of the list,
    // whichever that is, and both names have to be in it.
    EXPECT_EQ(info.MolName, info.MolList.front());
    for (const std::string& mol : {W("Иван Петров Иванов"_w), W("Мария Колева Иванова"_w)})
        EXPECT_NE(std::find(info.MolList.begin(), info.MolList.end(), mol), info.MolList.end());
}

TEST_F(SampleRegInfoTest, UnitSwitchAndRestore) {
    SystemString::WriteStr(1328, "S");
    ReadRegInfo();
    ReadUnitRegInfo(1);
    TRegInfo& info = RegInfo();
    EXPECT_EQ(info.Name, W("Кметство Горно село"_w));
    EXPECT_EQ(info.EGN, "1234567860001");
    EXPECT_EQ(info.NM, W("с. Горно село"_w));
    EXPECT_EQ(info.InDDS, "") << "a null column reads empty";
    EXPECT_EQ(info.MolName, W("Стоян Георгиев Колев"_w));
    EXPECT_EQ(info.MolList, std::vector<std::string>{info.MolName});
    EXPECT_EQ(info.MolCount, 1);
    EXPECT_EQ(info.Account, "12340011");
    EXPECT_EQ(info.BulstatSuffix, "S") << "not the unit's";
    // A copy, since info refers to the live record that the next ReadRegInfo changes.
    const TRegInfo unit = info;

    // Restoring on an installation without bank rows and accountable persons.
    sql("delete from SYSTEM_STRINGS where SYS_ID between 7001 and 7020");
    // The name comes from the PERSONS row and is replaced, but a missing system string leaves its
    // field alone, so the unit's bank data and MolName stay. The list and its count are rebuilt
    // and end up empty. ReadRegInfo alone is therefore no full way back from a unit;
    // TUnitRegInfoSwitch is.
    ReadRegInfo();
    EXPECT_EQ(info.Name, W("Община Бяло поле"_w));
    EXPECT_EQ(info.MolName, unit.MolName) << "no accountable person to restore";
    EXPECT_EQ(info.MolCount, 0);
    EXPECT_TRUE(info.MolList.empty());
    for (auto field : {&TRegInfo::Bank, &TRegInfo::ToKlon, &TRegInfo::Account, &TRegInfo::BankCode, &TRegInfo::BIN,
                       &TRegInfo::IBAN, &TRegInfo::BIC, &TRegInfo::PayCode})
        EXPECT_EQ(info.*field, unit.*field);
}

TEST_F(SampleRegInfoTest, UnitEdgeCases) {
    ReadRegInfo();
    const TRegInfo municipality = RegInfo();

    // No Persons row: the record stays as it is.
    sql("insert into OBUNITS (UNIT_PERID, UNIT_PREFIX, UNIT_BANK) values (77, 'X', 'Ghost bank')");
    // Unit 77 has an ObUnits row but no person, so not even its bank name may reach the record.
    ReadUnitRegInfo(77);
    EXPECT_EQ(RegInfo().Name, municipality.Name);
    EXPECT_EQ(RegInfo().Bank, municipality.Bank);
    EXPECT_EQ(RegInfo().MolCount, municipality.MolCount);

    // A person without an ObUnits row and without an accountable person.
    ReadUnitRegInfo(2);
    EXPECT_EQ(RegInfo().Name, W("Иван Петров Иванов"_w));
    EXPECT_EQ(RegInfo().Bank, "");
    EXPECT_EQ(RegInfo().IBAN, "");
    EXPECT_EQ(RegInfo().MolName, "");
    // The missing accountable person still takes a place in the list as an empty name, which is
    // why the count is 1 and not 0.
    EXPECT_EQ(RegInfo().MolList, std::vector<std::string>{""});
    EXPECT_EQ(RegInfo().MolCount, 1);
    EXPECT_FALSE(DataManager().hasTable("ObUnits"));
    EXPECT_FALSE(DataManager().hasQuery("ReadUnitRegInfo"));
}

TEST_F(SampleRegInfoTest, ObUnitWorkFollowsItsSystemString) {
    ASSERT_NE(Registry().findVariable(kObUnitWorkId), nullptr) << "registered when the library is loaded";
    EXPECT_EQ(Registry().variable(kObUnitWorkId).name(), kObUnitWorkName);
    EXPECT_FALSE(Registry().variable(kObUnitWorkId).assigned());
    EXPECT_FALSE(ObUnitWork());
    struct Case {
        std::optional<std::string> stored;
        bool expected;
    };
    // "3" shows that more than the exact text "1" switches the work on, while "yes" doesn't. The
    // case without a row comes right after a true one, so it passes only if ReadObUnits sets the
    // value back to false instead of keeping it.
    const Case cases[] = {{"1", true}, {"0", false}, {"yes", false}, {"3", true}, {std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("<no row>"));
        sql("delete from SYSTEM_STRINGS where SYS_ID = 12002");
        if (c.stored) SystemString::WriteStr(12002, *c.stored);
        ReadObUnits();
        EXPECT_EQ(ObUnitWork(), c.expected);
        EXPECT_EQ(Registry().booleanValue(kObUnitWorkName), c.expected);
    }
}

TEST_F(SampleRegInfoTest, UserUnitPrefixAndCounter) {
    // The sample has unit 1 (prefix ГС, counter set 2), person 2 without an
    // ObUnits row, and users 1 to 3.
    sql("insert into OBUNITS (UNIT_PERID, UNIT_PREFIX, UNIT_DC_ID) values (50, 'NP', 9)");
    sql("insert into OBUNITS (UNIT_PERID, UNIT_PREFIX, UNIT_DC_ID) values (4, 'ND', null)");
    sql("insert into USERS (USER_ID, USER_UNITID, USER_DC_ID) values (4, 1, 7)");
    sql("insert into USERS (USER_ID, USER_UNITID, USER_DC_ID) values (5, 99, null)");
    sql("insert into USERS (USER_ID, USER_UNITID, USER_DC_ID) values (6, 99, 5)");
    sql("insert into USERS (USER_ID, USER_UNITID, USER_DC_ID) values (7, -3, null)");
    sql("insert into USERS (USER_ID, USER_UNITID, USER_DC_ID) values (8, 2, null)");
    sql("insert into USERS (USER_ID, USER_UNITID, USER_DC_ID) values (9, 50, null)");
    sql("insert into USERS (USER_ID, USER_UNITID, USER_DC_ID) values (10, 4, null)");
    const std::string municipal = W("ОБ"_w), unitPrefix = W("ГС"_w);
    struct Case {
        const char* what;
        int userId;
        int unit;
        std::string prefix;
        int counter;
    };
    // A unit of 0 or below gives the municipal prefix, with counter 1 unless the user has one. A
    // unit that is found gives its own prefix. One that can't be resolved gives -1 and keeps the
    // prefix passed in. The user's own counter wins over the unit's: user 4 gets 7 although unit 1
    // has 2, user 2 has none and gets that 2, and user 10 gets 0 because neither has one.
    const Case cases[] = {
        {"no unit, no counter", 1, 0, municipal, 1},
        {"unit, no counter: the unit's", 2, 1, unitPrefix, 2},
        {"unit 0 with a counter", 3, 0, municipal, 3},
        {"unit with a counter of its own", 4, 1, unitPrefix, 7},
        {"missing unit, no counter", 5, -1, "PREV", 0},
        {"missing unit with a counter", 6, -1, "PREV", 5},
        {"negative unit", 7, -3, municipal, 1},
        {"unit's person without an ObUnits row", 8, -1, "PREV", 0},
        {"ObUnits row without its person", 9, -1, "PREV", 0},
        {"unit without a counter set", 10, 4, "ND", 0},
        {"no users row", 42, 0, municipal, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // "PREV" is the prefix handed in by the caller, recognisable in the result when no unit
        // could be resolved.
        const TUserData user = ReadUserData(c.userId, "PREV");
        EXPECT_EQ(user.unit, c.unit);
        EXPECT_EQ(user.prefix, c.prefix);
        EXPECT_EQ(user.counter, c.counter);
    }
    for (const char* name : {"ReadUserData", "ReadUserUnit"}) EXPECT_FALSE(DataManager().hasQuery(name)) << name;
}

TEST_F(SampleRegInfoTest, IncomeUserRegistration) {
    auto name = [](int id) {
        TSimpleQuery q(&db());
        q.paramByName("ID").setAsInteger(id);
        TDataSet& rows = *q.run("select U_NAME from INCUSERS where U_ID = :ID", true);
        return rows.isEmpty() ? std::string("<none>") : rows.field(0).asString();
    };
    AddIncUser(20, W("Нов оператор"_w));
    EXPECT_EQ(name(20), W("Нов оператор"_w));
    AddIncUser(1, "Renamed");
    EXPECT_EQ(name(1), "Renamed");
    EXPECT_FALSE(DataManager().hasProc("ADD_INCUSER"));

    // A name of 101 characters makes the call throw, and no row for user 21 may remain.
    EXPECT_THROW(AddIncUser(21, std::string(101, 'x')), Exception);
    EXPECT_EQ(name(21), "<none>");
    EXPECT_FALSE(DataManager().hasProc("ADD_INCUSER")) << "released on failure too";
}

}  // namespace

namespace {

// The municipality's record comes back exactly after a document in a unit's
// name, whichever of its system strings the installation has.
TEST_F(SampleRegInfoTest, TheUnitSwitchPutsTheRecordBackExactly) {
    struct Case {
        const char* installation;
        const char* missingRows;
    };
    const Case cases[] = {
        {"every row", nullptr},
        {"no accountable persons", "SYS_ID between 7011 and 7020"},
        {"no bank rows", "SYS_ID between 7001 and 7009"},
        {"neither", "SYS_ID between 7001 and 7020"},
    };
    const std::string unitName = W("Кметство Горно село"_w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installation);
        // A deletion lasts for the rest of the test, since the database is opened once in SetUp; a
        // case added here starts from what the earlier ones left.
        if (c.missingRows) sql(std::string("delete from SYSTEM_STRINGS where ") + c.missingRows);
        // ReadRegInfo doesn't touch fields whose strings are missing, so without this reset they
        // would carry values over from the previous case.
        RegInfo() = TRegInfo{};
        ReadRegInfo();
        const TRegInfo municipality = RegInfo();
        {
            // The constructor loads unit 1 into the shared record and the end of the block puts
            // the municipality back, with no call to ReadRegInfo.
            TUnitRegInfoSwitch unit(1);
            EXPECT_EQ(RegInfo().Name, unitName);
            EXPECT_EQ(RegInfo().Account, "12340011");
        }
        EXPECT_TRUE(RegInfo() == municipality);
        // The comparison above covers the whole record; these two name the bank or person field
        // when it fails.
        EXPECT_EQ(RegInfo().Account, municipality.Account);
        EXPECT_EQ(RegInfo().MolName, municipality.MolName);

        // Also when the work in the unit's name fails.
        EXPECT_EQ(test::ErrorOf<Exception>([] {
                      // The exception leaves the scope of the switch, so its destructor restores
                      // the record during unwinding, before ErrorOf returns the message.
                      TUnitRegInfoSwitch unit(1);
                      throw Exception("rendering failed");
                  }),
                  "rendering failed");
        EXPECT_TRUE(RegInfo() == municipality);
        { TUnitRegInfoSwitch none(0); }
        // Switching to unit 0 and back must leave no trace either.
        EXPECT_TRUE(RegInfo() == municipality);
    }
}

TEST_F(SampleRegInfoTest, AFailingSwitchLeavesTheRecordAsItWas) {
    ReadRegInfo();
    const TRegInfo municipality = RegInfo();
    sql("drop table OBUNITS");
    // A constructor that throws gets no destructor call, so the record has to be intact by the
    // time the exception leaves the constructor.
    EXPECT_THROW(TUnitRegInfoSwitch unit(1), Exception);
    EXPECT_TRUE(RegInfo() == municipality);
}

}  // namespace
