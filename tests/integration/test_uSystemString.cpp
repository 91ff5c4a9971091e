// The typed accessors of the installation settings against a real
// system_strings table: defaults, conversions and what the writers store.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "data/ConnectionFactory.h"
#include "data/DateUtils.h"
#include "reference/uSystemString.h"
#include "support/TestDatabase.h"

using namespace plexa;
using namespace plexa::data;
using plexa::reference::SystemString;

namespace {

// The tests share this one id, and the cases of a table use it in turn, so each store or write
// meets what the case before it left behind.
constexpr int16_t kId = 4321;

// Each test gets a connection of its own. The helpers store and stored run their own SQL instead
// of going through SystemString, so a reader and a writer that are wrong in the same way cannot
// hide each other's mistake.
class SystemStringTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = test::CreateSchemaDatabase("sysstr", false);
        // The arguments are server, port, path, password and user; the password comes before the
        // user name.
        OpenLibraryConnection("", 3050, path, "", "SYSDBA");
    }
    void TearDown() override { SetDataManager(nullptr); }

    // The database is looked up at each call, because the manager is replaced for every test and a
    // kept reference would outlive it.
    static TSimpleDatabase& db() { return DataManager().database(); }

    // Stores the text directly; nullopt removes the row, "<null>" stores a null.
    static void store(const std::optional<std::string>& text) {
        // The delete comes first so that the insert below never meets a row of the case before,
        // and so that nullopt ends with no row at all.
        test::ExecuteDirect(db(), "delete from SYSTEM_STRINGS where SYS_ID = " + std::to_string(kId));
        if (!text) return;
        TSimpleQuery q(&db());
        q.paramByName("ID").setAsInteger(kId);
        // The marker is compared as plain text, so the literal string "<null>" cannot be stored as
        // a value through this helper.
        if (*text == "<null>") q.paramByName("TEXT").setNull(TFieldType::ftString);
        else q.paramByName("TEXT").setAsString(*text);
        q.run("insert into SYSTEM_STRINGS (SYS_ID, SYS_STR) values (:ID, :TEXT)", false);
    }
    // The rows of the id as stored.
    static std::vector<std::string> stored() {
        TSimpleQuery q(&db());
        q.paramByName("ID").setAsInteger(kId);
        // The result is a list, not a single text, so that a test notices a second row or a row
        // that is gone.
        TDataSet& rows = *q.run("select SYS_STR from SYSTEM_STRINGS where SYS_ID = :ID", true);
        std::vector<std::string> out;
        for (rows.first(); !rows.eof(); rows.next()) out.push_back(rows.field(0).asString());
        return out;
    }
};

const std::optional<std::string> kMissing = std::nullopt;

// A missing row and a stored null count as not set and give the default. An empty text is a value:
// ReadStrDef answers "" for it, not "dflt". Outer spaces are kept.
TEST_F(SystemStringTest, TextReaders) {
    struct Case {
        std::optional<std::string> stored;
        std::string str, strDef;
    };
    const Case cases[] = {
        {kMissing, "", "dflt"},
        {"<null>", "", "dflt"},
        {"", "", ""},
        {" a b ", " a b ", " a b "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("<no row>"));
        store(c.stored);
        EXPECT_EQ(SystemString::ReadStr(kId), c.str);
        EXPECT_EQ(SystemString::ReadStrDef(kId, "dflt"), c.strDef);
    }
}

