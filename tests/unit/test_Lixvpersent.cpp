/*
 * Checks the interest calculation: how rate rows become a table of periods, and which amount and
 * breakdown text CalcLihva derives from it. FillLihPercentFromRows loads a table shared by the
 * whole process, CalcLihva reads it, and ModuleState's Reset empties it again. Tests that depend
 * on the table therefore use a fixture that fills it before and resets it after. Amounts are
 * rounded to cents per printed line and then added up, so the texts and the totals have to agree
 * to the cent.
 */
#include <gtest/gtest.h>
#include "platform/ModuleState.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "data/DateUtils.h"
#include "data/RoundCents.h"
#include "interest/Lixvpersent.h"
#include "platform/Cp1251.h"
#include "support/ErrorOf.h"
#include "support/TestDates.h"

namespace {

using plexa::CalcLihva;
using plexa::RoundCents;
using plexa::TLihPercentRow;
using plexa::dates::TDateTime;

// --- The rate table

using plexa::test::D;

// Three periods: 01.01.2024 3.80, 01.04.2024 3.79, 01.07.2024 3.70.
std::vector<TLihPercentRow> SampleRows() {
    return {{D(1, 1, 2024), 3.80, D(15, 12, 2023)},
            {D(1, 4, 2024), 3.79, D(15, 3, 2024)},
            {D(1, 7, 2024), 3.70, D(15, 6, 2024)}};
}

class LihPercentTable : public ::testing::Test {
protected:
    // CalcLihva receives no table as an argument, so the shared one has to be filled before the
    // test body runs.
    void SetUp() override { plexa::FillLihPercentFromRows(SampleRows()); }
    // Without the reset the sample rates would stay loaded for the tests that run next in this
    // process.
    void TearDown() override { plexa::ModuleState::Instance().Reset(); }
};

// A period ends on the day before the next one starts, so 01.04.2024 closes the first on
// 31.03.2024. The last row has no successor and ends one day after its own start, 02.07.2024.
TEST_F(LihPercentTable, PeriodsCoverTheDaysWithoutGapAndTheLastEndsADayAfterItsStart) {
    const plexa::TLihPercentArr& rates = plexa::LihPercentArr();
    ASSERT_EQ(rates.Count(), 3);
    const double starts[] = {D(1, 1, 2024), D(1, 4, 2024), D(1, 7, 2024)};
    const double ends[] = {D(31, 3, 2024), D(30, 6, 2024), D(2, 7, 2024)};
    const double values[] = {3.80, 3.79, 3.70};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rates[i].Start, starts[i]);
        EXPECT_EQ(rates[i].End, ends[i]);
        EXPECT_EQ(rates[i].Value, values[i]);
        // The yearly percentage is divided by 100 and by a year of 360 days, hence 36000. At 3.80,
        // a sum of 1000 earns about 0.1056 per day.
        EXPECT_DOUBLE_EQ(rates[i].DailyRate, values[i] / 36000);
    }
    EXPECT_EQ(rates[0].Data, D(15, 12, 2023));
    // Both ends of a period belong to it, and -1 stands for a day outside the table. 03.07.2024 is
    // already outside, although CalcLihva goes on using the last rate for such days.
    EXPECT_EQ(rates.IndexOf(D(31, 12, 2023)), -1);
    EXPECT_EQ(rates.IndexOf(D(31, 3, 2024)), 0);
    EXPECT_EQ(rates.IndexOf(D(1, 4, 2024)), 1);
    EXPECT_EQ(rates.IndexOf(D(2, 7, 2024)), 2);
    EXPECT_EQ(rates.IndexOf(D(3, 7, 2024)), -1);
}

