// The currency format of the documents from the process's monetary locale.
#include <gtest/gtest.h>

#include <locale.h>

#include "platform/Cp1251.h"
#include "rendering/CurrencyFormat.h"

using namespace plexa::rendering;

namespace {

// Tells whether the system has the locale, without changing the one the process uses. A locale
// that was found must be freed again.
bool HasLocale(const char* name) {
    locale_t locale = newlocale(LC_MONETARY_MASK, name, static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return false;
    freelocale(locale);
    return true;
}

TEST(CurrencyFormat, TheCLocaleHasNoSymbolAndNoGrouping) {
    // An unknown locale name gives the same plain format as "C" and raises nothing.
    for (const char* name : {"C", "POSIX", "no_SUCH.locale"}) {
        const TCurrencyFormat format = CurrencyFormatOfLocale(name);
        EXPECT_EQ(FormatCurrency(1234567.5, format), "1234567.50") << name;
        // The amount rounds to zero, and a zero shows no minus sign.
        EXPECT_EQ(FormatCurrency(-0.004, format), "0.00") << name;
    }
    // A process that set no locale is in "C".
    EXPECT_EQ(FormatCurrency(1234.5, ProcessCurrencyFormat()), "1234.50");
}

TEST(CurrencyFormat, TheBulgarianLocaleGroupsAndPutsLevaAfterTheNumber) {
    // GTEST_SKIP leaves the test at once, so nothing below runs without the locale.
    if (!HasLocale("bg_BG.UTF-8")) GTEST_SKIP() << "the locale bg_BG.UTF-8 is not installed";
    const TCurrencyFormat format = CurrencyFormatOfLocale("bg_BG.UTF-8");
    EXPECT_EQ(format.symbol, std::string("лв."_w));
    // The decimal point stays "." although the locale writes ",".
    EXPECT_EQ(FormatCurrency(1234567.5, format), std::string("1 234 567.50 лв."_w));
    EXPECT_EQ(FormatCurrency(12, format), std::string("12.00 лв."_w));

    const char* before = setlocale(LC_MONETARY, nullptr);
    // Copied into a string because the next setlocale call may overwrite the text that the pointer
    // refers to.
    const std::string saved = before ? before : "C";
    ASSERT_NE(setlocale(LC_MONETARY, "bg_BG.UTF-8"), nullptr);
    EXPECT_EQ(FormatCurrency(1234.5, ProcessCurrencyFormat()), std::string("1 234.50 лв."_w));
    // The locale belongs to the whole process, so the earlier one is put back for the tests that
    // follow.
    setlocale(LC_MONETARY, saved.c_str());
}

TEST(CurrencyFormat, ASymbolInFrontOfTheNumber) {
    if (!HasLocale("en_US.UTF-8")) GTEST_SKIP() << "the locale en_US.UTF-8 is not installed";
    EXPECT_EQ(FormatCurrency(1234.5, CurrencyFormatOfLocale("en_US.UTF-8")), "$1,234.50");
}

}  // namespace
