/*
 * Carries a cancelled payment back to what it had settled. The header row decides the case: either
 * the order behind each line is opened again, or the master document is set waiting. The updates
 * run one statement at a time in whatever transaction the caller holds; none is opened here.
 */
#include "taxorders/TaxOrderReopening.h"

#include <string>

#include "data/ConnectionFactory.h"

namespace plexa::taxorders {
namespace {

constexpr const char* kReopenOrderSql = "update TaxOrders set TO_PAID = :TO_PAID, TO_WPID = 0 where TO_ID = :TO_ID";
constexpr const char* kMasterWaitsAgainSql = "update invoices set IN_WAITPAY = 1 where IN_ID = :IN_ID";
constexpr const char* kFromTaxOrders = "T";
constexpr const char* kOrderOpen = "F";

constexpr const char* kReopenQueryName = "TaxOrderReopening.Order";
constexpr const char* kMasterQueryName = "TaxOrderReopening.Master";

std::string FirstChar(const data::TDataSet& row, const char* column) {
    return row.fieldByName(column).asString().substr(0, 1);
}

void ReopenOrder(int32_t orderId) {
    data::TPooledQuery query(data::DataManager(), kReopenQueryName);
    query->reset();
    query->paramByName("TO_PAID").setAsString(kOrderOpen);
    query->paramByName("TO_ID").setAsInteger(orderId);
    query->run(kReopenOrderSql, false);
}

void MasterWaitsAgain(int32_t masterId) {
    data::TPooledQuery query(data::DataManager(), kMasterQueryName);
    query->reset();
    query->paramByName("IN_ID").setAsInteger(masterId);
    query->run(kMasterWaitsAgainSql, false);
}

}  // namespace

void TaxOrderReopening::ReopenTaxOrders(const data::TDataSet& header, const data::TDataSet& lines, int32_t) {
    // An empty payment type yields an empty string here, which differs from "T" and ends the call
    // before any update.
    if (FirstChar(header, "IN_PAYTYPE") != kFromTaxOrders) return;
    const int32_t waitPay = header.fieldByName("IN_WAITPAY").asInteger();
    if (lines.isEmpty()) return;
    if (waitPay == kWaitPayOrdersReserved) {
        // The lines are const, so the cursor is moved on a copy of them.
        data::TDataSet rows = lines;
        for (rows.first(); !rows.eof(); rows.next()) ReopenOrder(rows.fieldByName("ID_VID").asInteger());
    } else if (waitPay == kWaitPayRestOfMaster) {
        // The same for every line, so once.
        MasterWaitsAgain(header.fieldByName("IN_MASTERINVOICE").asInteger());
    }
}

}  // namespace plexa::taxorders
