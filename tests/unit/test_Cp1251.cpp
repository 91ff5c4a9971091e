/*
 * Checks the Windows-1251 text functions: the _w literal, upper and lower case, the two
 * case-insensitive comparisons and the conversion to and from UTF-8. The expected values come
 * partly from fixed tables and partly from loops over the byte range, which test that one function
 * undoes another. Other tests here build their input with _w, so the literal is first checked
 * against plain byte values.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Cp1251.h"

using namespace plexa;

TEST(Cp1251Literal, ConvertsCyrillicToSingleBytes) {
    // constexpr makes the compiler do the conversion. The six letters take twelve bytes in the
    // UTF-8 source and six here.
    constexpr std::string_view text = "Грешка"_w;
    EXPECT_EQ(text, std::string_view("\xC3\xF0\xE5\xF8\xEA\xE0"));
}

TEST(Cp1251Literal, KeepsAsciiAndMapsTheHighBlock) {
    EXPECT_EQ("ab 1.,"_w, "ab 1.,");
    EXPECT_EQ("Ёё№€„“”–"_w, std::string_view("\xA8\xB8\xB9\x88\x84\x93\x94\x96"));
    EXPECT_EQ("А"_w, "\xC0");
    EXPECT_EQ("я"_w, "\xFF");
    EXPECT_TRUE(""_w.empty());
}

TEST(Cp1251Upper, CyrillicAndLatinLetters) {
    struct Case { std::string_view in, out; };
    const Case cases[] = {
        {"абвгдежзийклмнопрстуфхцчшщъыьэюя"_w, "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"_w},
        {"ё"_w, "Ё"_w},
        {"ђѓљњќћџўјґєїіѕ"_w, "ЂЃЉЊЌЋЏЎЈҐЄЇІЅ"_w},
        {"abcxyz"_w, "ABCXYZ"_w},
        {"Петров-Иванов, И. 12"_w, "ПЕТРОВ-ИВАНОВ, И. 12"_w},
        // Signs without case stay as they are.
        {"№ µ § « » € 0 9 ~"_w, "№ µ § « » € 0 9 ~"_w},
    };
    for (const auto& c : cases) EXPECT_EQ(cp1251::upper(c.in), c.out) << cp1251::toUtf8(c.in);
}

TEST(Cp1251Upper, EveryByteIsUpperOrHasAnUpperThatLowersBack) {
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const unsigned char up = cp1251::toUpper(byte);
        EXPECT_EQ(cp1251::toUpper(up), up) << "byte " << b;
        // For example 0xFF 'я' goes up to 0xDF 'Я', which must lower to 0xFF again. Bytes without
        // an upper form skip this step.
        if (up != byte) {
            const std::string lowered = cp1251::lower(std::string(1, static_cast<char>(up)));
            EXPECT_EQ(static_cast<unsigned char>(lowered[0]), byte) << "byte " << b;
        }
    }
    EXPECT_EQ(cp1251::lower("ЁЛКА Мир"_w), "ёлка мир"_w);
}

// The two case-insensitive comparisons differ only in what they fold.
TEST(Cp1251Compare, AsciiFoldingAndWindows1251Folding) {
    // The flags are the expected answers of the ASCII comparison and of the Windows-1251 one.
    struct Case { std::string_view a, b; bool ascii, cp1251; };
    const Case cases[] = {
        {"IN_PayDate", "in_paydate", true, true},
        {"", "", true, true},
        {"abc", "abcd", false, false},
        {"Справка"_w, "СПРАВКА"_w, false, true},
        {"ёлка"_w, "ЁЛКА"_w, false, true},
        {"Справка"_w, "Справка"_w, true, true},
        // Bytes 0x20 apart that are not letters of one another.
        {"@", "`", false, false},
        {"[", "{", false, false},
        {"1", "\x11", false, false},
        // 0xC0 'А' and 0xE0 'а' are 0x20 apart: only the Windows-1251 table folds them.
        {"\xC0", "\xE0", false, true},
        {"a-b", "A_B", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp1251::equalIgnoringAsciiCase(c.a, c.b), c.ascii) << cp1251::toUtf8(c.a) << " / " << cp1251::toUtf8(c.b);
        EXPECT_EQ(cp1251::equalIgnoringCase1251(c.a, c.b), c.cp1251) << cp1251::toUtf8(c.a) << " / " << cp1251::toUtf8(c.b);
        EXPECT_EQ(cp1251::equalIgnoringCase1251(c.b, c.a), c.cp1251) << "symmetric";
    }
    // Compiles only while the comparison can be evaluated at compile time.
    static_assert(cp1251::equalIgnoringAsciiCase("Firebird", "FIREBIRD"));
}

TEST(Cp1251Utf8, RoundTripOverEveryPrintableByte) {
    std::string all;
    // 0x98 is left out because Windows-1251 assigns it no character, so it has no round trip to
    // check.
    for (int b = 0x20; b <= 0xFF; ++b)
        if (b != 0x98) all += static_cast<char>(b);
    const std::string utf8 = cp1251::toUtf8(all);
    EXPECT_EQ(cp1251::fromUtf8(utf8), all);
}

TEST(Cp1251Utf8, KnownTextsBothWays) {
    EXPECT_EQ(cp1251::toUtf8("Грешка №5"_w), "Грешка №5");
    EXPECT_EQ(cp1251::fromUtf8("Грешка №5"), "Грешка №5"_w);
    EXPECT_EQ(cp1251::toUtf8("€"_w), "€");
}

TEST(Cp1251Utf8, UnknownOrBrokenInputBecomesQuestionMarks) {
    struct Case { std::string in, out; };
    // A whole character outside the code page gives one mark, but a broken sequence gives one for
    // each of its bytes here. "\xD0" and "A" are separate literals because A is a hex digit and
    // would join the escape.
    const Case cases[] = {
        {"中", "?"},                 // outside the code page
        {"a\xD0", "a?"},             // truncated two-byte sequence at the end
        {"\xD0" "A", "?A"},          // lead byte without a continuation byte
        {"\x80z", "?z"},             // stray continuation byte
        {"\xFF", "?"},               // never valid in UTF-8
        {"\xE2\x82", "??"},          // truncated three-byte sequence
    };
    for (const auto& c : cases) EXPECT_EQ(cp1251::fromUtf8(c.in), c.out) << c.in;
}
