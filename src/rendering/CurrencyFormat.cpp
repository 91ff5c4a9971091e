#include "rendering/CurrencyFormat.h"

#include <langinfo.h>
#include <locale.h>

#include <climits>
#include <cstring>
#include <string_view>

#include "platform/Cp1251.h"

namespace plexa::rendering {

namespace {

// Unicode blanks that Windows-1251 lacks or writes differently (no-break
// spaces, thin and narrow spaces): the documents show them as a blank.
std::string BlanksAsBlank(std::string_view utf8) {
    static constexpr std::string_view kBlanks[] = {"\xC2\xA0", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
                                                   "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
                                                   "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
                                                   "\xE2\x80\xAF", "\xE2\x81\x9F"};
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        bool replaced = false;
        for (std::string_view blank : kBlanks) {
            if (utf8.substr(i, blank.size()) == blank) {
                out += ' ';
                i += blank.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += utf8[i++];
    }
    return out;
}

// A text of the locale in its own code set, as Windows-1251. Code sets other
// than UTF-8 and Windows-1251 keep their ASCII characters only.
std::string ToCp1251(const char* text, std::string_view codeSet) {
    if (text == nullptr) return {};
    if (codeSet == "UTF-8") return cp1251::fromUtf8(BlanksAsBlank(text));
    if (codeSet == "CP1251") return text;
    std::string out;
    for (const char* p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x80) out += *p;
    return out;
}

// The one-byte value of a numeric locale item; CHAR_MAX (not given) as -1.
int ByteItem(nl_item item, locale_t locale) {
    const char* value = nl_langinfo_l(item, locale);
    if (value == nullptr) return -1;
    const auto c = static_cast<unsigned char>(value[0]);
    return c == CHAR_MAX ? -1 : c;
}

TCurrencyFormat PlainFormat() {
    TCurrencyFormat format;
    format.symbol.clear();
    format.symbolAfter = true;
    format.blankBetween = false;
    format.groupSeparator.clear();
    format.decimals = 2;
    return format;
}

}  // namespace

TCurrencyFormat CurrencyFormatOfLocale(const std::string& localeName) {
    if (localeName.empty() || localeName == "C" || localeName == "POSIX") return PlainFormat();
    locale_t locale = newlocale(LC_MONETARY_MASK | LC_CTYPE_MASK, localeName.c_str(), static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return PlainFormat();
    const std::string codeSet = nl_langinfo_l(CODESET, locale);

    TCurrencyFormat format = PlainFormat();
    format.symbol = ToCp1251(nl_langinfo_l(CURRENCY_SYMBOL, locale), codeSet);
    const int precedes = ByteItem(P_CS_PRECEDES, locale);
    const int separated = ByteItem(P_SEP_BY_SPACE, locale);
    format.symbolAfter = precedes != 1;
    format.blankBetween = !format.symbol.empty() && separated >= 1;
    // Grouping in threes when the locale groups at all; the documents know
    // no other grouping.
    const char* grouping = nl_langinfo_l(MON_GROUPING, locale);
    const bool groups = grouping != nullptr && grouping[0] > 0 && grouping[0] != CHAR_MAX;
    if (groups) format.groupSeparator = ToCp1251(nl_langinfo_l(MON_THOUSANDS_SEP, locale), codeSet);
    const int decimals = ByteItem(FRAC_DIGITS, locale);
    if (decimals >= 0 && decimals <= 10) format.decimals = decimals;
    freelocale(locale);
    return format;
}

TCurrencyFormat ProcessCurrencyFormat() {
    const char* current = setlocale(LC_MONETARY, nullptr);
    return CurrencyFormatOfLocale(current ? current : "C");
}

}  // namespace plexa::rendering
