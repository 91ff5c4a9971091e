/*
 * Writes amounts of money out in Bulgarian words. AmountInWords rounds an amount to stotinki and
 * splits it into leva and stotinki; the leva go through NumberInWords, which cuts them into groups
 * of three digits, and GroupInWords spells each group from the word tables. The delicate part is
 * the joining: " и " belongs before the last simple part only, so each separator depends on what
 * follows it. Input out of range raises EAmountInWordsError.
 */
#include "rendering/slovom.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/Cp1251.h"

namespace plexa::rendering {

namespace {

// Indexed by the number itself. Entry 0 is a filler, as zero has a word of its own and is left out
// inside larger numbers.
constexpr std::array<std::string_view, 20> kUnitsMasculine = {
    "",           "един"_w,          "два"_w,          "три"_w,          "четири"_w,
    "пет"_w,      "шест"_w,          "седем"_w,        "осем"_w,         "девет"_w,
    "десет"_w,    "единадесет"_w,    "дванадесет"_w,   "тринадесет"_w,   "четиринадесет"_w,
    "петнадесет"_w, "шестнадесет"_w, "седемнадесет"_w, "осемнадесет"_w, "деветнадесет"_w};

// Differs from the masculine table only at 1 and 2. Thousands and stotinki are counted with it,
// milliards, millions and leva with the other.
constexpr std::array<std::string_view, 20> kUnitsFeminine = {
    "",           "една"_w,          "две"_w,          "три"_w,          "четири"_w,
    "пет"_w,      "шест"_w,          "седем"_w,        "осем"_w,         "девет"_w,
    "десет"_w,    "единадесет"_w,    "дванадесет"_w,   "тринадесет"_w,   "четиринадесет"_w,
    "петнадесет"_w, "шестнадесет"_w, "седемнадесет"_w, "осемнадесет"_w, "деветнадесет"_w};

// The first two entries stay empty: 10 to 19 are whole words in the unit tables.
constexpr std::array<std::string_view, 10> kTens = {
    "", "", "двадесет"_w, "тридесет"_w, "четиридесет"_w, "петдесет"_w,
    "шестдесет"_w, "седемдесет"_w, "осемдесет"_w, "деветдесет"_w};

constexpr std::array<std::string_view, 10> kHundreds = {
    "",           "сто"_w,        "двеста"_w,      "триста"_w,     "четиристотин"_w,
    "петстотин"_w, "шестстотин"_w, "седемстотин"_w, "осемстотин"_w, "деветстотин"_w};

constexpr std::string_view kZero = "нула"_w;
constexpr std::string_view kAnd = " и "_w;
constexpr std::string_view kBillion = " милиард"_w;
constexpr std::string_view kMillion = " милион"_w;
// Has no blank in front, unlike the plural, because it stands without a count: 1000 is just
// "хиляда".
constexpr std::string_view kThousand = "хиляда"_w;
constexpr std::string_view kThousands = " хиляди"_w;
constexpr std::string_view kPluralEnding = "а"_w;
constexpr std::string_view kLev = "лев"_w;
constexpr std::string_view kLeva = "лева"_w;
constexpr std::string_view kStotinki = "стотинки"_w;
constexpr std::string_view kMinus = "минус "_w;

// The leva of an amount must fit a signed 32-bit integer.
constexpr double kLevaLimit = 2147483648.0;

// A simple group is one word or a round number such as 20, 100 or 300; a
// compound one already holds its own " и ", so it follows a higher group
// after a blank instead of after " и ".
bool IsCompound(int n) {
    // 21, 115 and 120 are compound; 15, 20 and 300 are not. The n >= 20 test rules out the single
    // words from 1 to 19.
    const int r = n % 100;
    const int u = n % 10;
    return r != 0 && (n >= 100 || u != 0) && n >= 20;
}

// The separator in front of a lower group that is not the first.
std::string_view SeparatorBefore(bool blank) { return blank ? std::string_view{" "} : kAnd; }

}  // namespace

// The gender affects only the final unit, so round tens and hundreds read the same either way.
std::string GroupInWords(int n, bool masculine) {
    if (n < 0 || n > 999) throw EAmountInWordsError("GroupInWords: " + std::to_string(n) + " is not a group of 0 to 999");
    if (n == 0) return std::string(kZero);
    const auto& units = masculine ? kUnitsMasculine : kUnitsFeminine;
    const int h = n / 100;
    const int t = (n / 10) % 10;
    const int u = n % 10;
    const int r = n % 100;

    std::string text;
    if (h != 0) text += kHundreds[static_cast<std::size_t>(h)];
    if (r >= 1 && r <= 19) {
        if (h != 0) text += kAnd;
        text += units[static_cast<std::size_t>(r)];
        return text;
    }
    if (t != 0) {
        // " и " goes before the last word only: 120 is "сто и двадесет", but 121 is "сто двадесет
        // и един".
        if (h != 0) text += (u != 0) ? std::string_view{" "} : kAnd;
        text += kTens[static_cast<std::size_t>(t)];
    }
    if (u != 0) {
        if (h + t != 0) text += kAnd;
        text += units[static_cast<std::size_t>(u)];
    }
    return text;
}

std::string NumberInWords(std::int32_t n) {
    if (n < 0) throw EAmountInWordsError("NumberInWords: " + std::to_string(n) + " is negative");
    // Takes care of 0 as well, which would pass through the group code below as an empty text.
    if (n <= 999) return GroupInWords(n, true);
    // Units, thousands, millions and milliards, in that order. A 32-bit value has at most 2
    // milliards, so the top group needs no remainder.
    const int a = n % 1000;
    const int d = (n / 1000) % 1000;
    const int f = (n / 1000000) % 1000;
    const int h = n / 1000000000;

    std::string text;
    if (h != 0) {
        text += GroupInWords(h, true);
        text += kBillion;
        if (h > 1) text += kPluralEnding;
    }
    if (f != 0) {
        if (h != 0) text += SeparatorBefore(a != 0 || d != 0 || IsCompound(f));
        text += GroupInWords(f, true);
        text += kMillion;
        if (f > 1) text += kPluralEnding;
    }
    if (d != 0) {
        // A blank if another group follows or this one has its own " и ". 1 200 000 gives "един
        // милион и двеста хиляди", 1 200 005 gives "един милион двеста хиляди и пет".
        if (f + h != 0) text += SeparatorBefore(a != 0 || IsCompound(d));
        if (d == 1) {
            text += kThousand;
        } else {
            text += GroupInWords(d, false);
            text += kThousands;
        }
    }
    if (a != 0) {
        if (d + f + h != 0) text += SeparatorBefore(IsCompound(a));
        text += GroupInWords(a, true);
    }
    return text;
}

std::string AmountInWords(double amount) {
    // NaN has to be stopped here: it would pass the limit test below, and converting it to an
    // integer is undefined.
    if (!std::isfinite(amount)) throw EAmountInWordsError("AmountInWords: the amount is not a number");
    const double magnitude = std::fabs(amount);
    // The singular goes with one whole lev whatever the stotinki or the sign: 1.50 is "един лев и
    // петдесет стотинки".
    const std::string_view currency = (magnitude > 0.995 && magnitude < 1.995) ? kLev : kLeva;

    std::string text;
    double x = amount;
    if (x < 0) {
        text += kMinus;
        x = -x;
    }
    // Rounds to stotinki before cutting to whole leva. Cutting 12.999 directly would leave 12 leva
    // and 100 stotinki; this way it becomes 13 leva and none.
    const double leva = std::trunc(std::nearbyint(x * 100.0) / 100.0);
    // Must come before the cast to a 32-bit integer, which is undefined for a value that does not
    // fit.
    if (leva >= kLevaLimit) {
        char shown[64];
        // A very long amount is cut to the buffer, so the message may show only its first 63
        // characters.
        std::snprintf(shown, sizeof shown, "%.2f", amount);
        throw EAmountInWordsError(std::string("AmountInWords: the amount ") + shown +
                                  " is too large to be written in words");
    }
    // The stotinki are what the rounding to whole leva left. Where the
    // amount rounds up to the next lev they come out as 0 or even -1 (15.995
    // is stored just below the half: 16 leva, and -0.5000001 stotinki), so
    // only a positive count is written.
    const double stotinki = std::nearbyint((x - leva) * 100.0);

    text += NumberInWords(static_cast<std::int32_t>(leva));
    text += ' ';
    text += currency;
    // Whole amounts end at the currency: 5.00 is "пет лева". Otherwise the count is feminine:
    // 1234.56 gives "хиляда двеста тридесет и четири лева и петдесет и шест стотинки".
    if (stotinki > 0) {
        text += kAnd;
        text += GroupInWords(static_cast<int>(stotinki), false);
        text += ' ';
        text += kStotinki;
    }
    return text;
}

}  // namespace plexa::rendering
