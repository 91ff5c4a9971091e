/*
 * Writes new tax orders into TaxOrders and then reports them to a listener. CreateOrders inserts
 * the orders whose NewID is still -1, and only when all inserts succeeded does AnnounceOrders look
 * up each order's tax and call OnOrderCreated. Texts and prices pass through the Stored functions
 * on their way into the row, while the order in memory keeps its own values. No code here opens a
 * transaction, so a caller that needs all orders or none must open one around CreateOrders.
 */
#include "taxorders/NewTaxOrder.h"

#include <charconv>

#include "data/ConnectionFactory.h"
#include "session/SessionState.h"
#include "data/strAndcode.h"
#include "platform/Cp1251.h"
#include "reference/uDDSValues.h"

namespace plexa::taxorders {
namespace {

constexpr std::size_t kMaxOrderText = 250;

constexpr const char* kInsertOrderSql =
    "insert into TaxOrders (TO_ID, TO_TaxID, TO_PerID, TO_Price, TO_OrderOpId, TO_ValidDate, TO_MustPayDate, "
    "TO_No, TO_TEXT, TO_GROUP, TO_DOCID, to_extnumber, to_appchar, to_includeinvoiceindds, TO_Measure, "
    "TO_SinglePrice, TO_Quantity, TO_PriceType, to_leadtaxid, to_type, to_interest_leadtaxid) values (:TO_ID, "
    ":TO_TaxID, :TO_PerID, :TO_Price, :TO_OrderOpId, :TO_ValidDate, :TO_MustPayDate, :TO_No, :TO_TEXT, "
    ":TO_GROUP, :TO_DOCID, :to_extnumber, :to_appchar, :to_includeinvoiceindds, :TO_Measure, :TO_SinglePrice, "
    ":TO_Quantity, :TO_PriceType, :to_leadtaxid, :to_type, :to_interest_leadtaxid)";
constexpr const char* kSelectTaxVATSql = "select Tax_DDS, Tax_Text from taxi where TAX_ID = :TAX_ID";
constexpr const char* kOrderGenerator = "TO_ID_GEN";

// Names of the pooled statement objects.
constexpr const char* kGeneratorQueryName = "TNewTaxOrderList.NewOrderID";
constexpr const char* kInsertQueryName = "TNewTaxOrderList.DBCreateOrder";
constexpr const char* kTaxQueryName = "TNewTaxOrderList.CreateOrders";

// The value a decimal text with that many decimals gives back.
double RoundedByText(double value, int decimals) {
    // 400 characters hold the longest finite double in fixed notation: a sign, 309 digits, the
    // point and up to four decimals.
    char buffer[400];
    // The exact binary value decides the rounding: 2.675 is held slightly below itself, so two
    // decimals give "2.67" and 2.67 comes back.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (written.ec != std::errc()) return value;
    double back = value;
    std::from_chars(buffer, written.ptr, back);
    return back;
}

std::string MessageOf(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Exception*>(&e)) return own->message();
    return e.what();
}

}  // namespace

dates::TDateTime LatestValidDate() { return dates::encodeDate(2050, 1, 1); }
dates::TDateTime EarliestDueDate() { return dates::encodeDate(1995, 1, 1); }

std::string StoredOrderText(const std::string& text) {
    // Cutting comes before doubling, so a pair of doubled quotes is never split; 250 characters
    // with two quotes among them become 252.
    return strAndcode::doubleQuotes(std::string_view(text).substr(0, kMaxOrderText));
}

double StoredPrice(double price) { return RoundedByText(price, 2); }
double StoredSinglePrice(double singlePrice) { return RoundedByText(singlePrice, 4); }

TNewTaxOrder& TNewTaxOrderList::Add() {
    // Each order has its own allocation, so the returned reference stays valid when later calls to
    // Add make the vector grow.
    orders_.push_back(std::make_unique<TNewTaxOrder>());
    return *orders_.back();
}