TEST_F(SystemStringTest, NumberAndBooleanReaders) {
    // Neither default can be read out of a stored text below, so a result of 77 or 1.5 shows that
    // the reader fell back.
    constexpr int kIntDefault = 77;
    constexpr double kFloatDefault = 1.5;
    struct Case {
        std::optional<std::string> stored;
        int readInt;
        // Equal results under both defaults mean that the stored text decided; differing results
        // mean that the default did.
        bool boolWhenDefaultFalse, boolWhenDefaultTrue;
        double readFloat;
    };
    // ReadBool gives its default wherever ReadInt does, and also for -1, which acts as "not set":
    // 2 is true, 0 and -5 are false. "12.0" is no integer although it is whole, and a decimal
    // comma is refused even by ReadFloat. 99999999999 is above the 32-bit limit of 2147483647, so
    // ReadInt falls back instead of cutting it, while ReadFloat takes it.
    const Case cases[] = {
        {kMissing, kIntDefault, false, true, kFloatDefault},
        {"", kIntDefault, false, true, kFloatDefault},
        {"2", 2, true, true, 2.0},
        {"1", 1, true, true, 1.0},
        {"0", 0, false, false, 0.0},
        {"-1", -1, false, true, -1.0},
        {"-5", -5, false, false, -5.0},
        {"yes", kIntDefault, false, true, kFloatDefault},
        {"12.0", kIntDefault, false, true, 12.0},
        {"9.5", kIntDefault, false, true, 9.5},
        {"9,5", kIntDefault, false, true, kFloatDefault},
        {"99999999999", kIntDefault, false, true, 99999999999.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("<no row>"));
        store(c.stored);
        EXPECT_EQ(SystemString::ReadInt(kId, kIntDefault), c.readInt);
        EXPECT_EQ(SystemString::ReadBool(kId, false), c.boolWhenDefaultFalse);
        EXPECT_EQ(SystemString::ReadBool(kId, true), c.boolWhenDefaultTrue);
        EXPECT_DOUBLE_EQ(SystemString::ReadFloat(kId, kFloatDefault), c.readFloat);
    }
}

TEST_F(SystemStringTest, DateReader) {
    const dates::TDateTime fallback = dates::encodeDate(2000, 1, 1);
    struct Case {
        std::optional<std::string> stored;
        dates::TDateTime expected;
    };
    // Day and month may have one digit, but the year needs four. 2023 is no leap year, so its 29
    // February gives the fallback and does not roll over to 1 March.
    const Case cases[] = {
        {"05.03.2024", dates::encodeDate(2024, 3, 5)},
        {"5.3.2024", dates::encodeDate(2024, 3, 5)},
        {"29.02.2024", dates::encodeDate(2024, 2, 29)},
        {"29.02.2023", fallback},
        {"2024-03-05", fallback},
        {"05.03.24", fallback},
        {"", fallback},
        {kMissing, fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("<no row>"));
        store(c.stored);
        EXPECT_EQ(SystemString::ReadDate(kId, fallback), c.expected);
    }
}

