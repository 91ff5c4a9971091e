// The VAT groups and the legal interest rates loaded from a real database.
#include <gtest/gtest.h>
#include "platform/ModuleState.h"

#include <optional>
#include <string>
#include <vector>

#include "data/ConnectionFactory.h"
#include "interest/Lixvpersent.h"
#include "platform/Cp1251.h"
#include "reference/uDDSValues.h"
#include "support/ErrorOf.h"
#include "support/TestDatabase.h"
#include "support/TestDates.h"

namespace {

using namespace plexa;
using dates::TDateTime;

using plexa::test::D;

// One schema database for the whole suite; each test opens it as the
// library connection and starts from empty rate tables.
class DDSAndLihPercentLoading : public ::testing::Test {
protected:
    // path_ is assigned here once, before the first test, and each SetUp opens the same database
    // again. Rows therefore outlive a test until the next SetUp deletes them.
    static void SetUpTestSuite() { path_ = test::CreateSchemaDatabase("reference-loading", false); }
    // The connection has to be open before the deletes, because exec runs on whatever
    // DataManager() holds at that moment.
    void SetUp() override {
        data::OpenLibraryConnection("", 3050, path_, "", "SYSDBA");
        exec("delete from system_strings");
        exec("delete from LIXVPERCENT");
    }
    // The loaded rates live in module state, not in the fixture. Without the reset they would
    // carry over into the next test.
    void TearDown() override {
        plexa::ModuleState::Instance().Reset();
        data::SetDataManager(nullptr);
    }

    static void exec(const std::string& sql) { test::ExecuteDirect(data::DataManager().database(), sql); }
    // Keeps null and empty apart: std::nullopt is written as SQL null, while "" is written as the
    // empty literal ''. The cases below need both.
    static void storeRate(int id, std::optional<std::string> text) {
        exec("insert into system_strings (sys_id, sys_str) values (" + std::to_string(id) + ", " +
             (text ? "'" + *text + "'" : std::string("null")) + ")");
    }
    // Sorted by LP_ID so that the comparison does not depend on the order in which the server
    // returns the rows.
    static std::vector<int> remainingRateIds() {
        data::TSimpleQuery q(&data::DataManager().database());
        std::vector<int> ids;
        data::TDataSet& rows = *q.run("select LP_ID from LIXVPERCENT order by LP_ID", true);
        for (; !rows.eof(); rows.next()) ids.push_back(rows.field(0).asInteger());
        return ids;
    }

