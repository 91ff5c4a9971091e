#pragma once
// Small stateless text helpers shared by the whole library: trimming by a
// character set, splitting, quoting, clearing names and identity numbers so
// that they compare equal whatever their punctuation and case, the check
// digits of personal (EGN) and company (BULSTAT) numbers, and temporary file
// names. Dates are read in data/DateUtils, the dialect's SQL of the current
// moment is in data/SimpleDatabase, the user's folder and the network
// identity in platform/.
//
// All texts are Windows-1251 byte strings.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace plexa::strAndcode {

// A set of single-byte characters.
class TCharSet {
public:
    constexpr TCharSet() = default;
    constexpr explicit TCharSet(std::string_view members) {
        for (char c : members) members_[static_cast<unsigned char>(c)] = true;
    }
    constexpr bool contains(char c) const { return members_[static_cast<unsigned char>(c)]; }

private:
    std::array<bool, 256> members_{};
};

// Backspace, line feed, carriage return and blank.
inline constexpr TCharSet kBlankSet{std::string_view{"\x08\x0A\x0D\x20", 4}};
inline constexpr TCharSet kDigits{"0123456789"};
// Punctuation and blanks that do not count when names and numbers are compared.
inline constexpr TCharSet kClearingSet{" !\"#'*+,-./:;?\\_"};

// The text without the set's characters at both ends.
std::string trimBySet(std::string_view text, const TCharSet& set);
// The text without blanks and control characters (codes 0 to 32) at both ends.
std::string trimmed(std::string_view text);

struct TSplitResult {
    bool found = false;
    std::string before;
    std::string after;
};

// Splits at the first separator of the list that occurs in the text at all,
// at its first occurrence. When none occurs: not found, the whole text before.
TSplitResult splitAtSeparators(std::string_view text, const std::vector<std::string>& separators);

// The text without the characters of the clearing set, upper-cased.
std::string clearText(std::string_view text);

// Every double-quote character doubled.
std::string doubleQuotes(std::string_view text);

// The check digit rule of the Bulgarian personal number (EGN).
bool isValidPersonalNumber(std::string_view text);

// The check digit rules of the Bulgarian company number (BULSTAT, 9 or 13 digits).
bool isValidCompanyNumber(std::string_view text);

// A new file name in folder: the time of day as a fraction of the day times
// 100000 (whole part), three random capitals "A".."X" and the extension.
// A missing folder is created with its parents. folder is expected to end
// with "/" and extension to start with ".".
std::string temporaryFileName(const std::string& folder, std::string_view extension);

}  // namespace plexa::strAndcode
