#include <cctype>

#include "data/DbDriver.h"

namespace plexa::data {
namespace {

bool isNameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
}

// Length of a quoted section starting at i (quote doubled inside = escaped).
std::size_t quotedLength(const std::string& s, std::size_t i) {
    const char quote = s[i];
    std::size_t j = i + 1;
    while (j < s.size()) {
        if (s[j] == quote) {
            if (j + 1 < s.size() && s[j + 1] == quote) {
                j += 2;
                continue;
            }
            return j + 1 - i;
        }
        ++j;
    }
    return s.size() - i;
}

std::size_t commentLength(const std::string& s, std::size_t i) {
    if (s.compare(i, 2, "--") == 0) {
        const std::size_t end = s.find('\n', i);
        return (end == std::string::npos ? s.size() : end) - i;
    }
    if (s.compare(i, 2, "/*") == 0) {
        const std::size_t end = s.find("*/", i + 2);
        return (end == std::string::npos ? s.size() : end + 2) - i;
    }
    return 0;
}

}  // namespace

TParsedStatement ParseNamedParameters(const std::string& s, bool numbered) {
    TParsedStatement out;
    out.sql.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\'' || c == '"') {
            const std::size_t n = quotedLength(s, i);
            out.sql.append(s, i, n);
            i += n;
        } else if (const std::size_t n = commentLength(s, i)) {
            out.sql.append(s, i, n);
            i += n;
        } else if (c == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            out.sql += "::";  // a cast, not a parameter
            i += 2;
        } else if (c == ':' && i + 1 < s.size() && isNameChar(s[i + 1])) {
            std::size_t j = i + 1;
            while (j < s.size() && isNameChar(s[j])) ++j;
            out.names.push_back(s.substr(i + 1, j - i - 1));
            out.sql += numbered ? "$" + std::to_string(out.names.size()) : "?";
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

}  // namespace plexa::data
