#pragma once
// Small settings texts of name=value lines, read like one section of a
// settings file, and the print settings kept in such a text.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plexa {

// A list of text lines read like one section of a settings file. A line's
// name is the text before its first "="; names are compared without regard
// to letter case; the first line with a matching name wins. Names and values
// are taken exactly as they stand (no blanks removed).
class TStringListIni {
public:
    TStringListIni() = default;
    explicit TStringListIni(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    // Replaces the lines by the text split at line breaks (CR, LF or CR LF);
    // a break at the very end does not add an empty line.
    void SetText(std::string_view text);
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    const std::vector<std::string>& Lines() const noexcept { return lines_; }

    // The value of the first line with that name, also when it is empty;
    // the default when no line has the name.
    std::string ReadString(std::string_view name, std::string_view defaultValue) const;
    // The value as a decimal integer; the default when the name is missing,
    // the value empty or not an integer.
    int ReadInteger(std::string_view name, int defaultValue) const;
    // True when the integer read with the default 1 or 0 is not 0.
    bool ReadBool(std::string_view name, bool defaultValue) const;

private:
    const std::string* FindValueLine(std::string_view name, std::size_t& valueStart) const;

    std::vector<std::string> lines_;
};

// Switches for parts of the rendered payment documents. The defaults are
// those of an installation that stored none.
struct TPrintSettings {
    bool AddAccApp = false;                 // invoice ends with the accounts appendix
    bool AddAccAppOrder = true;             // cash document ends with the accounts appendix
    bool PrintBankDddsAccToInvoice = false; // invoice head prints the issuer's bank lines
    bool PrintOrderVoucher = false;         // a voucher comes with a cash receipt order
    bool PrintInvVoucher = false;           // a voucher comes with the invoice
    bool PrintFullBankInfo = false;         // invoice carries a bank appendix
    bool PrintBankInfoOnlyNotCash = false;  // bank lines and appendix only when not paid in cash
    bool PrintAppAboutInInv = false;        // invoice ends with the about line
    bool PrintAppAboutInOrder = false;      // cash document ends with the about line
    bool PrintIBANInfo = false;             // bank data in IBAN form
    bool PrintAddInfoOnInvoices = false;    // correspondence address and tax offices on invoices
    bool PrintPayTextForTaxi = true;        // payment text on documents of tax payments
    bool PrintPayTextForRents = true;       // payment text on documents of rent payments
    bool PrintMOLtoInvoice = false;         // accountable persons of both parties on invoices
    bool PrintUnitPrefix = false;           // document numbers followed by "-" and the prefix
    bool PrintUnitName = false;             // unit name under the operator's name

    bool operator==(const TPrintSettings&) const = default;
};

// The print settings kept in the lines; every missing or unreadable name
// keeps its default, names not listed are ignored.
TPrintSettings ReadPrintSettings(const TStringListIni& lines);
// The same for the stored text of the settings record (empty: all defaults).
TPrintSettings ParsePrintSettings(const std::string& blobText);

}  // namespace plexa
