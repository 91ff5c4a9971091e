#include "rendering/CurrencyFormat.h"

#include <string_view>

#include "platform/Cp1251.h"
#include "platform/MonetaryLocale.h"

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
std::string ToCp1251(const std::string& text, std::string_view codeSet) {
    if (codeSet == "UTF-8") return cp1251::fromUtf8(BlanksAsBlank(text));
    if (codeSet == "CP1251") return text;
    std::string out;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x80) out += c;
    return out;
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
    const std::optional<platform::TMonetaryItems> items = platform::monetaryItemsOf(localeName);
    if (!items) return PlainFormat();

    TCurrencyFormat format = PlainFormat();
    format.symbol = ToCp1251(items->currencySymbol, items->codeSet);
    format.symbolAfter = items->symbolPrecedes != 1;
    format.blankBetween = !format.symbol.empty() && items->separatedBySpace >= 1;
    // Grouping in threes when the locale groups at all; the documents know
    // no other grouping.
    if (items->firstGroup > 0) format.groupSeparator = ToCp1251(items->thousandsSeparator, items->codeSet);
    if (items->fractionDigits >= 0 && items->fractionDigits <= 10) format.decimals = items->fractionDigits;
    return format;
}

TCurrencyFormat ProcessCurrencyFormat() { return CurrencyFormatOfLocale(platform::currentMonetaryLocale()); }

}  // namespace plexa::rendering