void TNewTaxOrderList::DBCreateOrder(TNewTaxOrder& order, int32_t perId, const std::string& appChar) {
    order.PerID = perId;
    data::TSimpleManager& manager = data::DataManager();
    const auto newId = static_cast<int32_t>(data::TPooledQuery(manager, kGeneratorQueryName)->nextSequenceValue(kOrderGenerator));
    data::TPooledQuery query(manager, kInsertQueryName);
    query->reset();
    query->paramByName("TO_ID").setAsInteger(newId);
    query->paramByName("TO_TaxID").setAsInteger(order.TaxID);
    query->paramByName("TO_PerID").setAsInteger(order.PerID);
    query->paramByName("TO_Price").setAsFloat(StoredPrice(order.Price));
    query->paramByName("TO_OrderOpId").setAsInteger(Session().currentUserId);
    query->paramByName("TO_ValidDate").setAsDateTime(order.ValidDate);
    query->paramByName("TO_MustPayDate").setAsDateTime(order.DueDate);
    query->paramByName("TO_No").setAsInteger(0);
    query->paramByName("TO_TEXT").setAsString(StoredOrderText(order.Text));
    query->paramByName("TO_GROUP").setAsInteger(order.Group);
    query->paramByName("TO_DOCID").setAsInteger(order.DocID);
    query->paramByName("to_extnumber").setAsString(StoredOrderText(order.ExtNumber));
    // Only the first character is kept; an empty appChar gives an empty string, not an error.
    query->paramByName("to_appchar").setAsString(appChar.substr(0, 1));
    query->paramByName("to_includeinvoiceindds").setAsString(order.IncludeInvoiceInDDS);
    query->paramByName("TO_Measure").setAsString(strAndcode::doubleQuotes(order.Measure));
    query->paramByName("TO_SinglePrice").setAsFloat(StoredSinglePrice(order.SinglePrice));
    query->paramByName("TO_Quantity").setAsFloat(order.Quantity);
    query->paramByName("TO_PriceType").setAsInteger(order.PriceType);
    query->paramByName("to_leadtaxid").setAsInteger(order.LeadTaxID);
    query->paramByName("to_type").setAsInteger(order.Type);
    query->paramByName("to_interest_leadtaxid").setAsInteger(order.InterestLeadTaxID);
    query->run(kInsertOrderSql, false);
    // Set only after the insert has run: a failed insert leaves -1, which CreateOrders reads as
    // not written yet.
    order.NewID = newId;
}

bool TNewTaxOrderList::CreateOrders(int32_t perId, const std::string& appChar) {
    lastError_.clear();
    try {
        // The loop stops at the first failure. Orders inserted before it keep their NewID, and
        // undoing their rows is left to the caller's transaction.
        for (auto& order : orders_)
            if (order->NewID == -1) DBCreateOrder(*order, perId, appChar);
    } catch (const std::exception& e) {
        lastError_ = std::string("Грешка при запис в БД."_w) + "\rSource: CreateOrders\r" + MessageOf(e);
        // The text is stored first, so LastErrorText is set even if the handler raises; its
        // exception then leaves CreateOrders in place of the false result.
        if (OnError) OnError(lastError_);
        return false;
    }
    // This call stands outside the try block: an exception from the listener reaches the caller,
    // who can roll back, instead of becoming a false result.
    AnnounceOrders(perId);
    return true;
}

void TNewTaxOrderList::AnnounceOrders(int32_t perId) {
    // Only a listener needs the tax's VAT group and name.
    if (!OnOrderCreated) return;
    data::TPooledQuery query(data::DataManager(), kTaxQueryName);
    for (const auto& order : orders_) {
        query->reset();
        query->paramByName("TAX_ID").setAsInteger(order->TaxID);
        data::TDataSet& tax = *query->run(kSelectTaxVATSql, true);
        const int32_t vatCode = tax.fieldByName("Tax_DDS").asInteger();
        const std::string taxText = tax.fieldByName("Tax_Text").asString();
        OnOrderCreated(perId, order->NewID, order->Price, reference::DDSRate(vatCode), vatCode, taxText,
                       order->Text, order->DueDate, order->ValidDate);
    }
}

}  // namespace plexa::taxorders
