/*
 * Checks the date functions, which hold a moment as a double: whole days from 30.12.1899 plus the
 * time as a fraction of a day. Encoding and decoding are tested against known day counts and
 * against each other, then the fixed text forms, the limits of the range and the parsing of typed
 * dates. The later tests take encodeDate as their measure, so when its own tests fail too, look at
 * those first.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "data/DateUtils.h"
#include "platform/Exceptions.h"
#include "support/ErrorOf.h"

using namespace plexa::dates;

TEST(DateUtilsEncode, KnownDayCounts) {
    struct Case { int y, m, d; double days; };
    // Day 0 is 30.12.1899. The counts 60 and 61 for 28.02.1900 and 01.03.1900 show that 1900 has
    // no 29 February.
    const Case cases[] = {
        {1899, 12, 30, 0},    {1899, 12, 31, 1},  {1900, 1, 1, 2},    {1900, 2, 28, 60},
        {1900, 3, 1, 61},     {1899, 12, 29, -1}, {2000, 1, 1, 36526}, {2000, 2, 29, 36585},
        {2024, 3, 15, 45366}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeDate(c.y, c.m, c.d), c.days) << c.d << "." << c.m << "." << c.y;
        const DateParts p = decode(c.days);
        EXPECT_EQ(p.year, c.y);
        EXPECT_EQ(p.month, c.m);
        EXPECT_EQ(p.day, c.d);
    }
}

TEST(DateUtilsEncode, LeapDays) {
    struct Case { int year; bool leap; };
    // A century year is a leap year only when 400 divides it: 2000 and 2400 are, 1900 and 2100 are
    // not.
    const Case cases[] = {{1900, false}, {2000, true}, {2023, false}, {2024, true}, {2100, false}, {2400, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(isLeapYear(c.year), c.leap) << c.year;
        EXPECT_EQ(tryEncodeDate(c.year, 2, 29).has_value(), c.leap) << c.year;
        EXPECT_EQ(daysInMonth(c.year, 2), c.leap ? 29 : 28) << c.year;
    }
    // 29 February lies between the two dates in 2024, which makes the difference 2 where 2023
    // gives 1.
    EXPECT_EQ(encodeDate(2024, 3, 1) - encodeDate(2024, 2, 28), 2);
    EXPECT_EQ(encodeDate(2023, 3, 1) - encodeDate(2023, 2, 28), 1);
}

TEST(DateUtilsEncode, InvalidDatesAreRefused) {
    struct Case { int y, m, d; };
    const Case cases[] = {{2024, 1, 32}, {2024, 4, 31}, {2024, 13, 1}, {2024, 0, 1},
                          {2024, 1, 0},  {0, 1, 1},     {10000, 1, 1}, {2023, 2, 29}};
    // The same bad date gives an empty result from tryEncodeDate and an exception from encodeDate.
    // Years run from 1 to 9999, so 0 and 10000 are both refused.
    for (const auto& c : cases) {
        EXPECT_FALSE(tryEncodeDate(c.y, c.m, c.d)) << c.d << "." << c.m << "." << c.y;
        EXPECT_THROW(encodeDate(c.y, c.m, c.d), plexa::Exception);
    }
}

TEST(DateUtilsDecode, RoundTripOfDaysAcrossCenturies) {
    // Starts at 01.01.0001 and tries about 3,660 days spread up to the year 9999, instead of all
    // 3.6 million.
    for (int days = -693593; days <= 2958465; days += 997) {
        const DateParts p = decode(days);
        EXPECT_EQ(encodeDate(p.year, p.month, p.day), days) << days;
    }
}

TEST(DateUtilsDecode, RoundTripOfDateAndTime) {
    // A millisecond is 1/86400000 of a day, which a double cannot hold exactly, so decode must
    // round to the nearest one to give back the same parts. The rows include the last and the
    // first millisecond of a day and two moments before day 0.
    const DateParts parts[] = {
        {2024, 3, 15, 10, 20, 30, 0}, {2024, 12, 31, 23, 59, 59, 999}, {1900, 1, 1, 0, 0, 0, 1},
        {1899, 12, 29, 6, 0, 0, 0},   {1850, 7, 4, 18, 45, 5, 500},
    };
    for (const auto& in : parts) {
        const DateParts out = decode(encodeDateTime(in));
        EXPECT_EQ(out.year, in.year);
        EXPECT_EQ(out.month, in.month);
        EXPECT_EQ(out.day, in.day);
        EXPECT_EQ(out.hour, in.hour);
        EXPECT_EQ(out.minute, in.minute);
        EXPECT_EQ(out.second, in.second);
        EXPECT_EQ(out.millisecond, in.millisecond);
    }
}

TEST(DateUtilsDecode, DaysBeforeTheEpochCountTheTimeForward) {
    // -1.25 is 29.12.1899 06:00: the whole part is the day, the fraction the time.
    EXPECT_DOUBLE_EQ(encodeDateTime({1899, 12, 29, 6, 0, 0, 0}), -1.25);
    EXPECT_EQ(formatDateTime(-1.25), "29.12.1899 06:00");
    // The fraction is cut towards zero; rounding down would give -2, the day before.
    EXPECT_EQ(dateOf(-1.25), -1);
    EXPECT_EQ(dateOf(45366.75), 45366);
}

TEST(DateUtilsDecode, FractionNearMidnight) {
    // Less than half a millisecond before midnight is midnight of the next day.
    EXPECT_EQ(formatDateTimeSeconds(45366 + 0.999999999), "16.03.2024 00:00:00");
    // The date alone has to move on as well, or date and time would disagree by a day. The value
    // lies about 0.09 ms before midnight.
    EXPECT_EQ(formatDate(45366 + 0.999999999), "16.03.2024");
    // 23:59:59.999 is still the same day.
    const double lastMs = 45366 + 86399999.0 / 86400000.0;
    EXPECT_EQ(formatDateTimeSeconds(lastMs), "15.03.2024 23:59:59");
    EXPECT_EQ(decode(lastMs).millisecond, 999);
    EXPECT_EQ(formatDateTime(45366.5), "15.03.2024 12:00");
}

TEST(DateUtilsFormat, FixedShapes) {
    // Holds one value and its three expected texts. Days, months and hours are padded to two
    // digits, so 9:07:03 on 5 March reads "05.03.2024 09:07:03".
    struct Case { double value; const char* date; const char* dateTime; const char* seconds; };
    const Case cases[] = {
        {0, "30.12.1899", "30.12.1899 00:00", "30.12.1899 00:00:00"},
        {2, "01.01.1900", "01.01.1900 00:00", "01.01.1900 00:00:00"},
        {encodeDateTime({2024, 3, 5, 9, 7, 3, 0}), "05.03.2024", "05.03.2024 09:07", "05.03.2024 09:07:03"},
        {encodeDateTime({2024, 2, 29, 23, 59, 0, 0}), "29.02.2024", "29.02.2024 23:59", "29.02.2024 23:59:00"},
        // The seconds are cut, not rounded into the minute.
        {encodeDateTime({2024, 3, 5, 7, 9, 59, 0}), "05.03.2024", "05.03.2024 07:09", "05.03.2024 07:09:59"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDate(c.value), c.date);
        EXPECT_EQ(formatDateTime(c.value), c.dateTime);
        EXPECT_EQ(formatDateTimeSeconds(c.value), c.seconds);
    }
}

TEST(DateUtilsClock, SystemNowIsAPlausibleMoment) {
    const double now = systemNow();
    // The bounds are wide but catch a wrong unit or starting day: a count of Unix seconds, above a
    // thousand million, would lie far past the upper one.
    EXPECT_GT(now, encodeDate(2020, 1, 1));
    EXPECT_LT(now, encodeDate(2200, 1, 1));
}

TEST(DateUtilsDecode, OnlyStorableMomentsAreConverted) {
    const double nan = std::nan(""), inf = INFINITY;
    struct Case {
        double value;
        bool storable;
    };
    // The range ends with the last moment of 31.12.9999, day 2958465, and starts with 01.01.0001,
    // day -693593. The value -693593.9999 still belongs to that first day, as its fraction counts
    // forward. 2958465.99999999999 is refused because the nearest double is 2958466 itself.
    const Case cases[] = {
        {nan, false},         {inf, false},          {-inf, false},         {1e300, false},
        {-1e300, false},      {2958466, false},      {-693594, false},      {2958465.99999999999, false},
        {2958465.9999, true}, {-693593.9999, true},  {-693593, true},       {0, true},
        {45366.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(isStorableDate(c.value), c.storable);
        if (c.storable) {
            EXPECT_NO_THROW(decode(c.value));
            EXPECT_NO_THROW(checkStorableDate(c.value));
        } else {
            EXPECT_THROW(decode(c.value), plexa::Exception);
            EXPECT_THROW(formatDate(c.value), plexa::Exception);
        }
    }
    // A value that is not a number has a message of its own.
    EXPECT_EQ(plexa::test::ErrorOf<plexa::Exception>([&] { decode(nan); }),
              "Invalid date: the day count is not a finite number.");
}

TEST(ParseDate, Formats) {
    struct Case { std::string text; std::optional<std::array<int, 3>> ymd; };
    // The separator decides the order: "/" puts the month first, "." the day. The year needs four
    // digits, and whatever follows the first blank is ignored, so a leading blank leaves nothing
    // to read.
    const Case cases[] = {
        {"3/15/2024", std::array{2024, 3, 15}},       // month first with "/"
        {"03/05/2024", std::array{2024, 3, 5}},
        {"15.03.2024 10:20", std::array{2024, 3, 15}},// time after the blank ignored
        {"15.03.2024", std::array{2024, 3, 15}},
        {"5.3.2024", std::array{2024, 3, 5}},
        {"29.02.2024", std::array{2024, 2, 29}},
        {"3/15/2024 10:20 PM", std::array{2024, 3, 15}},
        {"32.01.2024", std::nullopt},
        {"29.02.2023", std::nullopt},
        {"15/3/2024", std::nullopt},                  // month 15
        {"15.13.2024", std::nullopt},
        {"0.1.2024", std::nullopt},
        {"15.03.24", std::nullopt},
        {"15.03.2024x", std::nullopt},
        {"15.03", std::nullopt},
        {"15.03.2024.", std::nullopt},
        {"1.2.3.2024", std::nullopt},
        {"-1.03.2024", std::nullopt},
        {"115.03.2024", std::nullopt},
        {" 15.03.2024", std::nullopt},                // nothing before the first blank
        {"", std::nullopt},
        {"15-03-2024", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = parseDate(c.text);
        // Stops the test on a mismatch, so that an empty result is not dereferenced below.
        ASSERT_EQ(parsed.has_value(), c.ymd.has_value()) << c.text;
        if (c.ymd) {
            EXPECT_EQ(*parsed, encodeDate((*c.ymd)[0], (*c.ymd)[1], (*c.ymd)[2])) << c.text;
        }
    }
}

TEST(ParseDate, FailureLeavesTheOutputAndLaterParsingAlone) {
    // A value that no parsed text here gives, so a write by the failed call would show.
    TDateTime date = 123.5;
    EXPECT_FALSE(parseDate("32.01.2024", date));
    EXPECT_EQ(date, 123.5);
    EXPECT_TRUE(parseDate("15.03.2024 23:59", date));
    EXPECT_EQ(date, encodeDate(2024, 3, 15));   // no time part
    // A month-first text does not change how the next text is read.
    EXPECT_TRUE(parseDate("3/4/2024", date));
    EXPECT_EQ(formatDate(date), "04.03.2024");
    EXPECT_TRUE(parseDate("3.4.2024", date));
    EXPECT_EQ(formatDate(date), "03.04.2024");
}
