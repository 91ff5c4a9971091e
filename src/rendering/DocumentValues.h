#pragma once
// The values of a payment document as its printed texts show them: the
// header columns read from the current row of the line source, their
// display texts (numbers of ten digits, dates with "г."), the document
// flags and the captions completed like a format ("%s" by "%s").
#include <initializer_list>
#include <string>
#include <string_view>

#include "data/DataSet.h"
#include "data/DateUtils.h"
#include "platform/Cp1251.h"

namespace plexa::rendering {

// "%10.0f" with every blank turned into "0": 123 gives 0000000123.
std::string DisplayNumber(double number);
// "dd.mm.yyyy г.".
std::string DisplayDate(dates::TDateTime date);
// A caption used as a format: each "%s" in turn replaced by the next text
// (a missing one by the empty text); "%%" stands for "%".
std::string FormatCaption(std::string_view caption, std::initializer_list<std::string_view> texts);

// The document flags, fixed before any text is filled.
struct TDocumentFlags {
    bool notCash = false;         // not paid in cash
    bool hasVat = false;          // the document carries VAT
    bool newStyleLines = false;   // the lines in the current style
    bool interestColumn = false;  // the earlier-style lines show the interest
};

// The header values of the document: columns of the current row of the
// rows (the first row once the rows are read to the end). Without rows,
// or for a column the rows lack, every value is null: an empty text, 0.
class TDocumentValues {
public:
    explicit TDocumentValues(const data::TDataSet& rows) : rows_(&rows) {}

    bool IsNull(std::string_view column) const;
    // The column's text ("" for null).
    std::string Text(std::string_view column) const;
    double Number(std::string_view column) const;
    dates::TDateTime Date(std::string_view column) const;

    // The display text of a number column (IN_PKONum, in_InvoiceNum...)
    // and of a date column (IN_PayDate, IN_LEADINDATE).
    std::string DisplayNumberOf(std::string_view column) const { return DisplayNumber(Number(column)); }
    std::string DisplayDateOf(std::string_view column) const { return DisplayDate(Date(column)); }
    // IN_PerEGN and IN_PerDanN: under the style "F" a person without an
    // accountable person shows no EGN, and its EGN in place of the tax number.
    std::string DisplayPerEGN() const;
    std::string DisplayPerDanN() const;

    TDocumentFlags Flags(double sumOfVatRates) const;

private:
    const data::TVariant& Value(std::string_view column) const;

    const data::TDataSet* rows_;
};

}  // namespace plexa::rendering
