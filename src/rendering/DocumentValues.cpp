/*
 * Turns the header columns of a payment document into the texts and flags its printed forms need.
 * Every typed reader goes through the one lookup Value(), which answers a null variant when there
 * are no rows or no such column, so the display texts and the flags built on the readers need no
 * checks of their own.
 */
#include "rendering/DocumentValues.h"

#include <cmath>

#include "platform/Cp1251.h"
#include "rendering/ValueFormat.h"

namespace plexa::rendering {

std::string DisplayNumber(double number) {
    std::string text = FixedPoint(number, 0, 10);
    for (char& c : text)
        if (c == ' ') c = '0';
    return text;
}

std::string DisplayDate(dates::TDateTime date) { return dates::formatDate(date) + std::string(" г."_w); }

std::string FormatCaption(std::string_view caption, std::initializer_list<std::string_view> texts) {
    std::string out;
    auto next = texts.begin();
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // A "%" before another character, or at the very end, is copied as it stands: "5% net"
        // stays "5% net". Inserted texts are not scanned again, so a "%s" inside a name is printed
        // and takes no text.
        if (caption[i] == '%' && i + 1 < caption.size()) {
            if (caption[i + 1] == 's') {
                if (next != texts.end()) out += *next++;
                ++i;
                continue;
            }
            if (caption[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += caption[i];
    }
    return out;
}

const data::TVariant& TDocumentValues::Value(std::string_view column) const {
    // Returned by reference, so the null has to outlive the call.
    static const data::TVariant kNull = data::TVariant::null();
    if (rows_->isEmpty()) return kNull;
    const int index = rows_->fieldIndex(column);
    if (index < 0) return kNull;
    const std::size_t row = rows_->eof() ? 0 : rows_->recNo();
    return rows_->valueAt(row, static_cast<std::size_t>(index));
}

bool TDocumentValues::IsNull(std::string_view column) const { return Value(column).isClear(); }
std::string TDocumentValues::Text(std::string_view column) const { return Value(column).asString(); }
double TDocumentValues::Number(std::string_view column) const { return Value(column).asDouble(); }
dates::TDateTime TDocumentValues::Date(std::string_view column) const { return Value(column).asDateTime(); }

std::string TDocumentValues::DisplayPerEGN() const {
    if (Text("IN_QSTYLE") == "F") return Text("IN_PERMOLNAME").empty() ? std::string() : Text("IN_PEREGN");
    return Text("IN_PEREGN");
}

std::string TDocumentValues::DisplayPerDanN() const {
    if (Text("IN_QSTYLE") == "F") return Text(Text("IN_PERMOLNAME").empty() ? "IN_PEREGN" : "IN_PERDANN");
    return Text("IN_PERDANN");
}

TDocumentFlags TDocumentValues::Flags(double sumOfVatRates) const {
    TDocumentFlags flags;
    flags.notCash = Text("IN_PAYWAY") != "C";
    // The 0.01 limit keeps rounding residue from counting as VAT: 0.004 does not, -0.01 in
    // IN_PAYDDS does, since its sign is dropped.
    flags.hasVat = std::fabs(Number("IN_PAYDDS")) >= 0.01 || sumOfVatRates >= 0.01;
    flags.newStyleLines = Text("IN_QSTYLE") == "T";
    flags.interestColumn = Text("IN_NEWSTYLE") != "T";
    return flags;
}

}  // namespace plexa::rendering
