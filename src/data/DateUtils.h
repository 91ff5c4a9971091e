#pragma once
// Dates are OLE Automation day counts: whole days since 30.12.1899, the time
// of day as the fraction. Everything here is locale-independent.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plexa::dates {

using TDateTime = double;

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

bool isValidDate(int year, int month, int day);
// Days of the date; throws EConvertError-style plexa::Exception for an invalid date.
TDateTime encodeDate(int year, int month, int day);
std::optional<TDateTime> tryEncodeDate(int year, int month, int day);
TDateTime encodeTime(int hour, int minute, int second, int millisecond = 0);
TDateTime encodeDateTime(const DateParts& parts);
// The moments a database stores: 01.01.0001 00:00 to 31.12.9999 23:59:59.999.
// Day counts before 30.12.1899 are negative and count the time forward, so
// the first storable day is -693593 and a value down to -693593.999... is
// still on it.
constexpr double kFirstStorableDay = -693593;
constexpr double kLastStorableDay = 2958465;
// A finite day count within the storable moments (after rounding to the
// millisecond).
bool isStorableDate(TDateTime value);
// Raises a plexa::Exception naming the fault when the value is not finite or
// lies outside the storable moments; no conversion works on such a value.
void checkStorableDate(TDateTime value);

// Splits a day count into its parts; the time is rounded to the millisecond.
// A value that is not storable raises (see checkStorableDate).
DateParts decode(TDateTime value);
// The date alone (time cut off), also for dates before 1899.
TDateTime dateOf(TDateTime value);
int daysInMonth(int year, int month);
bool isLeapYear(int year);

// "dd.mm.yyyy" and "dd.mm.yyyy hh:nn".
std::string formatDate(TDateTime value);
std::string formatDateTime(TDateTime value);
// "dd.mm.yyyy hh:nn:ss".
std::string formatDateTimeSeconds(TDateTime value);

// Reads the date of a text: only the part before the first blank counts;
// "M/d/yyyy" when that part contains "/", else "dd.mm.yyyy". Day and month
// may have one or two digits, the year has four. The result is the day
// without time; nullopt for a text that is not a valid date.
std::optional<TDateTime> parseDate(std::string_view text);
// The same; on failure returns false and leaves date unchanged.
bool parseDate(std::string_view text, TDateTime& date);

// The wall clock of this computer, local time, as a day count.
TDateTime systemNow();

// The workstation's clock as the library reads it: the wall clock moved by
// the shift tests set (0, the real clock, unless a test moves it). Every
// "now" and "today" of the domain comes from here.
TDateTime workstationNow();
TDateTime workstationToday();
void setClockShift(TDateTime days);
TDateTime clockShift();

}  // namespace plexa::dates