TEST(LihPercentLoad, OrdersRowsDropsTimesAndKeepsOneRowPerStartDay) {
    // The rows arrive unsorted and with times of day. Whole days are needed before rows can be
    // compared: the two entries for 01.07.2024 differ only in their fraction and collapse into
    // one.
    const std::vector<TLihPercentRow> rows = {
        {D(1, 7, 2024) + 0.5, 3.70, D(1, 6, 2024) + 0.25},
        {D(1, 1, 2024), 3.80, 0},
        {D(1, 7, 2024) + 0.75, 3.71, 0},  // same day, later in the query's order: kept
        {D(1, 4, 2024), 3.79, 0},
    };
    // FromRows returns a table of its own and leaves the shared one alone, so this test needs
    // neither the fixture nor a reset.
    const plexa::TLihPercentArr rates = plexa::TLihPercentArr::FromRows(rows);
    ASSERT_EQ(rates.Count(), 3);
    EXPECT_EQ(rates[0].Start, D(1, 1, 2024));
    EXPECT_EQ(rates[1].End, D(30, 6, 2024));
    EXPECT_EQ(rates[2].Start, D(1, 7, 2024));
    // 3.71 replaces 3.70 from the earlier row of the same day. Had both stayed, the first of them
    // would have ended before it started.
    EXPECT_EQ(rates[2].Value, 3.71);
    EXPECT_EQ(rates[2].End, D(2, 7, 2024));
}

TEST(LihPercentLoad, ResetEmptiesTheProcessTable) {
    plexa::FillLihPercentFromRows(SampleRows());
    plexa::ModuleState::Instance().Reset();
    EXPECT_TRUE(plexa::LihPercentArr().Empty());
}

// --- CalcLihva: the worked examples and the edge cases, one table

struct LihvaCase {
    // Goes into the trace of a failure, since all cases run inside one test.
    const char* name;
    // Selects the calculation. 1 adds up the rate periods, 2 applies a fixed yearly rate and 3 a
    // capped daily rate; 4 and 5 put a daily part in front of the periods. 0 yields nothing, and 9
    // stands for a value without a meaning of its own.
    std::uint8_t mode;
    double sum;
    // Both days count: 16.02.2024 to 31.03.2024 is 45 days, and equal dates make one day.
    TDateTime from, to;
    // The meaning depends on the mode. rate is the yearly add-on in modes 1 and 5, the whole
    // yearly rate in 2, the daily rate in 3, and both daily rate and add-on in 4. rate2 is the
    // daily rate of mode 5. multiplier scales the amounts in mode 1, where 0 leaves them as they
    // are, but in modes 3 and 4 it is the cap as a percentage of the sum.
    double rate, rate2, multiplier;
    double expected;
    // A view owns no characters, so whatever it refers to must live as long as the table of cases.
    std::string_view text;
};

