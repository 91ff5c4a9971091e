#include "DeskInput.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/Cp1251.h"

namespace desk {
namespace {

// Days from 1.1.1970 of a civil date (proleptic Gregorian).
long daysFromCivil(long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

// Civil date of a day count since 30.12.1899.
void civilOfDay(long days, long& y, unsigned& m, unsigned& d) {
    const long z = days - 25569 + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<long>(yoe) + era * 400 + (m <= 2);
}

unsigned daysInMonth(long y, unsigned m) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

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
    cp = length == 1 ? c : c & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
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
    long y = 0;
    int consumed = 0;
    if (text.size() != 10 || std::sscanf(text.c_str(), "%2u.%2u.%4ld%n", &d, &m, &y, &consumed) != 3 ||
        consumed != 10 || text[2] != '.' || text[5] != '.')
        return false;
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return false;
    day = static_cast<double>(daysFromCivil(y, m, d) - daysFromCivil(1899, 12, 30));
    return true;
}

std::string DayOnlyText(double day) {
    long y = 0;
    unsigned m = 0, d = 0;
    civilOfDay(static_cast<long>(std::floor(day)), y, m, d);
    char text[32];
    std::snprintf(text, sizeof text, "%02u.%02u.%04ld", d, m, y);
    return text;
}

double Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<double>(daysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                             static_cast<unsigned>(local.tm_mday)) -
                               daysFromCivil(1899, 12, 30));
}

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
    if (!anyDigit || i != text.size() || i > 24) return false;
    value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(value);
}

}  // namespace desk
