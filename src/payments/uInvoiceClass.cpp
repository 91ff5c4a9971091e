/*
 * Copies one Invoices row and its InDetail lines into an object that afterwards answers from
 * memory. Load empties the object, reads the header and then the lines; the accessors work on what
 * it copied. ShortDesignation passes the copied numbers and marks to the shared Designation
 * function, so the wording is decided there.
 */
#include "payments/uInvoiceClass.h"

#include "data/ConnectionFactory.h"
#include "payments/uPayDescr.h"

namespace plexa::payments {
namespace {

constexpr const char* kHeaderQueryName = "InvoiceClass.Header";
constexpr const char* kLinesQueryName = "InvoiceClass.Lines";
constexpr double kNone = -1;

// An empty text becomes '\0', the same value Clear sets, so a blank mark looks like one that was
// not loaded.
char Mark(const data::TDataSet& row, const char* column) {
    const std::string text = row.fieldByName(column).asString();
    return text.empty() ? '\0' : text.front();
}

// A stored 0 stays 0 and is not the same as NULL: Designation still prints an invoice number of 0,
// but leaves out one of -1.
double Number(const data::TDataSet& row, const char* column) {
    const data::TField field = row.fieldByName(column);
    return field.isNull() ? kNone : field.asFloat();
}

}  // namespace

TInvoiceClass::TInvoiceClass() = default;
TInvoiceClass::~TInvoiceClass() = default;

// A field left out here would keep the value of the earlier document after a failed Load.
void TInvoiceClass::Clear() {
    ID = 0;
    PayWay = Anul = InvoiceType = SecondInvType = '\0';
    PaySum = PayDDS = 0;
    OperatorID = 0;
    OperatorName.clear();
    PayDate = 0;
    InvoiceNum = PKONum = PKWNum = BONum = kNone;
    lines_.clear();
    loaded_ = false;
}

bool TInvoiceClass::Load(int32_t invoiceId) {
    Clear();
    {
        data::TPooledQuery query(data::DataManager(), kHeaderQueryName);
        query->reset();
        query->paramByName("in_id").setAsInteger(invoiceId);
        data::TDataSet& row = *query->run("select * from invoices where IN_ID = :in_id", true);
        // Nothing has been assigned since Clear, so the object is still empty when this is raised.
        if (row.isEmpty()) throw EInvoiceNotFound("Invoice with id " + std::to_string(invoiceId) + " was not found.");
        row.first();
        ID = row.fieldByName("IN_ID").asInteger();
        PayWay = Mark(row, "IN_PAYWAY");
        Anul = Mark(row, "IN_ANUL");
        InvoiceType = Mark(row, "IN_INVOICETYPE");
        SecondInvType = Mark(row, "IN_SECONDINVTYPE");
        PaySum = row.fieldByName("IN_PAYSUM").asFloat();
        PayDDS = row.fieldByName("IN_PAYDDS").asFloat();
        OperatorID = row.fieldByName("IN_OPERATORID").asInteger();
        OperatorName = row.fieldByName("IN_OPERATORNAME").asString();
        PayDate = row.fieldByName("IN_PAYDATE").asDateTime();
        InvoiceNum = Number(row, "IN_INVOICENUM");
        PKONum = Number(row, "IN_PKONUM");
        PKWNum = Number(row, "IN_PKWNUM");
        BONum = Number(row, "IN_BONUM");
    }
    data::TPooledQuery query(data::DataManager(), kLinesQueryName);
    query->reset();
    query->paramByName("id_id").setAsInteger(invoiceId);
    data::TDataSet& rows = *query->run("select * from InDetail where ID_ID = :id_id order by ID_NO", true);
    // Index 0 becomes the line with the lowest ID_NO. A document without lines loads normally and
    // has a LineCount() of 0.
    for (rows.first(); !rows.eof(); rows.next()) {
        auto line = std::make_unique<TInvoiceDetailClass>();
        line->VID = rows.fieldByName("ID_VID").asInteger();
        line->Sum = rows.fieldByName("ID_SUM").asFloat();
        line->DDS = rows.fieldByName("ID_DDS").asFloat();
        line->DDSPercent = rows.fieldByName("ID_DDSPERCENT").asFloat();
        line->Interest = rows.fieldByName("ID_LIHVI").asFloat();
        line->Total = rows.fieldByName("ID_ALL").asFloat();
        line->Text = rows.fieldByName("ID_TEXT").asString();
        lines_.push_back(std::move(line));
    }
    // Set last: if reading the lines raises, the header fields are already filled, but Loaded()
    // stays false and ShortDesignation gives an empty text.
    loaded_ = true;
    return true;
}

const TInvoiceDetailClass& TInvoiceClass::Line(std::size_t index) const {
    if (index >= lines_.size())
        throw Exception("TInvoiceClass: line " + std::to_string(index) + " of " + std::to_string(lines_.size()) +
                        " does not exist.");
    return *lines_[index];
}

// RKONum, Flag2007 and the comment keep their defaults, because the Short style reads none of
// them.
std::string TInvoiceClass::ShortDesignation() const {
    if (!loaded_) return {};
    TDesignationParts parts;
    parts.InvoiceNum = InvoiceNum;
    parts.PKWNum = PKWNum;
    parts.PKONum = PKONum;
    parts.BONum = BONum;
    parts.SecondInvType = SecondInvType;
    parts.InvoiceType = InvoiceType;
    parts.Anul = Anul;
    return Designation(parts, TDesignationStyle::Short);
}

}  // namespace plexa::payments