// A period line is sum * days * (period rate + add-on) / 36000, rounded before the multiplier is
// applied. For 15 days at 3.79 + 10 on 1000 that is 5.7458, rounded to 5.75 and doubled to 11.50;
// doubling first would give 11.49. Days before the table use the first rate, and days after it the
// last. When the range ends inside the table, the printed total leaves the multiplier out, as in
// 6.51 against a result of 13.02; when it ends later, the total includes it.
const LihvaCase kLihvaCases[] = {
    {"mode 1, both ends inside", 1, 1000, D(16, 2, 2024), D(10, 5, 2024), 10, 0, 0, 32.57,
     "От 16.02.2024 до 31.03.2024 ЛП 3.80%  и нак. лихва 10.00%  върху 1000.00 за 45 дена = 17.25\n"
     "От 01.04.2024 до 10.05.2024 ЛП 3.79%  и нак. лихва 10.00%  върху 1000.00 за 40 дена = 15.32\n"
     "        Общо за периода от 16.02.2024 до 10.05.2024 32.57\n"_w},
    {"mode 1, multiplier 2: total line before multiplying", 1, 1000, D(16, 2, 2024), D(10, 5, 2024), 10, 0, 2,
     65.14,
     "От 16.02.2024 до 31.03.2024 ЛП 3.80%  и нак. лихва 10.00%  и множител 2.00 върху 1000.00 за 45 дена = 34.50\n"
     "От 01.04.2024 до 10.05.2024 ЛП 3.79%  и нак. лихва 10.00%  и множител 2.00 върху 1000.00 за 40 дена = 30.64\n"
     "        Общо за периода от 16.02.2024 до 10.05.2024 32.57\n"_w},
    {"mode 1, AFrom before the table", 1, 1000, D(20, 12, 2023), D(10, 1, 2024), 10, 0, 0, 8.43,
     "От 20.12.2023 до 31.12.2023 ЛП 3.80%  и нак. лихва 10.00%  върху 1000.00 за 12 дена = 4.60\n"
     "От 01.01.2024 до 10.01.2024 ЛП 3.80%  и нак. лихва 10.00%  върху 1000.00 за 10 дена = 3.83\n"
     "        Общо за периода от 20.12.2023 до 10.01.2024 8.43\n"_w},
    {"mode 1, ATo after the table", 1, 1000, D(16, 6, 2024), D(4, 8, 2024), 10, 0, 0, 19.07,
     "От 16.06.2024 до 30.06.2024 ЛП 3.79%  и нак. лихва 10.00%  върху 1000.00 за 15 дена = 5.75\n"
     "От 01.07.2024 до 04.08.2024 ЛП 3.70%  и нак. лихва 10.00%  върху 1000.00 за 35 дена = 13.32\n"
     "        Общо за периода от 16.06.2024 до 04.08.2024 19.07\n"_w},
    {"mode 1, both ends after the table: last rate", 1, 1000, D(5, 7, 2024), D(4, 8, 2024), 10, 0, 0, 11.80,
     "От 05.07.2024 до 04.08.2024 ЛП 3.70%  и нак. лихва 10.00%  върху 1000.00 за 31 дена = 11.80\n"
     "        Общо за периода от 05.07.2024 до 04.08.2024 11.80\n"_w},
    {"mode 1, range encloses the table: one total line", 1, 1000, D(20, 12, 2023), D(4, 8, 2024), 10, 0, 0,
     87.66,
     "От 20.12.2023 до 31.12.2023 ЛП 3.80%  и нак. лихва 10.00%  върху 1000.00 за 12 дена = 4.60\n"
     "От 01.01.2024 до 31.03.2024 ЛП 3.80%  и нак. лихва 10.00%  върху 1000.00 за 91 дена = 34.88\n"
     "От 01.04.2024 до 30.06.2024 ЛП 3.79%  и нак. лихва 10.00%  върху 1000.00 за 91 дена = 34.86\n"
     "От 01.07.2024 до 04.08.2024 ЛП 3.70%  и нак. лихва 10.00%  върху 1000.00 за 35 дена = 13.32\n"
     "        Общо за периода от 20.12.2023 до 04.08.2024 87.66\n"_w},
    {"mode 1, no add-on rate: no suffix", 1, 1000, D(16, 2, 2024), D(10, 5, 2024), 0, 0, 0, 8.96,
     "От 16.02.2024 до 31.03.2024 ЛП 3.80%  върху 1000.00 за 45 дена = 4.75\n"
     "От 01.04.2024 до 10.05.2024 ЛП 3.79%  върху 1000.00 за 40 дена = 4.21\n"
     "        Общо за периода от 16.02.2024 до 10.05.2024 8.96\n"_w},
    {"mode 2, fixed yearly rate", 2, 500, D(1, 3, 2024), D(30, 3, 2024), 12, 0, 0, 5.00,
     "От 01.03.2024 до 30.03.2024 (30 дена) фиксиран ЛП 12.00% върху 500.00 = 5.00\n"_w},
    {"mode 3, daily rate below the cap", 3, 200, D(1, 3, 2024), D(31, 5, 2024), 0.05, 0, 10, 9.20,
     "От 01.03.2024 до 31.05.2024 (92 дена) дневен ЛП 0.05% върху 200.00  = 9.20\r\n"_w},
    {"mode 3, daily rate capped", 3, 200, D(1, 3, 2024), D(31, 5, 2024), 0.5, 0, 10, 20.00,
     "От 01.03.2024 до 31.05.2024 (92 дена) дневен ЛП 0.50% върху 200.00  = 20.00\r\n"_w},
    {"mode 5, daily rate ARate2 plus periods", 5, 1000, D(16, 2, 2024), D(10, 5, 2024), 10, 0.02, 0, 49.57,
     "От 16.02.2024 до 10.05.2024 (85 дена) дневен ЛП 0.02% върху 1000.00  = 17.00\r\n"
     "От 16.02.2024 до 31.03.2024 ЛП 3.80%  и нак. лихва 10.00%  върху 1000.00 за 45 дена = 17.25\n"
     "От 01.04.2024 до 10.05.2024 ЛП 3.79%  и нак. лихва 10.00%  върху 1000.00 за 40 дена = 15.32\n"
     "        Общо за периода от 16.02.2024 до 10.05.2024 49.57\n"_w},
    // Beyond the worked examples.
    {"mode 4, ARate per day (capped) and as the add-on", 4, 1000, D(16, 2, 2024), D(10, 5, 2024), 0.05, 0, 1,
     19.08,
     "От 16.02.2024 до 10.05.2024 (85 дена) дневен ЛП 0.05% върху 1000.00  = 10.00\r\n"
     "От 16.02.2024 до 31.03.2024 ЛП 3.80%  и нак. лихва 0.05%  върху 1000.00 за 45 дена = 4.81\n"
     "От 01.04.2024 до 10.05.2024 ЛП 3.79%  и нак. лихва 0.05%  върху 1000.00 за 40 дена = 4.27\n"
     "        Общо за периода от 16.02.2024 до 10.05.2024 19.08\n"_w},
    {"mode 5, enclosing range: each half has its daily line", 5, 1000, D(20, 12, 2023), D(4, 8, 2024), 10, 0.02,
     0, 133.46,
     "От 20.12.2023 до 31.12.2023 (12 дена) дневен ЛП 0.02% върху 1000.00  = 2.40\r\n"
     "От 20.12.2023 до 31.12.2023 ЛП 3.80%  и нак. лихва 10.00%  върху 1000.00 за 12 дена = 4.60\n"
     "От 01.01.2024 до 04.08.2024 (217 дена) дневен ЛП 0.02% върху 1000.00  = 43.40\r\n"
     "От 01.01.2024 до 31.03.2024 ЛП 3.80%  и нак. лихва 10.00%  върху 1000.00 за 91 дена = 34.88\n"
     "От 01.04.2024 до 30.06.2024 ЛП 3.79%  и нак. лихва 10.00%  върху 1000.00 за 91 дена = 34.86\n"
     "От 01.07.2024 до 04.08.2024 ЛП 3.70%  и нак. лихва 10.00%  върху 1000.00 за 35 дена = 13.32\n"
     "        Общо за периода от 20.12.2023 до 04.08.2024 133.46\n"_w},
    {"one day: AFrom equal to ATo", 1, 1000, D(16, 2, 2024), D(16, 2, 2024), 10, 0, 0, 0.38,
     "От 16.02.2024 до 16.02.2024 ЛП 3.80%  и нак. лихва 10.00%  върху 1000.00 за 1 дена = 0.38\n"
     "        Общо за периода от 16.02.2024 до 16.02.2024 0.38\n"_w},
    {"times of day are ignored", 1, 1000, D(16, 2, 2024) + 0.9, D(10, 5, 2024) + 0.2, 0, 0, 0, 8.96,
     "От 16.02.2024 до 31.03.2024 ЛП 3.80%  върху 1000.00 за 45 дена = 4.75\n"
     "От 01.04.2024 до 10.05.2024 ЛП 3.79%  върху 1000.00 за 40 дена = 4.21\n"
     "        Общо за периода от 16.02.2024 до 10.05.2024 8.96\n"_w},
    {"range before the table: first rate", 1, 1000, D(1, 12, 2023), D(10, 12, 2023), 10, 0, 0, 3.83,
     "От 01.12.2023 до 10.12.2023 ЛП 3.80%  и нак. лихва 10.00%  върху 1000.00 за 10 дена = 3.83\n"
     "        Общо за периода от 01.12.2023 до 10.12.2023 3.83\n"_w},
    {"ATo = last start + 1 is inside: total before multiplying", 1, 1000, D(16, 6, 2024), D(2, 7, 2024), 10, 0,
     2, 13.02,
     "От 16.06.2024 до 30.06.2024 ЛП 3.79%  и нак. лихва 10.00%  и множител 2.00 върху 1000.00 за 15 дена = 11.50\n"
     "От 01.07.2024 до 02.07.2024 ЛП 3.70%  и нак. лихва 10.00%  и множител 2.00 върху 1000.00 за 2 дена = 1.52\n"
     "        Общо за периода от 16.06.2024 до 02.07.2024 6.51\n"_w},
    {"ATo a day later is after: total after multiplying", 1, 1000, D(16, 6, 2024), D(3, 7, 2024), 10, 0, 2,
     13.78,
     "От 16.06.2024 до 30.06.2024 ЛП 3.79%  и нак. лихва 10.00%  и множител 2.00 върху 1000.00 за 15 дена = 11.50\n"
     "От 01.07.2024 до 03.07.2024 ЛП 3.70%  и нак. лихва 10.00%  и множител 2.00 върху 1000.00 за 3 дена = 2.28\n"
     "        Общо за периода от 16.06.2024 до 03.07.2024 13.78\n"_w},
    {"multiplier without add-on rate", 1, 1000, D(5, 7, 2024), D(4, 8, 2024), 0, 0, 2, 6.38,
     "От 05.07.2024 до 04.08.2024 ЛП 3.70%  и множител 2.00 върху 1000.00 за 31 дена = 6.38\n"
     "        Общо за периода от 05.07.2024 до 04.08.2024 6.38\n"_w},
    {"another mode value: mode 1 without the multiplier", 9, 1000, D(16, 2, 2024), D(10, 5, 2024), 10, 0, 2,
     32.57,
     "От 16.02.2024 до 31.03.2024 ЛП 3.80%  и нак. лихва 10.00%  върху 1000.00 за 45 дена = 17.25\n"
     "От 01.04.2024 до 10.05.2024 ЛП 3.79%  и нак. лихва 10.00%  върху 1000.00 за 40 дена = 15.32\n"
     "        Общо за периода от 16.02.2024 до 10.05.2024 32.57\n"_w},
    {"mode 0: nothing", 0, 1000, D(16, 2, 2024), D(10, 5, 2024), 10, 0, 0, 0, ""},
    {"AFrom after ATo: nothing", 1, 1000, D(11, 5, 2024), D(10, 5, 2024), 10, 0, 0, 0, ""},
};

