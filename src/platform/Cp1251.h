#pragma once
// Windows-1251 is the one text encoding inside the library. Literals are
// written readably in UTF-8 and converted at compile time with the `_w`
// literal operator:  std::string msg{"Грешка"_w};
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace plexa::cp1251 {

// Code points of the bytes 0x80..0xBF (0xC0..0xFF are U+0410..U+044F).
inline constexpr std::array<char32_t, 64> kHighTable = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// Byte for a code point; -1 when Windows-1251 has no such character.
constexpr int fromCodePoint(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    if (cp >= 0x0410 && cp <= 0x044F) return static_cast<int>(cp - 0x0410 + 0xC0);
    for (std::size_t i = 0; i < kHighTable.size(); ++i)
        if (kHighTable[i] == cp) return static_cast<int>(0x80 + i);
    return -1;
}

constexpr char32_t toCodePoint(unsigned char b) {
    if (b < 0x80) return b;
    if (b >= 0xC0) return 0x0410 + (b - 0xC0);
    return kHighTable[b - 0x80];
}

// Upper case by the Windows-1251 table: Latin, Cyrillic and the extra
// Cyrillic letters of the 0x80..0xBF block.
constexpr unsigned char toUpper(unsigned char b) {
    if (b >= 'a' && b <= 'z') return static_cast<unsigned char>(b - 32);
    if (b >= 0xE0) return static_cast<unsigned char>(b - 32);
    switch (b) {
        case 0x83: return 0x81; case 0x90: return 0x80; case 0x9A: return 0x8A;
        case 0x9C: return 0x8C; case 0x9D: return 0x8D; case 0x9E: return 0x8E;
        case 0x9F: return 0x8F; case 0xA2: return 0xA1; case 0xB3: return 0xB2;
        case 0xB4: return 0xA5; case 0xB8: return 0xA8; case 0xBA: return 0xAA;
        case 0xBC: return 0xA3; case 0xBE: return 0xBD; case 0xBF: return 0xAF;
        default: return b;
    }
}

// Equal but for the case of the ASCII letters, whatever the process locale
// says: for the names the system writes itself (fields, columns, parameters,
// pooled objects, dialects, setting keys, versions).
constexpr bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x == y) continue;
        // Only an ASCII letter has another case: the two differ by 0x20.
        if ((x ^ y) != 0x20) return false;
        const unsigned char lower = x | 0x20;
        if (lower < 'a' || lower > 'z') return false;
    }
    return true;
}

// A hash of a name that is the same for both cases of an ASCII letter (and,
// harmlessly, for a few other pairs of characters), for tables of the names
// equalIgnoringAsciiCase compares: eight characters at a time, without a
// branch per character.
inline std::size_t hashIgnoringAsciiCase(std::string_view name) {
    constexpr std::uint64_t kCaseBits = 0xDFDFDFDFDFDFDFDFull;
    std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ name.size();
    const auto mix = [&](std::uint64_t word) {
        hash = (hash ^ (word & kCaseBits)) * 0x100000001B3ull;
        hash ^= hash >> 29;
    };
    std::size_t at = 0;
    for (; at + 8 <= name.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, name.data() + at, 8);
        mix(word);
    }
    if (at < name.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, name.data() + at, name.size() - at);
        mix(word);
    }
    return static_cast<std::size_t>(hash);
}

// Equal but for letter case by the Windows-1251 table, Cyrillic included:
// for names that people write in Bulgarian too (INI sections and keys, print
// settings, registry variables, answers typed at a terminal).
constexpr bool equalIgnoringCase1251(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (toUpper(static_cast<unsigned char>(a[i])) != toUpper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string upper(std::string_view text);
std::string lower(std::string_view text);
// Runtime conversions for the edges of the system (console output, files
// for people, settings written by hand). Unknown characters become '?'.
std::string toUtf8(std::string_view cp1251Text);
std::string fromUtf8(std::string_view utf8Text);

template <std::size_t N>
struct Utf8Literal {
    char bytes[N]{};
    constexpr Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
    }
};

template <std::size_t N>
struct Converted {
    char bytes[N]{};
    std::size_t length = 0;
};

template <std::size_t N>
consteval Converted<N> convert(const Utf8Literal<N>& in) {
    Converted<N> out{};
    std::size_t i = 0;
    while (i + 1 < N) {
        const auto c = static_cast<unsigned char>(in.bytes[i]);
        char32_t cp = 0;
        int extra = 0;
        if (c < 0x80) { cp = c; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else throw "invalid UTF-8 in a literal";
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(in.bytes[i + k]);
            if ((cc & 0xC0) != 0x80) throw "invalid UTF-8 in a literal";
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += 1 + extra;
        const int b = fromCodePoint(cp);
        if (b < 0) throw "character outside Windows-1251 in a literal";
        out.bytes[out.length++] = static_cast<char>(b);
    }
    return out;
}

template <Utf8Literal S>
struct Storage {
    static constexpr Converted value = convert(S);
    // The literal is this view, kept beside its bytes: a view made anew by
    // the operator inside the initialiser of a std::string crashes clang 14.
    static constexpr std::string_view view{value.bytes, value.length};
};

}  // namespace plexa::cp1251

// "Текст"_w is the Windows-1251 form of the literal, fixed at compile time.
template <plexa::cp1251::Utf8Literal S>
constexpr const std::string_view& operator""_w() {
    return plexa::cp1251::Storage<S>::view;
}

// "Текст"_ws: the Windows-1251 literal as a std::string, for texts that
// are put together with others.
template <plexa::cp1251::Utf8Literal S>
std::string operator""_ws() {
    return std::string(operator""_w<S>());
}
