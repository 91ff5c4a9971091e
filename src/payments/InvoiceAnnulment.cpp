/*
 * Cancels an active payment document and reports it once the cancellation is committed.
 * AnulInvoice reads the document's pending-payment state, hands InvoiceActions::CancelDocument a
 * callback that runs inside its transaction, and afterwards calls the installed handler. One
 * decision taken from that state governs both the due settlement and the notification, so the two
 * agree.
 */
#include "payments/InvoiceAnnulment.h"

#include "data/ConnectionFactory.h"
#include "payments/InvoiceActions.h"
#include "payments/SettlementsDue.h"
#include "platform/DebugTrace.h"
#include "platform/ModuleState.h"
#include "taxorders/TaxOrderReopening.h"

namespace plexa::payments {
namespace {

// An already cancelled document ("B") and a cancellation document ("C") give no row, so they are
// refused in the same way as an unknown id.
constexpr const char* kSelectActiveSql = "select * from invoices where (IN_ID = :IN_ID) and (IN_ANUL = :IN_ANUL)";
constexpr const char* kActiveQueryName = "InvoiceAnnulment.Active";

struct TPostedHandlerSlot {
    InvoiceAnnulment::TPostedHandler handler;
};

// The pending-payment state of the active document; raises when there is none.
int32_t ActiveDocumentWaitPay(int32_t invoiceId) {
    data::TPooledQuery query(data::DataManager(), kActiveQueryName);
    query->reset();
    query->paramByName("IN_ID").setAsInteger(invoiceId);
    query->paramByName("IN_ANUL").setAsString(kActiveDocument);
    data::TDataSet& rows = *query->run(kSelectActiveSql, true);
    if (rows.isEmpty()) throw EPlexaNoUIException("Invoice with id %d does not exist or is already annuled!", invoiceId);
    return rows.fieldByName("IN_WAITPAY").asInteger();
}

// The cancellation stands whatever the listener does.
void TellPosted(int32_t invoiceId) {
    const InvoiceAnnulment::TPostedHandler& handler = InvoiceAnnulment::PostedHandler();
    if (!handler) return;
    try {
        handler(invoiceId);
    } catch (const std::exception& e) {
        DebugTrace("AnulInvoice: the notification of the cancellation of document " + std::to_string(invoiceId) +
                   " failed: " + e.what());
    } catch (...) {
        DebugTrace("AnulInvoice: the notification of the cancellation of document " + std::to_string(invoiceId) +
                   " failed.");
    }
}

}  // namespace

// Replaces the handler installed before; an empty one switches the notification off.
void InvoiceAnnulment::SetPostedHandler(TPostedHandler handler) {
    ModuleSlot<TPostedHandlerSlot>().handler = std::move(handler);
}

const InvoiceAnnulment::TPostedHandler& InvoiceAnnulment::PostedHandler() {
    return ModuleSlot<TPostedHandlerSlot>().handler;
}

bool InvoiceAnnulment::TellsPostedHandler(int32_t waitPay) {
    return waitPay == taxorders::kWaitPayNone || waitPay == taxorders::kWaitPayRestOfMaster;
}

int32_t InvoiceAnnulment::AnulInvoice(int32_t invoiceId, const std::string& reason) {
    // Read before CancelDocument, which marks the document cancelled: afterwards this query would
    // find no active row and raise.
    const int32_t waitPay = ActiveDocumentWaitPay(invoiceId);
    const bool settles = TellsPostedHandler(waitPay);
    // Runs before the commit, so an exception from the reopening or from the record undoes the
    // cancellation too.
    const auto reopenAndRecord = [&](const data::TDataSet& header, const data::TDataSet& lines, int32_t newId) {
        taxorders::TaxOrderReopening::ReopenTaxOrders(header, lines, newId);
        // The reversal of the takings follows the commit; until then it is due.
        if (settles) SettlementsDue::Record(invoiceId, TSettlementKind::Annulment);
    };
    const int32_t newId = InvoiceActions::CancelDocument(invoiceId, reason, reopenAndRecord);
    // Reached only after the commit; when CancelDocument raises, nobody is told.
    if (settles) TellPosted(invoiceId);
    return newId;
}

}  // namespace plexa::payments