TEST_F(LihPercentTable, CalcLihvaAmountsAndBreakdownTexts) {
    for (const LihvaCase& c : kLihvaCases) {
        SCOPED_TRACE(c.name);
        // The old content must be gone afterwards, also in the cases that calculate nothing and
        // expect an empty text.
        std::string text = "stale";
        const double amount = CalcLihva(c.mode, text, c.sum, c.from, c.to, c.rate, c.rate2, c.multiplier);
        // Compared exactly: the result must be the very double that rounding to cents gives, which
        // a bare sum of rounded parts can miss by a last binary digit.
        EXPECT_EQ(amount, RoundCents(amount)) << "not a sum of cents: " << amount;
        EXPECT_DOUBLE_EQ(amount, c.expected);
        // Compared as UTF-8 first, so that a failure prints readable Cyrillic.
        EXPECT_EQ(plexa::cp1251::toUtf8(text), plexa::cp1251::toUtf8(c.text));
        EXPECT_EQ(text, c.text);  // the bytes themselves
    }
}

// --- Without any rate period

class EmptyLihPercentTable : public ::testing::Test {
protected:
    // Loading no rows is valid and leaves an empty table; the error is raised later, by a
    // calculation that needs a rate.
    void SetUp() override { plexa::FillLihPercentFromRows({}); }
    void TearDown() override { plexa::ModuleState::Instance().Reset(); }
};

