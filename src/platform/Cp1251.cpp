/*
 * Converts whole Windows-1251 strings, one byte at a time, with the header's byte tables. Changing
 * the case keeps the length, because each byte maps to one byte. Going to UTF-8 turns a byte into
 * one to three bytes, and coming back turns a sequence into one byte, or '?' where there is none.
 */
#include "platform/Cp1251.h"

namespace plexa::cp1251 {

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(toUpper(static_cast<unsigned char>(c)));
    return out;
}

std::string lower(std::string_view text) {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b) t[b] = static_cast<unsigned char>(b);
        // Inverts toUpper: 0xE0 has the upper case 0xC0, so t[0xC0] becomes 0xE0. Bytes that are
        // nobody's upper case keep the identity set above.
        for (int b = 255; b >= 0; --b) {
            const unsigned char up = toUpper(static_cast<unsigned char>(b));
            if (up != b) t[up] = static_cast<unsigned char>(b);
        }
        return t;
    }();
    std::string out(text);
    for (char& c : out) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return out;
}

std::string toUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char ch : text) {
        const char32_t cp = toCodePoint(static_cast<unsigned char>(ch));
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // Byte 0x88 is U+20AC and becomes E2 82 AC; a Cyrillic 0xC0 is U+0410 and takes the
            // two-byte branch as D0 90.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string fromUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // A sequence cut off by the end of the text is refused before its missing bytes are read:
        // a lone D0 gives 0 + 1 >= 1, hence '?'. For ASCII the added 1 keeps the test false.
        if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
            out += '?';
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Only the lead byte is skipped, so the byte that broke the sequence is read afresh: D0
        // followed by 'A' gives "?A".
        if (!ok) { out += '?'; ++i; continue; }
        const int b = fromCodePoint(cp);
        out += b < 0 ? '?' : static_cast<char>(b);
        i += 1 + extra;
    }
    return out;
}

}  // namespace plexa::cp1251
