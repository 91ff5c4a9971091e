/*
 * Builds the text that names a payment document: the invoice part if there is one, at most one
 * cash document after it, and a mark in front when the document is not active. DocumentDesignation
 * gathers the parts from a row and asks for the Full style; code that already holds the values
 * fills TDesignationParts and calls Designation itself.
 */
#include "payments/uPayDescr.h"

#include <cstdio>

#include "data/strAndcode.h"
#include "platform/Cp1251.h"

namespace plexa::payments {
namespace {

constexpr double kNone = -1;

// Each prefix ends in a space, so the number can follow directly. An 'A' with VAT is "ДФ " in the
// earlier designations and "Ф " otherwise; a debit note without VAT is "ДИ " in both. An unknown
// mark gives no prefix, and the number stands bare.
std::string_view InvoicePrefix(const TDesignationParts& parts, bool earlierDesignations) {
    const bool withVAT = parts.InvoiceType == 'D';
    switch (parts.SecondInvType) {
        case 'A':
            if (!earlierDesignations) return "Ф "_w;
            return withVAT ? "ДФ "_w : "ОФ "_w;
        case 'B': return earlierDesignations && withVAT ? "ДДИ "_w : "ДИ "_w;
        case 'C': return earlierDesignations && withVAT ? "ДКИ "_w : "КИ "_w;
        default: return {};
    }
}

std::string NumberText(double number, TDesignationStyle style) {
    if (style == TDesignationStyle::Full) return data::FloatToStr(number);
    char text[64];
    // Rounds to a whole number, so 12.0 gives "12"; the size limit cuts an overlong text instead
    // of writing past the buffer.
    std::snprintf(text, sizeof text, "%.0f", number);
    return text;
}

// The one cash document named, by preference.
std::string CashDocument(const TDesignationParts& parts, TDesignationStyle style) {
    // ", ПКO ": the last letter is a Latin O, as the programs sharing the
    // database have always written it.
    if (parts.PKWNum != kNone) return std::string(", ПКВ "_w) + NumberText(parts.PKWNum, style);
    if (parts.PKONum != kNone) return std::string(", ПК"_w) + "O " + NumberText(parts.PKONum, style);
    // From here on 0 also counts as no document, while for the two numbers above only -1 does.
    if (parts.BONum > 0) return std::string(", РБП "_w) + NumberText(parts.BONum, style);
    if (style == TDesignationStyle::Full && parts.RKONum > 0)
        return std::string(", РКО "_w) + NumberText(parts.RKONum, style);
    return {};
}

// The number of a column; NULL and a missing column count as none.
double Number(const data::TDataSet& row, const char* column) {
    // A column the query did not select reads as no number instead of failing.
    const int index = row.fieldIndex(column);
    if (index < 0) return kNone;
    const data::TField field = row.field(static_cast<std::size_t>(index));
    return field.isNull() ? kNone : field.asFloat();
}

// A missing column and an empty text both give '\0'. For IN_ANUL this means the document is marked
// as not active, since only 'A' is active.
char Mark(const data::TDataSet& row, const char* column) {
    const int index = row.fieldIndex(column);
    if (index < 0) return '\0';
    const std::string text = row.field(static_cast<std::size_t>(index)).asString();
    return text.empty() ? '\0' : text.front();
}

}  // namespace

std::string Designation(const TDesignationParts& parts, TDesignationStyle style) {
    std::string text;
    if (parts.InvoiceNum != kNone) {
        const bool earlier = style == TDesignationStyle::Short || parts.Flag2007 == 'F';
        text += InvoicePrefix(parts, earlier);
        text += NumberText(parts.InvoiceNum, style) + " ";
    }
    text += CashDocument(parts, style);
    // Without an invoice number the text begins with the cash document's separator: ", ПКВ 5"
    // becomes "ПКВ 5". After an invoice number the comma stays, as in "Ф 12 , ПКВ 5".
    if (!text.empty() && text.front() == ',') {
        text.front() = ' ';
        text = strAndcode::trimmed(text);
    }
    // Tested before the mark is added, because "А " in front would make the text non-empty and
    // keep the comment out.
    if (text.empty() && style == TDesignationStyle::Full && parts.HasComment) text = parts.Comment;
    if (parts.Anul != 'A') text = std::string("А "_w) + text;
    return text;
}

std::string DocumentDesignation(const data::TDataSet& row) {
    if (row.isEmpty() || row.eof()) return {};
    const int id = row.fieldIndex("IN_ID");
    // Without this check a row with a NULL id and blank columns would be named by the bare mark "А
    // ".
    if (id < 0 || row.field(static_cast<std::size_t>(id)).isNull()) return {};
    TDesignationParts parts;
    parts.InvoiceNum = Number(row, "IN_INVOICENUM");
    parts.PKWNum = Number(row, "IN_PKWNUM");
    parts.PKONum = Number(row, "IN_PKONUM");
    parts.BONum = Number(row, "IN_BONUM");
    parts.RKONum = Number(row, "IN_RKONUM");
    parts.Flag2007 = Mark(row, "IN_FLAG2007");
    parts.SecondInvType = Mark(row, "IN_SECONDINVTYPE");
    parts.InvoiceType = Mark(row, "IN_INVOICETYPE");
    parts.Anul = Mark(row, "IN_ANUL");
    const int comment = row.fieldIndex("IN_COMMENT");
    parts.HasComment = comment >= 0;
    if (parts.HasComment) parts.Comment = row.field(static_cast<std::size_t>(comment)).asString();
    return Designation(parts, TDesignationStyle::Full);
}

}  // namespace plexa::payments
