/*
 * Checks typed input before it is used: texts are converted from UTF-8 to Windows-1251, and dates
 * and decimal numbers must fill their whole text. The text check walks the bytes one code point at
 * a time and stops with a message at the first it cannot take. The date and number parsers answer
 * only true or false, so the wording of their errors is left to the caller. No state is kept
 * between calls.
 */
#include "DeskInput.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "data/DateUtils.h"
#include "platform/Cp1251.h"

namespace desk {
namespace {

std::string codePointName(char32_t cp) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    return name;
}

// The code point at text[i] and its length; length 0 for bytes that are
// not UTF-8 (a stray continuation byte, a cut sequence, an overlong form,
// a surrogate, beyond U+10FFFF).
std::size_t decodeAt(const std::string& text, std::size_t i, char32_t& cp) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    // The lead byte gives its low bits and the following bytes add six each: for E2 82 AC the
    // length is 3, E2 & 0x0F is 2, then cp becomes 0x82 and at last 0x20AC.
    cp = length == 1 ? c : c & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // The smallest code point that needs each length. C1 81 would spell 0x41 in two bytes; that is
    // below 0x80, so it is refused as overlong.
    static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    return length;
}

}  // namespace

bool LibraryText(const std::string& option, const std::string& utf8, std::string& cp1251, std::string& error) {
    cp1251.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t length = decodeAt(utf8, i, cp);
        if (length == 0) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(utf8[i]));
            error = option + " is not valid UTF-8: the byte " + byte + " at position " + std::to_string(i + 1) +
                    " starts no character";
            return false;
        }
        const int b = plexa::cp1251::fromCodePoint(cp);
        // NUL is refused by itself, because a text handed on with c_str(), as OpenSession does,
        // would end there.
        if (b < 0 || cp == 0) {
            error = option + " has the character " + utf8.substr(i, length) + " (" + codePointName(cp) +
                    "), which Windows-1251 texts cannot hold";
            return false;
        }
        cp1251 += static_cast<char>(b);
        i += length;
    }
    return true;
}

bool CheckLibraryText(const std::string& option, const std::string& utf8, std::string& error) {
    std::string ignored;
    return LibraryText(option, utf8, ignored, error);
}

bool ParseDay(const std::string& text, double& day) {
    unsigned d = 0, m = 0;
    int y = 0;
    int consumed = 0;
    // The size and %n together demand that the scan used all ten characters: "01.01.20 4" stops
    // after eight and fails.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%2u.%2u.%4d%n", &d, &m, &y, &consumed) != 3 ||
        consumed != 10 || text[2] != '.' || text[5] != '.')
        return false;
    const auto encoded = plexa::dates::tryEncodeDate(y, static_cast<int>(m), static_cast<int>(d));
    // %4d also takes a sign, so "01.01.-001" scans as year -1 and is turned away here.
    if (!encoded || y < 1) return false;
    day = *encoded;
    return true;
}

std::string DayOnlyText(double day) { return plexa::dates::formatDate(day); }
std::string DayText(double day) { return plexa::dates::formatDateTime(day); }
double Today() { return plexa::dates::dateOf(plexa::dates::systemNow()); }

bool ParseNumber(const std::string& text, int decimals, double& value) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const std::size_t digitsFrom = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    bool anyDigit = i > digitsFrom;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionFrom = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        if (static_cast<int>(i - fractionFrom) > decimals) return false;
        anyDigit = anyDigit || i > fractionFrom;
    }
    // The shape is settled before strtod sees the text, which keeps out exponents, hexadecimal and
    // "inf". "5." and ".5" pass, "." has no digit and fails; the 24 characters include sign and
    // point.
    if (!anyDigit || i != text.size() || i > 24) return false;
    value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(value);
}

}  // namespace desk
