/*
 * Converts between calendar dates, texts and day counts from 30.12.1899 whose fraction is the time
 * of day. Encoding checks the date and goes through days from 1.1.1970; decoding checks the range,
 * rounds to whole milliseconds and goes back the same way. Formatting builds on decode, parsing on
 * tryEncodeDate. The workstation clock is the system clock plus a shift kept in the module's
 * state.
 */
#include "data/DateUtils.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/Exceptions.h"
#include "platform/LocalTime.h"
#include "platform/ModuleState.h"

namespace plexa::dates {
namespace {

// Days from 1.1.1970 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from 1 March here, so January and February belong to the year before and a
    // leap day is the last day of its year.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 gives the days before a month: January is month
    // 10 and gives 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A cycle of 400 years has 146097 days, and 719468 days lie between 1 March of year 0 and
    // 1.1.1970. For 1.1.1970 itself era is 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last term matters only on the final day
    // of a cycle, 146096, where it keeps the year at 399 instead of 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// A whole field of minDigits to maxDigits decimal digits.
std::optional<int> readNumber(std::string_view field, std::size_t minDigits, std::size_t maxDigits) {
    if (field.size() < minDigits || field.size() > maxDigits) return std::nullopt;
    int value = 0;
    for (char c : field) {
        // Signs and blanks are refused too. The length limit keeps the sum within int, as callers
        // ask for at most four digits.
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Three fields separated by '.', nothing before or after.
bool splitDateFields(std::string_view text, std::string_view (&fields)[3]) {
    std::size_t start = 0;
    for (int i = 0; i < 2; ++i) {
        const std::size_t dot = text.find('.', start);
        if (dot == std::string_view::npos) return false;
        fields[i] = text.substr(start, dot - start);
        start = dot + 1;
    }
    fields[2] = text.substr(start);
    return fields[2].find('.') == std::string_view::npos;
}

constexpr int64_t kOleEpochFromUnix = -25569;  // 30.12.1899 in days from 1.1.1970
constexpr int64_t kMsPerDay = 86400000;

}  // namespace

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

std::optional<TDateTime> tryEncodeDate(int year, int month, int day) {
    if (!isValidDate(year, month, day)) return std::nullopt;
    // Subtracting the negative epoch moves day zero to 30.12.1899: 1.1.1970 becomes 0 + 25569.
    return static_cast<TDateTime>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                                  kOleEpochFromUnix);
}

TDateTime encodeDate(int year, int month, int day) {
    if (auto value = tryEncodeDate(year, month, day)) return *value;
    char text[96];
    std::snprintf(text, sizeof text, "Invalid date: year %d, month %d, day %d", year, month, day);
    throw Exception(text);
}

TDateTime encodeTime(int hour, int minute, int second, int millisecond) {
    // The parts are not range-checked here. 06:00 gives 21600000 ms, a quarter of a day, so 0.25.
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / kMsPerDay;
}

TDateTime encodeDateTime(const DateParts& p) {
    const TDateTime day = encodeDate(p.year, p.month, p.day);
    const TDateTime time = encodeTime(p.hour, p.minute, p.second, p.millisecond);
    // Before 30.12.1899 the day count is negative and the time still counts forward.
    return day >= 0 ? day + time : day - time;
}

namespace {

struct TDayAndMs {
    int64_t days = 0;
    int64_t ms = 0;
};

// Whole milliseconds, so that 23:59:59.9995 rolls over cleanly. Only for a
// finite value within the range of int64 days.
TDayAndMs splitToMilliseconds(TDateTime value) {
    const double whole = std::trunc(value);
    // The sign is dropped because the time counts forward on either side of day 0: -1.25 is day -1
    // and 21600000 ms, 29.12.1899 06:00.
    const double fraction = std::fabs(value - whole);
    TDayAndMs split{static_cast<int64_t>(whole), static_cast<int64_t>(std::llround(fraction * kMsPerDay))};
    if (split.ms >= kMsPerDay) {
        split.ms -= kMsPerDay;
        split.days += value >= 0 ? 1 : -1;
    }
    return split;
}

}  // namespace

bool isStorableDate(TDateTime value) {
    // The rough bounds keep the integer conversion below defined.
    if (!std::isfinite(value) || value <= kFirstStorableDay - 1 || value >= kLastStorableDay + 1) return false;
    // The bounds are tested again on the rounded day: a value less than half a millisecond short
    // of the midnight after the last day rolls over and is refused.
    const int64_t days = splitToMilliseconds(value).days;
    return static_cast<double>(days) >= kFirstStorableDay && static_cast<double>(days) <= kLastStorableDay;
}

void checkStorableDate(TDateTime value) {
    if (isStorableDate(value)) return;
    if (!std::isfinite(value)) throw Exception("Invalid date: the day count is not a finite number.");
    char text[128];
    std::snprintf(text, sizeof text, "Invalid date: the day count %.17g lies outside 01.01.0001 to 31.12.9999.",
                  value);
    throw Exception(text);
}

DateParts decode(TDateTime value) {
    checkStorableDate(value);
    const TDayAndMs split = splitToMilliseconds(value);
    const int64_t days = split.days, ms = split.ms;
    DateParts p;
    civilFromDays(days + kOleEpochFromUnix, p.year, p.month, p.day);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.millisecond = static_cast<int>(ms % 1000);
    return p;
}

// Cuts towards zero, because the time moves the value away from zero on both sides: -1.25 gives
// -1, where rounding down would give the day before.
TDateTime dateOf(TDateTime value) { return std::trunc(value); }

namespace {

// "%0*d" of a value that has at most `width` digits, written at `out`.
char* PutDigits(char* out, int value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
    return out + width;
}

}  // namespace

// Dates are the most printed texts of a document: written without printf.
std::string formatDate(TDateTime value) {
    const DateParts p = decode(value);
    // Exactly ten characters without a closing zero, so the length is passed to the string. decode
    // bounds the year at 9999, which PutDigits needs for its four digits.
    char text[10];
    char* end = PutDigits(text, p.day, 2);
    *end++ = '.';
    end = PutDigits(end, p.month, 2);
    *end++ = '.';
    PutDigits(end, p.year, 4);
    return std::string(text, sizeof text);
}

std::string formatDateTime(TDateTime value) {
    const DateParts p = decode(value);
    char text[24];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d", p.day, p.month, p.year, p.hour, p.minute);
    return text;
}

std::string formatDateTimeSeconds(TDateTime value) {
    const DateParts p = decode(value);
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour,
                  p.minute, p.second);
    return text;
}

std::optional<TDateTime> parseDate(std::string_view text) {
    // Copied because slashes are rewritten below and the fields point into this copy. Text after
    // the first blank, such as a time, is ignored; a leading blank leaves nothing to parse and
    // gives no date.
    std::string part(text.substr(0, text.find(' ')));
    const bool monthFirst = part.find('/') != std::string::npos;
    if (monthFirst)
        for (char& c : part)
            if (c == '/') c = '.';
    std::string_view fields[3];
    if (!splitDateFields(part, fields)) return std::nullopt;
    const auto first = readNumber(fields[0], 1, 2);
    const auto second = readNumber(fields[1], 1, 2);
    const auto year = readNumber(fields[2], 4, 4);
    if (!first || !second || !year) return std::nullopt;
    // A slash anywhere in the date means month first: "3/14/2024" and "14.3.2024" both give
    // 14.03.2024.
    const int day = monthFirst ? *second : *first;
    const int month = monthFirst ? *first : *second;
    return tryEncodeDate(*year, month, day);
}

bool parseDate(std::string_view text, TDateTime& date) {
    const auto parsed = parseDate(text);
    if (!parsed) return false;
    // Set only on success; otherwise the caller's date keeps its value.
    date = *parsed;
    return true;
}

// A 32-bit time_t ends in January 2038; every build has a 64-bit one.
static_assert(sizeof(std::time_t) >= 8, "the clock needs a 64-bit time_t");

TDateTime systemNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const std::tm local = platform::localTimeOf(seconds);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    DateParts p{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, static_cast<int>(ms)};
    return encodeDateTime(p);
}

namespace {
// How far the workstation's clock is from the server's, in days: state of
// the session, so a reset of the library forgets it.
struct TClockShift {
    TDateTime days = 0;
};
TDateTime& shift() { return ModuleSlot<TClockShift>().days; }
}  // namespace

TDateTime workstationNow() { return systemNow() + shift(); }
// The shift is added before the time is cut off, so near midnight the day is that of the shifted
// clock.
TDateTime workstationToday() { return dateOf(workstationNow()); }
void setClockShift(TDateTime days) { shift() = days; }
TDateTime clockShift() { return shift(); }

}  // namespace plexa::dates
