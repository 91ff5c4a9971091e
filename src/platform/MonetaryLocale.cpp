/*
 * Looks up a named locale's currency conventions and copies them into plain strings and numbers.
 * Windows has to make the locale current for a moment, while POSIX opens it as a separate object;
 * both branches pass their raw items through the same helpers, so "not given" is -1 on either
 * system.
 */
#include "platform/MonetaryLocale.h"

#include <climits>
#include <clocale>

#ifdef _WIN32
#include <cctype>
#else
#include <langinfo.h>
#include <locale.h>
#endif

namespace plexa::platform {
namespace {

// These items are one byte holding a number, not text: 0 and 1 are returned as they are, while
// CHAR_MAX is the C library's mark for "not specified".
int byteItem(const char* value) {
    if (value == nullptr) return -1;
    const auto c = static_cast<unsigned char>(value[0]);
    return c == CHAR_MAX ? -1 : c;
}

// Only the first byte counts: sizes 3, 3 give 3. A terminator at once or CHAR_MAX means that
// digits are not grouped.
int firstGroupOf(const char* grouping) {
    return grouping != nullptr && grouping[0] > 0 && grouping[0] != CHAR_MAX ? grouping[0] : -1;
}

#ifdef _WIN32
// "Bulgarian_Bulgaria.1251" names its code page after the dot.
std::string codeSetOfName(const std::string& name) {
    // A name without a dot gives an empty code set.
    const std::string::size_type dot = name.rfind('.');
    std::string page = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : page) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (page == "1251") return "CP1251";
    if (page == "utf8" || page == "utf-8" || page == "65001") return "UTF-8";
    return page;
}
#endif

}  // namespace

std::optional<TMonetaryItems> monetaryItemsOf(const std::string& localeName) {
    TMonetaryItems items;
#ifdef _WIN32
    // The runtime reads a locale's conventions only from a current locale:
    // the switch happens for this thread alone and is undone at once.
    const int previousMode = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    const char* before = std::setlocale(LC_MONETARY, nullptr);
    // Copied because the next setlocale call may overwrite the string it returned.
    const std::string previous = before ? before : "C";
    const char* chosen = std::setlocale(LC_MONETARY, localeName.c_str());
    if (chosen != nullptr) {
        const lconv* conventions = std::localeconv();
        items.codeSet = codeSetOfName(chosen);
        items.currencySymbol = conventions->currency_symbol ? conventions->currency_symbol : "";
        items.symbolPrecedes = byteItem(&conventions->p_cs_precedes);
        items.separatedBySpace = byteItem(&conventions->p_sep_by_space);
        items.firstGroup = firstGroupOf(conventions->mon_grouping);
        items.thousandsSeparator = conventions->mon_thousands_sep ? conventions->mon_thousands_sep : "";
        items.fractionDigits = byteItem(&conventions->frac_digits);
        // Restored after the items were copied, since their pointers may not outlive the switch,
        // and before the thread mode is put back, so that the call still acts on this thread
        // alone.
        std::setlocale(LC_MONETARY, previous.c_str());
    }
    _configthreadlocale(previousMode);
    if (chosen == nullptr) return std::nullopt;
#else
    // LC_CTYPE is needed besides LC_MONETARY because CODESET is taken from the character category.
    locale_t locale = newlocale(LC_MONETARY_MASK | LC_CTYPE_MASK, localeName.c_str(), static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return std::nullopt;
    items.codeSet = nl_langinfo_l(CODESET, locale);
    items.currencySymbol = nl_langinfo_l(CURRENCY_SYMBOL, locale);
    items.symbolPrecedes = byteItem(nl_langinfo_l(P_CS_PRECEDES, locale));
    items.separatedBySpace = byteItem(nl_langinfo_l(P_SEP_BY_SPACE, locale));
    items.firstGroup = firstGroupOf(nl_langinfo_l(MON_GROUPING, locale));
    items.thousandsSeparator = nl_langinfo_l(MON_THOUSANDS_SEP, locale);
    items.fractionDigits = byteItem(nl_langinfo_l(FRAC_DIGITS, locale));
    // The strings from nl_langinfo_l belong to the locale object, so they are copied into items
    // before it is freed.
    freelocale(locale);
#endif
    return items;
}

std::string currentMonetaryLocale() {
    // A null name only asks for the current setting and changes nothing.
    const char* current = std::setlocale(LC_MONETARY, nullptr);
    return current ? current : "C";
}

}  // namespace plexa::platform
