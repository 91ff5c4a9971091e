#pragma once
// The checks of what a person types: texts that the library can keep,
// dates that exist, amounts that are amounts. Each says what is wrong.
#include <string>

namespace desk {

// The UTF-8 text as Windows-1251 bytes; false with a message naming the
// option and the first character that is not valid UTF-8 or that
// Windows-1251 has no letter for.
bool LibraryText(const std::string& option, const std::string& utf8, std::string& cp1251, std::string& error);
// The same check without the conversion.
bool CheckLibraryText(const std::string& option, const std::string& utf8, std::string& error);

// "dd.mm.yyyy" of a day that exists (31.02 does not), years 1 to 9999, as a
// day count since 30.12.1899.
bool ParseDay(const std::string& text, double& day);
// "dd.mm.yyyy" of a day count; DayText: "dd.mm.yyyy hh:nn".
std::string DayOnlyText(double day);
std::string DayText(double day);
// Today's day count (local time).
double Today();

// A decimal number with at most `decimals` decimals ("12", "0.10",
// "-5"), nothing around it.
bool ParseNumber(const std::string& text, int decimals, double& value);

}  // namespace desk