// From the second case on, each write finds the row of the case before, so comparing the whole
// list proves that the row was replaced and not joined by another.
TEST_F(SystemStringTest, WritersStoreOneRowOfText) {
    struct Case {
        const char* what;
        std::function<void()> write;
        std::string text;
    };
    // Decimals are written with up to fifteen significant digits and no trailing zeros: 2.0 / 3.0
    // ends in a rounded 7, and 20.0 becomes "20". The added 0.75 is 18:00 as a part of a day, and
    // the stored date drops it.
    const Case cases[] = {
        {"text", [] { SystemString::WriteStr(kId, "abc"); }, "abc"},
        {"true", [] { SystemString::WriteBool(kId, true); }, "1"},
        {"false", [] { SystemString::WriteBool(kId, false); }, "0"},
        {"integer", [] { SystemString::WriteInt(kId, -42); }, "-42"},
        {"decimal", [] { SystemString::WriteFloat(kId, 0.1); }, "0.1"},
        {"fifteen digits", [] { SystemString::WriteFloat(kId, 2.0 / 3.0); }, "0.666666666666667"},
        {"whole decimal", [] { SystemString::WriteFloat(kId, 20.0); }, "20"},
        {"date", [] { SystemString::WriteDate(kId, dates::encodeDate(2024, 3, 5) + 0.75); }, "05.03.2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        EXPECT_EQ(stored(), std::vector<std::string>{c.text});
    }
    // Written and read back through the typed pair.
    SystemString::WriteFloat(kId, 12.375);
    // 12.375 is exact in binary and short, so it survives the text form unchanged; the default 0
    // would show a failed read.
    EXPECT_DOUBLE_EQ(SystemString::ReadFloat(kId, 0), 12.375);
    SystemString::WriteDate(kId, dates::encodeDate(1999, 12, 31));
    EXPECT_EQ(SystemString::ReadDate(kId, 0), dates::encodeDate(1999, 12, 31));
}

TEST_F(SystemStringTest, AWriteRefusedForItsOwnValueIsNotTriedAgain) {
    SystemString::WriteStr(kId, "kept");
    // Trying again only pays for refusals caused by another desk's write;
    // the nine pauses between ten attempts take at least 450 ms.
    const auto start = std::chrono::steady_clock::now();
    // 501 characters is one more than the column holds, a refusal that no later attempt could
    // change.
    EXPECT_THROW(SystemString::WriteStr(kId, std::string(501, 'x')), EDatabaseError) << "longer than the column";
    // The limit of 300 ms leaves room for one slow attempt and stays below the 450 ms that the
    // pauses alone would take.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    // The refused write must leave the earlier text in place.
    EXPECT_EQ(stored(), std::vector<std::string>{"kept"});
}

// A writer that committed by itself would leave "second" behind after the rollback.
TEST_F(SystemStringTest, WriteRunsInTheConnectionsTransaction) {
    SystemString::WriteStr(kId, "first");
    db().startTransaction();
    SystemString::WriteStr(kId, "second");
    EXPECT_EQ(SystemString::ReadStr(kId), "second") << "seen inside the transaction";
    db().rollback();
    EXPECT_EQ(stored(), std::vector<std::string>{"first"});
    EXPECT_FALSE(db().inTransaction());
}

// The PostgreSQL dialect sets the row with its own statement. The server is
// named by PLEXA_PG_*; without PLEXA_PG_HOST the test is skipped when no
// server answers on the defaults.
TEST(SystemStringPostgres, WriteSetsTheRowInOneStatement) {
    // A variable that is set but empty counts as not set and gives the fallback.
    auto env = [](const char* name, const char* fallback) {
        const char* value = std::getenv(name);
        return std::string(value && *value ? value : fallback);
    };
    // The manager stays local until the table exists, so a skipped run never replaces the
    // process-wide one.
    auto manager = std::make_unique<TSimpleManager>(dtPostgre);
    TSimpleDatabase& pg = manager->database();
    pg.setHost(env("PLEXA_PG_HOST", "127.0.0.1"));
    pg.setPort(std::atoi(env("PLEXA_PG_PORT", "5432").c_str()));
    pg.setDatabase(env("PLEXA_PG_DATABASE", "plexa_test"));
    pg.setUserName(env("PLEXA_PG_USER", "plexa"));
    pg.setPassword(env("PLEXA_PG_PASSWORD", "plexa"));
    // The process id keeps test runs at the same time on one server out of each other's schema.
    const std::string schema = "plexa_sysstr_" + std::to_string(::getpid());
    pg.setSchema(schema);
    if (!pg.connect()) {
        if (std::getenv("PLEXA_PG_HOST")) FAIL() << "cannot connect to the PostgreSQL server: " << pg.lastError();
        GTEST_SKIP() << "no PostgreSQL server: " << pg.lastError();
    }
    auto run = [&](const std::string& sql) { TSimpleQuery(&pg).run(sql, false); };
    // Process ids are used again, so a schema of the same name may be left from an earlier run.
    run("drop schema if exists " + schema + " cascade");
    run("create schema " + schema);
    // With the primary key a second row for the id is impossible, so the second WriteStr has to
    // change the first row.
    run("create table " + schema + ".system_strings (sys_id smallint primary key, sys_str varchar(500))");
    // SystemString works on the process-wide manager. The local pointer is empty after this move,
    // so what follows goes through DataManager().
    SetDataManager(std::move(manager));
    SystemString::WriteStr(kId, "first");
    SystemString::WriteStr(kId, "second");
    TSimpleQuery q(&DataManager().database());
    TDataSet& rows = *q.run("select sys_str from system_strings where sys_id = " + std::to_string(kId), true);
    ASSERT_EQ(rows.recordCount(), 1u);
    EXPECT_EQ(rows.field(0).asString(), "second");
    EXPECT_EQ(SystemString::ReadStr(kId), "second");
    // The schema has to go before the manager is released, since the statement needs its
    // connection.
    TSimpleQuery(&DataManager().database()).run("drop schema " + schema + " cascade", false);
    SetDataManager(nullptr);
}

}  // namespace