TEST_F(EmptyLihPercentTable, LoadsAndRefusesOnlyWhatNeedsARatePeriod) {
    EXPECT_TRUE(plexa::LihPercentArr().Empty());
    std::string text;
    // Modes 4 and 5 fail as a whole, although their daily part could be calculated without a
    // period. 9 is refused as well, because it runs through the periods like mode 1.
    for (std::uint8_t mode : {1, 4, 5, 9}) {
        // The cast makes the trace show a number; a std::uint8_t would be printed as a character.
        SCOPED_TRACE(int(mode));
        plexa::test::ExpectRaised<plexa::ELihPercentException>(
            [&] { CalcLihva(mode, text, 1000, D(16, 2, 2024), D(10, 5, 2024), 10, 0.02, 0); },
            [](const plexa::ELihPercentException& e) {
                EXPECT_STREQ(e.className(), "ELihPercentException");
                EXPECT_EQ(e.message(), plexa::LihPercentErrorText(
                                           "CalcLihva", "Няма въведени лихвени проценти (LIXVPERCENT е празна)."_w));
            });
    }
    // These calls must succeed with the table still empty. Mode 1 with its dates reversed returns
    // 0 instead of raising, so the range is checked before the table is needed. Modes 2 and 3 take
    // their rate from the arguments alone.
    EXPECT_EQ(CalcLihva(0, text, 1000, D(16, 2, 2024), D(10, 5, 2024), 10, 0, 0), 0);
    EXPECT_EQ(CalcLihva(1, text, 1000, D(11, 5, 2024), D(10, 5, 2024), 10, 0, 0), 0);
    EXPECT_EQ(CalcLihva(2, text, 500, D(1, 3, 2024), D(30, 3, 2024), 12, 0, 0), 5.00);
    EXPECT_EQ(CalcLihva(3, text, 200, D(1, 3, 2024), D(31, 5, 2024), 0.05, 0, 10), 9.20);
}

