/*
 * Compares the Bulgarian wording of numbers and money with fixed tables, at three levels: a group
 * of up to three digits, a whole 32-bit number, and an amount in leva and stotinki. The group
 * level chooses gender and places "и" inside the group, the number level joins groups with their
 * scale words, and the amount level adds sign, rounding and currency. Each level also has inputs
 * that must be refused with EAmountInWordsError. The functions are called with plain values, so
 * the rows do not depend on one another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "platform/Cp1251.h"
#include "rendering/slovom.h"

namespace {

using plexa::rendering::AmountInWords;
using plexa::rendering::EAmountInWordsError;
using plexa::rendering::GroupInWords;
using plexa::rendering::NumberInWords;

struct AmountCase {
    double amount;
    std::string_view text;
};

// An amount is rounded to whole stotinki before it is split: 1.999 becomes 2.00 and prints "два
// лева" with no stotinki part. Zero leva are written out, zero stotinki are left out. The word
// "стотинки" keeps its plural form even after "една".
TEST(AmountInWords, WritesLevaAndStotinki) {
    const AmountCase cases[] = {
        {0, "нула лева"_w},
        {0.01, "нула лева и една стотинки"_w},
        {1, "един лев"_w},
        {1.50, "един лев и петдесет стотинки"_w},
        {1.999, "два лева"_w},
        {2, "два лева"_w},
        {21.21, "двадесет и един лева и двадесет и една стотинки"_w},
        {101, "сто и един лева"_w},
        {1000, "хиляда лева"_w},
        {1001, "хиляда и един лева"_w},
        {1021, "хиляда двадесет и един лева"_w},
        {2500.50, "две хиляди и петстотин лева и петдесет стотинки"_w},
        {1200000, "един милион и двеста хиляди лева"_w},
        {2000000, "два милиона лева"_w},
        {-5, "минус пет лева"_w},
        // The currency word follows the unrounded amount.
        {0.996, "един лев"_w},
        {1.994, "един лев и деветдесет и девет стотинки"_w},
        {-1.25, "минус един лев и двадесет и пет стотинки"_w},
        // Stored just below the half: rounds up to 16 leva, and the rest is
        // -0.5000001 stotinki, which must not print as a stotinki group.
        {15.995, "шестнадесет лева"_w},
        {0.12, "нула лева и дванадесет стотинки"_w},
        {2147483647.99,
         "два милиарда сто четиридесет и седем милиона четиристотин осемдесет и три хиляди "
         "шестстотин четиридесет и седем лева и деветдесет и девет стотинки"_w},
    };
    for (const AmountCase& c : cases)
        EXPECT_EQ(AmountInWords(c.amount), c.text) << c.amount;
}

TEST(AmountInWords, RefusesAmountsWithoutAText) {
    // The limit applies to the leva after rounding, so 2147483647.99 is still written while
    // 2147483647.995 is refused. NaN has its own row because it compares false with any bound and
    // would slip past a plain greater-than check.
    const double refused[] = {
        2147483648.0,                              // the leva no longer fit 32 bits
        2147483647.995,                            // rounds up to 2 147 483 648 leva
        -2147483648.0,                             // the same below zero
        1e300,
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
    };
    for (double amount : refused) EXPECT_THROW(AmountInWords(amount), EAmountInWordsError) << amount;
}

struct NumberCase {
    std::int32_t n;
    std::string_view text;
};

// "и" stands before the last group only when that group has no "и" of its own: 1100 gives "хиляда
// и сто", but 1115 gives "хиляда сто и петнадесет". Thousands are feminine and millions masculine,
// so 21000 has "една" where 21000000 has "един". A single thousand is just "хиляда", while a
// million keeps its "един".
TEST(NumberInWords, JoinsTheGroupsWithABlankOrWithAnd) {
    const NumberCase cases[] = {
        {0, "нула"_w},
        {20, "двадесет"_w},
        {999, "деветстотин деветдесет и девет"_w},
        {1000, "хиляда"_w},
        {1100, "хиляда и сто"_w},
        {1115, "хиляда сто и петнадесет"_w},
        {2001, "две хиляди и един"_w},
        {20000, "двадесет хиляди"_w},
        {21000, "двадесет и една хиляди"_w},
        {100000, "сто хиляди"_w},
        {1000001, "един милион и един"_w},
        {1000020, "един милион и двадесет"_w},
        {1001000, "един милион и хиляда"_w},
        {1021000, "един милион двадесет и една хиляди"_w},
        {21000000, "двадесет и един милиона"_w},
        {1000000000, "един милиард"_w},
        {1000000001, "един милиард и един"_w},
        {2000001000, "два милиарда и хиляда"_w},
        {2020000000, "два милиарда и двадесет милиона"_w},
        {2021000000, "два милиарда двадесет и един милиона"_w},
        {2000500000, "два милиарда и петстотин хиляди"_w},
    };
    for (const NumberCase& c : cases) EXPECT_EQ(NumberInWords(c.n), c.text) << c.n;
    // Negative numbers are refused at this level. The "минус" in the amount table is added by
    // AmountInWords.
    EXPECT_THROW(NumberInWords(-1), EAmountInWordsError);
}

struct GroupCase {
    // Must lie between 0 and 999, as the two refusals after the table show.
    int n;
    // Changes only words that have gender, those for a final 1 or 2: 102 gives "две" when false,
    // while 3 and 12 read the same in either gender.
    bool masculine;
    std::string_view text;
};

// Exactly one "и" appears once a group has more than one word. 120 has two words and gives "сто и
// двадесет"; 121 has three and gives "сто двадесет и един", so the "и" moves to the last word.
TEST(GroupInWords, PutsAndBeforeTheLastWord) {
    const GroupCase cases[] = {
        {0, true, "нула"_w},
        {1, true, "един"_w},
        {1, false, "една"_w},
        {2, false, "две"_w},
        {3, false, "три"_w},
        {12, false, "дванадесет"_w},
        {40, true, "четиридесет"_w},
        {45, true, "четиридесет и пет"_w},
        {100, true, "сто"_w},
        {101, true, "сто и един"_w},
        {102, false, "сто и две"_w},
        {115, true, "сто и петнадесет"_w},
        {120, true, "сто и двадесет"_w},
        {121, true, "сто двадесет и един"_w},
        {200, false, "двеста"_w},
        {340, true, "триста и четиридесет"_w},
        {345, true, "триста четиридесет и пет"_w},
        {999, false, "деветстотин деветдесет и девет"_w},
    };
    for (const GroupCase& c : cases) EXPECT_EQ(GroupInWords(c.n, c.masculine), c.text) << c.n;
    EXPECT_THROW(GroupInWords(1000, true), EAmountInWordsError);
    EXPECT_THROW(GroupInWords(-1, false), EAmountInWordsError);
}

}  // namespace
