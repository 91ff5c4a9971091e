#pragma once
// The monetary items of a named locale as the system defines them, read
// without changing the process's own locale settings.
#include <optional>
#include <string>

namespace plexa::platform {

struct TMonetaryItems {
    std::string codeSet;         // "UTF-8", "CP1251" or another name
    std::string currencySymbol;  // in the locale's code set
    int symbolPrecedes = -1;     // 1 before the amount, 0 after, -1 not given
    int separatedBySpace = -1;   // the locale's p_sep_by_space, -1 not given
    int firstGroup = -1;         // digits of the first group, -1 no grouping
    std::string thousandsSeparator;
    int fractionDigits = -1;     // -1 not given
};

// nullopt when the system knows no locale of that name.
std::optional<TMonetaryItems> monetaryItemsOf(const std::string& localeName);

// The name of the process's current monetary locale ("C" when none is set).
std::string currentMonetaryLocale();

}  // namespace plexa::platform
