#include <string_view>

#include "data/DbDriver.h"

namespace plexa::data {
namespace {

// Letters, digits, "_" and "$" of ASCII, and every byte above it (Cyrillic
// letters of Windows-1251), whatever the process locale says.
bool isNameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '_' || c == '$' ||
           u >= 0x80;
}

// The end of a quoted section that starts at i; a doubled quote inside is
// part of it. An unclosed section runs to the end.
std::size_t endOfQuoted(std::string_view s, std::size_t i) {
    const char quote = s[i];
    for (std::size_t at = i + 1;;) {
        const std::size_t close = s.find(quote, at);
        if (close == std::string_view::npos) return s.size();
        if (close + 1 < s.size() && s[close + 1] == quote) {
            at = close + 2;
            continue;
        }
        return close + 1;
    }
}

// The end of a comment starting at i ("--" to the end of the line, or
// "/*" to "*/"); i itself when no comment starts there.
std::size_t endOfComment(std::string_view s, std::size_t i) {
    if (i + 1 >= s.size()) return i;
    if (s[i] == '-' && s[i + 1] == '-') {
        const std::size_t end = s.find('\n', i + 2);
        return end == std::string_view::npos ? s.size() : end;
    }
    if (s[i] == '/' && s[i + 1] == '*') {
        const std::size_t end = s.find("*/", i + 2);
        return end == std::string_view::npos ? s.size() : end + 2;
    }
    return i;
}

}  // namespace

// One pass over the text: quoted sections and comments are skipped whole,
// and the text between markers is copied in pieces, not byte by byte.
TParsedStatement ParseNamedParameters(const std::string& statement, bool numbered) {
    const std::string_view s(statement);
    TParsedStatement out;
    out.sql.reserve(s.size());
    std::size_t copied = 0;  // s[copied, i) is still to be copied
    std::size_t i = 0;
    while (i < s.size()) {
        switch (s[i]) {
            case '\'':
            case '"': i = endOfQuoted(s, i); break;
            case '-':
            case '/': {
                const std::size_t end = endOfComment(s, i);
                i = end > i ? end : i + 1;
                break;
            }
            case ':': {
                if (i + 1 < s.size() && s[i + 1] == ':') {  // a cast, not a parameter
                    i += 2;
                    break;
                }
                std::size_t end = i + 1;
                while (end < s.size() && isNameChar(s[end])) ++end;
                if (end == i + 1) {
                    ++i;
                    break;
                }
                out.sql.append(s.substr(copied, i - copied));
                out.names.emplace_back(s.substr(i + 1, end - i - 1));
                if (numbered) out.sql.append("$").append(std::to_string(out.names.size()));
                else out.sql += '?';
                copied = i = end;
                break;
            }
            default: ++i;
        }
    }
    out.sql.append(s.substr(copied));
    return out;
}

}  // namespace plexa::data
