#include "payments/PaymentPosting.h"

#include <algorithm>

#include "data/ConnectionFactory.h"
#include "data/TransactionScope.h"
#include "payments/uDocCountLocker.h"
#include "payments/InvoiceActions.h"
#include "payments/InvoicePosting.h"
#include "payments/uInvoiceGenerator.h"
#include "payments/SettlementsDue.h"
#include "platform/DatabaseError.h"
#include "platform/DebugTrace.h"
#include "platform/ModuleState.h"
#include "plexanoui.h"
#include "reference/uRegInfo.h"
#include "taxorders/OrderIdList.h"
#include "taxorders/TaxOrdersList.h"

namespace plexa::payments {
namespace {

// The orders' mark, for that many identifier places.
std::string MarkPaidSql(std::size_t places) {
    return "update TaxOrders set TO_PAID = :to_paid where (TO_ID in (" + taxorders::IdParameters(places) +
           ")) and (TO_PAID = :open)";
}

constexpr const char* kMarkPaidQuery = "PayTaxOrders";

struct TPaymentPostedSlot {
    TPaymentPostedHandler handler;
};

bool HasVAT(const taxorders::TInvoiceHeader& header) {
    for (const taxorders::TInvoiceDetail& line : header.Lines)
        if (line.VATRate >= 0.01) return true;
    return false;
}

std::string JoinedIds(const std::vector<int32_t>& ids) {
    std::string list;
    for (int32_t id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
    return list;
}

EPlexaNoUIException PaidMeanwhile(const std::string& list) {
    return EPlexaNoUIException(
        "PayTaxOrders: Some of the tax orders %s were paid by another payment meanwhile; nothing was paid.",
        list.c_str());
}

// Marks the orders paid that are still open. Another desk that paid one of
// them since they were loaded leaves fewer rows changed than orders paid:
// then this payment must not stand.
void MarkOrdersPaid(const std::vector<int32_t>& orderIds) {
    // The identifiers are bound, in lists padded to a power of two: the data
    // layer keeps each text it prepared for the life of the connection, so
    // the texts must not vary with the identifiers.
    data::TPooledQuery query(data::DataManager(), kMarkPaidQuery);
    uint64_t marked = 0;
    try {
        for (std::size_t first = 0; first < orderIds.size(); first += taxorders::kIdsPerStatement) {
            const std::size_t count = std::min(taxorders::kIdsPerStatement, orderIds.size() - first);
            const std::size_t places = taxorders::PaddedIdCount(count);
            query->reset();
            query->paramByName("to_paid").setAsString("T");
            taxorders::BindIdParameters(*query, orderIds, first, count, places);
            query->paramByName("open").setAsString("F");
            marked += query->runCountingRows(MarkPaidSql(places));
        }
    } catch (const EDatabaseError& e) {
        // Another desk marking one of the orders at the same moment: this
        // desk waited for its commit and then found the row changed.
        if (e.isLockConflict() || e.isDeadlock()) throw PaidMeanwhile(JoinedIds(orderIds));
        throw;
    }
    if (marked != orderIds.size()) throw PaidMeanwhile(JoinedIds(orderIds));
}

void NotifyPaymentPosted(const TPaymentResult& payment, const taxorders::TInvoiceHeader& document) noexcept {
    const TPaymentPostedHandler& handler = ModuleSlot<TPaymentPostedSlot>().handler;
    if (!handler) return;
    const int32_t invoiceId = payment.InvoiceID;
    try {
        handler(payment, document);
    } catch (const std::exception& e) {
        DebugTrace("The payment of document " + std::to_string(invoiceId) +
                   " stands, but telling the receivables failed: " + e.what());
    } catch (...) {
        DebugTrace("The payment of document " + std::to_string(invoiceId) +
                   " stands, but telling the receivables failed.");
    }
}

}  // namespace

void SetPaymentPostedHandler(TPaymentPostedHandler handler) {
    ModuleSlot<TPaymentPostedSlot>().handler = std::move(handler);
}

const TPaymentPostedHandler& PaymentPostedHandler() { return ModuleSlot<TPaymentPostedSlot>().handler; }

taxorders::TInvoiceHeader PaymentPosting::Prepare(const std::string& orderIds) {
    const std::string ids = taxorders::PayableOrderList(orderIds);
    taxorders::TTaxOrdersList* list = taxorders::TaxOrdersList();
    if (!list) throw EPlexaNoUIException(std::string("PayTaxOrders: The payment preparation is not initialized."));
    list->Clear();
    taxorders::TInvoiceHeader header;
    // The orders and their payer are read from one snapshot, in one
    // read-only transaction.
    const bool built = data::RunInTransaction(data::DataManager().database(), data::TTransactionOptions::ReadOnly(), [&] {
        list->InitListFromList(ids, true);
        return list->BuildDocument(header);
    });
    header.MunicipalityMol = reference::RegInfo().MolName;
    if (!built) throw EPlexaNoUIException(std::string("PayTaxOrders: There is something corrupt here!"));
    return header;
}

TPaymentResult PaymentPosting::Post(taxorders::TInvoiceHeader& header, char payWay, dates::TDateTime realPayDate) {
    TPaymentResult result;
    result.PaidOrderIDs = header.PaidOrderIDs();
    const TInvoiceGenNumber kind = InvoiceNumberer::ChooseDocumentKind(HasVAT(header), payWay);
    data::TSimpleDatabase& db = data::DataManager().database();
    TDocCountLockScope locks;
    data::RunInTransaction(db, [&] {
        header.PayWay = std::string(1, payWay);
        header.RealPayDate = realPayDate;
        InvoiceNumberer::ActivatePayment(header);
        InvoiceNumberer::SetInvoiceNumber(header.InvoiceID, kind);
        MarkOrdersPaid(result.PaidOrderIDs);
        InvoiceNumberer::SetPrintOriginal(header.InvoiceID);
        // The takings are settled after this commit, in a transaction of
        // their own; until then the settlement is recorded as due.
        SettlementsDue::Record(header.InvoiceID, TSettlementKind::Payment);
        result.InvoiceID = header.InvoiceID;
        result.Designation = InvoiceActions::GetInvoiceNumber(header.InvoiceID);
        result.PayDate = header.PayDate;
    });
    locks.Committed();
    NotifyPaymentPosted(result, header);
    return result;
}

}  // namespace plexa::payments
