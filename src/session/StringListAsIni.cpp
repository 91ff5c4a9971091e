/*
 * Splits a settings text into lines and finds name=value pairs by scanning the lines in order. The
 * typed reads build on each other: ReadBool uses ReadInteger, which parses what ReadString
 * returns, so an unusable number ends in the caller's default. The print settings are filled
 * through the same chain.
 */
#include "session/StringListAsIni.h"

#include <charconv>

#include "platform/Cp1251.h"

namespace plexa {

namespace {

// std::from_chars accepts a minus sign but no plus, so one leading plus is dropped first. The
// whole text has to be consumed: "+12" gives 12, while "12 " and numbers too large for int fail.
// After a failure value may already have been changed ("12x" leaves 12), so callers must check the
// result first.
bool ParseDecimal(std::string_view text, int& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

void TStringListIni::SetText(std::string_view text) {
    lines_.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines_.emplace_back(text.substr(start, end - start));
        // Steps onto the LF of a CR LF pair so that the pair counts as one break. "A\r\n\r\nB"
        // gives "A", an empty line and "B".
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
}

// The returned pointer refers into lines_ and is no longer valid once SetText or Add changes the
// list. valueStart is set only on a match. For "A=B=C" it is 2, so the value is "B=C".
const std::string* TStringListIni::FindValueLine(std::string_view name, std::size_t& valueStart) const {
    for (const std::string& line : lines_) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        if (cp1251::equalIgnoringCase1251(std::string_view(line).substr(0, equals), name)) {
            valueStart = equals + 1;
            return &line;
        }
    }
    return nullptr;
}

std::string TStringListIni::ReadString(std::string_view name, std::string_view defaultValue) const {
    std::size_t valueStart = 0;
    const std::string* line = FindValueLine(name, valueStart);
    return line ? line->substr(valueStart) : std::string(defaultValue);
}

int TStringListIni::ReadInteger(std::string_view name, int defaultValue) const {
    int value = 0;
    return ParseDecimal(ReadString(name, ""), value) ? value : defaultValue;
}

bool TStringListIni::ReadBool(std::string_view name, bool defaultValue) const {
    return ReadInteger(name, defaultValue ? 1 : 0) != 0;
}

TPrintSettings ReadPrintSettings(const TStringListIni& lines) {
    TPrintSettings s;
    // The field is both default and target, so its initial value in the struct survives a missing
    // or unreadable entry: AddAccAppOrder stays true for "abc" and turns false for "0".
    const auto read = [&lines](std::string_view name, bool& value) { value = lines.ReadBool(name, value); };
    read("AddAccApp", s.AddAccApp);
    read("AddAccAppOrder", s.AddAccAppOrder);
    read("PrintBankDddsAccToInvoice", s.PrintBankDddsAccToInvoice);
    read("PrintOrderVoucher", s.PrintOrderVoucher);
    read("PrintInvVoucher", s.PrintInvVoucher);
    read("PrintFullBankInfo", s.PrintFullBankInfo);
    read("PrintBankInfoOnlyNotCash", s.PrintBankInfoOnlyNotCash);
    read("PrintAppAboutInInv", s.PrintAppAboutInInv);
    read("PrintAppAboutInOrder", s.PrintAppAboutInOrder);
    read("PrintIBANInfo", s.PrintIBANInfo);
    read("PrintAddInfoOnInvoices", s.PrintAddInfoOnInvoices);
    read("PrintPayTextForTaxi", s.PrintPayTextForTaxi);
    read("PrintPayTextForRents", s.PrintPayTextForRents);
    read("PrintMOLtoInvoice", s.PrintMOLtoInvoice);
    read("PrintUnitPrefix", s.PrintUnitPrefix);
    read("PrintUnitName", s.PrintUnitName);
    return s;
}

TPrintSettings ParsePrintSettings(const std::string& blobText) {
    TStringListIni lines;
    lines.SetText(blobText);
    return ReadPrintSettings(lines);
}

}  // namespace plexa