// The text is built from the step, a fixed sentence and the cause after an arrow. The cause is
// appended unchanged, so the original error stays readable.
TEST(LihPercentError, MessageCarriesTheStepAndTheCause) {
    EXPECT_EQ(plexa::LihPercentErrorText("ClearDuplicateLP", "lock conflict"),
              std::string("ClearDuplicateLP: Проблем при изчитане на лихвен процент. -> lock conflict"_w));
}

TEST(CalcDailyLihva, ReturnsTheUnroundedAmountAndCapsOnlyWithAPositiveCap) {
    std::string text;
    // 100 at 0.0125 percent for one day is 0.0125, and the result keeps all its digits. Only the
    // text is cut to two decimals, for the rate as well as the amount. The cap of 0 means no limit
    // here, not a limit of nothing.
    EXPECT_DOUBLE_EQ(plexa::CalcDailyLihva(text, 100, D(1, 3, 2024), D(1, 3, 2024), 0.0125, 0), 0.0125);
    EXPECT_EQ(text, "От 01.03.2024 до 01.03.2024 (1 дена) дневен ЛП 0.01% върху 100.00  = 0.01\r\n"_w);
    // Ten days at 1 percent of 1000 make 100. A cap of 5 percent lowers that to 50, while -5 is
    // ignored like 0.
    EXPECT_DOUBLE_EQ(plexa::CalcDailyLihva(text, 1000, D(1, 3, 2024), D(10, 3, 2024), 1, 5), 50);
    EXPECT_DOUBLE_EQ(plexa::CalcDailyLihva(text, 1000, D(1, 3, 2024), D(10, 3, 2024), 1, -5), 100);
}

}  // namespace
