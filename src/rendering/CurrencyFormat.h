#pragma once
// The currency format of the documents, taken from the monetary locale of
// the process: the currency symbol and its place, the digit grouping and the
// number of decimals. The decimal point stays "." whatever the locale says.
#include <string>

#include "rendering/ValueFormat.h"

namespace plexa::rendering {

// The format of the named locale's LC_MONETARY category, its texts converted
// to Windows-1251. "C", "POSIX" and a locale the system does not have give
// no symbol, no grouping and two decimals.
TCurrencyFormat CurrencyFormatOfLocale(const std::string& localeName);

// The format of the process's current LC_MONETARY (what the host set with
// setlocale; "C" when it set nothing).
TCurrencyFormat ProcessCurrencyFormat();

}  // namespace plexa::rendering