    static std::string path_;
};
std::string DDSAndLihPercentLoading::path_;

// expected lists the six groups 1200 to 1205 in order, so a rate's position is its id minus 1200:
// the text "9,5" stored under 1202 is expected as 9.5 in the third place.
struct DDSCase {
    const char* name;
    std::vector<std::pair<int, std::optional<std::string>>> rows;
    reference::TDDSRates expected;
};

TEST_F(DDSAndLihPercentLoading, InitDDSReadsEachGroupsRate) {
    // Three outcomes are kept apart: a group without a row stays 0, a row whose text is not a
    // number gives 20, and group 1200 is 0 whatever its row holds.
    const DDSCase cases[] = {
        {"the sample groups", {{1200, "0"}, {1201, "20"}, {1202, "9"}, {1203, "0"}}, {0, 20, 9, 0, 0, 0}},
        {"a decimal comma", {{1202, "9,5"}}, {0, 0, 9.5, 0, 0, 0}},
        {"a decimal point", {{1205, "7.25"}}, {0, 0, 0, 0, 0, 7.25}},
        {"not a number gives 20", {{1203, "twenty"}}, {0, 0, 0, 20, 0, 0}},
        {"the empty text gives 20", {{1201, ""}}, {0, 20, 0, 0, 0, 0}},
        {"a null text gives 20", {{1204, std::nullopt}}, {0, 0, 0, 0, 20, 0}},
        {"group 0 never bears VAT", {{1200, "20"}}, {0, 0, 0, 0, 0, 0}},
        {"group 0 unreadable is still 0", {{1200, "x"}}, {0, 0, 0, 0, 0, 0}},
        {"no rows at all", {}, {0, 0, 0, 0, 0, 0}},
        {"rows next to the range are not read", {{1199, "5"}, {1206, "5"}}, {0, 0, 0, 0, 0, 0}},
    };
    for (const DDSCase& c : cases) {
        exec("delete from system_strings");
        // InitDDS leaves the rate of a group without a row untouched, so deleting the rows is not
        // enough. Without this line the 20 of the first case would still stand for 1201 in the
        // second, which expects 0.
        plexa::ModuleSlot<reference::TDDSRates>() = {};
        for (const auto& [id, text] : c.rows) storeRate(id, text);
        reference::InitDDS();
        EXPECT_EQ(reference::DDSRates(), c.expected) << c.name;
    }
}

TEST_F(DDSAndLihPercentLoading, InitDDSKeepsTheRateOfAGroupWhoseRowIsGone) {
    storeRate(1201, "20");
    reference::InitDDS();
    // The second load finds a row for 1202 only, so the 20 checked below can come only from the
    // first load.
    exec("delete from system_strings");
    storeRate(1202, "9");
    reference::InitDDS();
    EXPECT_EQ(reference::DDSRate(1201), 20) << "not cleared before loading";
    EXPECT_EQ(reference::DDSRate(1202), 9);
}

TEST_F(DDSAndLihPercentLoading, FillLihPercentKeepsTheNewestRowOfEachStartDay) {
    // Rows 1, 7 and 3 share the start day 1 January. Row 7 has both the highest id and the latest
    // LP_DATA of them, so this data does not show which of the two decides.
    exec("insert into LIXVPERCENT (LP_ID, LP_DTSTART, LP_VALUE, LP_DATA) values (1, '01.01.2024', 3.50, '15.12.2023 10:30')");
    exec("insert into LIXVPERCENT (LP_ID, LP_DTSTART, LP_VALUE, LP_DATA) values (7, '01.01.2024', 3.80, '20.12.2023')");
    exec("insert into LIXVPERCENT (LP_ID, LP_DTSTART, LP_VALUE, LP_DATA) values (3, '01.01.2024', 3.60, null)");
    exec("insert into LIXVPERCENT (LP_ID, LP_DTSTART, LP_VALUE, LP_DATA) values (4, '01.07.2024', 3.70, null)");
    // The April row has a lower id than the July row and is inserted after it, so neither ids nor
    // insertion order give the order by start day expected below.
    exec("insert into LIXVPERCENT (LP_ID, LP_DTSTART, LP_VALUE, LP_DATA) values (2, '01.04.2024', 3.79, '15.03.2024 08:00')");

    FillLihPercent();

    EXPECT_EQ(remainingRateIds(), (std::vector<int>{2, 4, 7})) << "duplicates deleted from the table";
    const TLihPercentArr& rates = LihPercentArr();
    ASSERT_EQ(rates.Count(), 3);
    EXPECT_EQ(rates[0].Value, 3.80);
    EXPECT_EQ(rates[0].Start, D(1, 1, 2024));
    // A period ends on the day before the next one starts: 1 April gives 31 March.
    EXPECT_EQ(rates[0].End, D(31, 3, 2024));
    EXPECT_EQ(rates[0].Data, D(20, 12, 2023));
    EXPECT_EQ(rates[1].Data, D(15, 3, 2024)) << "the time of day is dropped";
    EXPECT_EQ(rates[2].Data, 0) << "a null date reads as 0";
    // The last row has no successor to end it; its End is the day after its own Start, 1 July.
    EXPECT_EQ(rates[2].End, D(2, 7, 2024));
    std::string text;
    // The sum fits 10 points on top of each period's rate, both end days counted and a year of 360
    // days: 1000 at 13.80% for the 45 days to 31 March is 17.25, and at 13.79% for the 40 days
    // from 1 April 15.32, together 32.57.
    EXPECT_EQ(CalcLihva(1, text, 1000, D(16, 2, 2024), D(10, 5, 2024), 10, 0, 0), 32.57);
}

TEST_F(DDSAndLihPercentLoading, AnEmptyRateTableLoadsAndOnlyThePeriodModesRefuseIt) {
    // Puts one rate in memory without the database, so that the empty array below proves that the
    // load replaced it.
    FillLihPercentFromRows({{D(1, 1, 2024), 3.8, 0}});
    EXPECT_NO_THROW(FillLihPercent());
    EXPECT_TRUE(LihPercentArr().Empty()) << "what was loaded before is gone";
    std::string text;
    EXPECT_THROW(CalcLihva(1, text, 1000, D(1, 3, 2024), D(30, 3, 2024), 10, 0, 0), ELihPercentException);
    // Mode 2 needs no loaded rate: 500 at 12% for 30 days of a 360-day year is 5.00.
    EXPECT_EQ(CalcLihva(2, text, 500, D(1, 3, 2024), D(30, 3, 2024), 12, 0, 0), 5.00);
}

// Stands outside the fixture because it needs a database without LIXVPERCENT, so it opens the
// connection and cleans up by itself.
TEST(LihPercentLoadingFailure, ClearDuplicateLPReportsTheDatabasesMessage) {
    const std::string path = test::CreateEmptyDatabase("no-rate-table");
    data::OpenLibraryConnection("", 3050, path, "", "SYSDBA");
    FillLihPercentFromRows({{D(1, 1, 2024), 3.8, 0}});
    const std::string prefix{"ClearDuplicateLP: Проблем при изчитане на лихвен процент. -> "_w};
    test::ExpectRaised<ELihPercentException>([] { FillLihPercent(); }, [&](const ELihPercentException& e) {
        EXPECT_EQ(std::string(e.className()), "ELihPercentException");
        // Only the prefix is compared exactly, since the rest is the database's own wording; that
        // part just has to name the table.
        EXPECT_EQ(e.message().substr(0, prefix.size()), prefix);
        EXPECT_NE(e.message().find("LIXVPERCENT"), std::string::npos) << e.message();
    });
    EXPECT_FALSE(data::DataManager().database().inTransaction()) << "rolled back";
    EXPECT_EQ(LihPercentArr().Count(), 1) << "a failed load leaves the table as it was";
    plexa::ModuleState::Instance().Reset();
    data::SetDataManager(nullptr);
}

}  // namespace
