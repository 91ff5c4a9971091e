#pragma once
// Small stateless text helpers shared by the whole library: trimming by a
// character set, splitting, clearing names and identity numbers so that they
// compare equal whatever their punctuation and case, the check digits of
// personal (EGN) and company (BULSTAT) numbers, date parsing, temporary file
// names, the user's folder and the network identity of this computer.
//
// All texts are Windows-1251 byte strings.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/DateUtils.h"
#include "data/DbDriver.h"

namespace plexa::strAndcode {

using dates::TDateTime;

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

// 1-based position of the last occurrence of what in text; 0 when absent
// (also for an empty what).
std::size_t lastPosition(std::string_view what, std::string_view text);

// The text without the characters of the clearing set, upper-cased.
std::string clearText(std::string_view text);

// A settlement name reduced for comparison: without the leading "С." / "ГР."
// (village / town) marks, cleared and upper-cased.
std::string clearSettlementName(std::string_view text);

// Every double-quote character doubled.
std::string doubleQuotes(std::string_view text);

// The check digit rule of the Bulgarian personal number (EGN).
bool isValidPersonalNumber(std::string_view text);

// The check digit rules of the Bulgarian company number (BULSTAT, 9 or 13 digits).
bool isValidCompanyNumber(std::string_view text);

// Reads the date of a text: only the part before the first blank counts;
// "M/d/yyyy" when that part contains "/", else "dd.mm.yyyy". Day and month
// may have one or two digits, the year has four. The result is the day
// without time; nullopt for a text that is not a valid date.
std::optional<TDateTime> parseDate(std::string_view text);
// The same; on failure returns false and leaves date unchanged.
bool parseDate(std::string_view text, TDateTime& date);

// "dd.mm.yyyy hh:nn".
std::string dateTimeText(TDateTime value);

struct TDayMonth {
    int day = 0;
    int month = 0;
};

// A code of the form month*100 + day (1231 is 31 December).
TDayMonth splitDayMonthCode(int code);

// The SQL expression of the current moment for a database dialect
// (1 Firebird/InterBase, 2 PostgreSQL, 3 Oracle).
std::string currentTimestampExpression(data::TDialect dialect);

// A new file name in folder: the time of day as a fraction of the day times
// 100000 (whole part), three random capitals "A".."X" and the extension.
// A missing folder is created with its parents. folder is expected to end
// with "/" and extension to start with ".".
std::string temporaryFileName(const std::string& folder, std::string_view extension);

// The user's profile folder ($USERPROFILE, else $HOME), else the system's
// temporary folder; always ending with "/".
std::string userFolder();

// The physical address of the first Ethernet adapter as lower-case hex
// without separators; empty when there is none.
std::string firstAdapterAddress();
// The IPv4 addresses of this computer's host name, dotted, joined by ",".
std::string ipAddresses();
// The first of those addresses; empty when the name cannot be resolved.
std::string firstIpAddress();
// The host name of a dotted address by reverse lookup; empty on failure.
std::string hostNameOfAddress(std::string_view dottedAddress);

}  // namespace plexa::strAndcode
