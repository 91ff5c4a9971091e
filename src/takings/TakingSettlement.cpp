#include "takings/TakingSettlement.h"

#include <string>

#include "data/ConnectionFactory.h"
#include "data/TransactionScope.h"
#include "payments/InvoiceActions.h"
#include "payments/SettlementsDue.h"
#include "takings/uIncomeConnection.h"
#include "takings/uTakingType.h"
#include "takings/uTaxIncomes.h"

namespace plexa::takings {
namespace {

// Changes nothing but holds the row until the commit: a second settlement
// of the same document waits for this one and then finds its rows.
constexpr const char* kHoldDocumentSql = "update Invoices set IN_WAITPAY = IN_WAITPAY where IN_ID = :IN_ID";
constexpr const char* kSelectDocumentSql =
    "select IN_ANUL, IN_WAITPAY, IN_ANULEDID from Invoices where IN_ID = :IN_ID";
constexpr const char* kCountRowsSql =
    "select count(*) from PayTaking where PT_INID = :PT_INID and PT_PayStatus = :PT_PayStatus";
// The document's lines by their key; "+ 0" keeps the range over the order
// column (nearly every line of the database) out of the plan.
constexpr const char* kSelectTaxLinesSql =
    "select ID_NO, ID_VID from InDetail where ID_ID = :ID_ID and ID_VID + 0 > 0 order by ID_NO";

struct TDocumentState {
    char Anul = ' ';
    int32_t WaitPay = 0;
    int32_t AnnulledID = 0;
};

TDocumentState HoldDocument(int32_t documentID) {
    data::TSimpleManager& manager = data::DataManager();
    {
        data::TPooledQuery hold(manager, "TakingSettlement.Hold");
        hold->reset();
        hold->paramByName("IN_ID").setAsInteger(documentID);
        hold->run(kHoldDocumentSql, false);
    }
    data::TPooledQuery query(manager, "TakingSettlement.Document");
    query->reset();
    query->paramByName("IN_ID").setAsInteger(documentID);
    data::TDataSet& row = *query->run(kSelectDocumentSql, true);
    if (row.isEmpty()) throw Exception("Invoice with id " + std::to_string(documentID) + " does not exist.");
    const std::string anul = row.fieldByName("IN_ANUL").asString();
    return {anul.empty() ? ' ' : anul[0], row.fieldByName("IN_WAITPAY").asInteger(),
            row.fieldByName("IN_ANULEDID").asInteger()};
}

int32_t CountRows(int32_t documentID, int16_t status) {
    data::TPooledQuery query(data::DataManager(), "TakingSettlement.Rows");
    query->reset();
    query->paramByName("PT_INID").setAsInteger(documentID);
    query->paramByName("PT_PayStatus").setAsInteger(status);
    return query->run(kCountRowsSql, true)->field(0).asInteger();
}

int32_t PaymentRows(int32_t documentID) {
    return CountRows(documentID, kPaymentValid) + CountRows(documentID, kPaymentAnnulled);
}

// What the payment told the takings, rebuilt from the stored document.
TPostedPayment StoredPayment(int32_t documentID) {
    TPostedPayment payment{documentID, payments::InvoiceActions::GetInvoiceNumber(documentID), {}};
    data::TPooledQuery query(data::DataManager(), "TakingSettlement.TaxLines");
    query->reset();
    query->paramByName("ID_ID").setAsInteger(documentID);
    data::TDataSet& rows = *query->run(kSelectTaxLinesSql, true);
    for (rows.first(); !rows.eof(); rows.next())
        payment.PaidOrders.push_back({rows.fieldByName("ID_VID").asInteger(), rows.fieldByName("ID_NO").asInteger()});
    return payment;
}

// Whether the annulment of a document in this pending-payment state
// reverses its takings.
bool AnnulmentReverses(int32_t waitPay) { return waitPay == 0 || waitPay == 4; }

TSettlementResult Settle(int32_t documentID) {
    const TDocumentState document = HoldDocument(documentID);
    // Whatever is decided here settles the document: a record of it being
    // due goes with this transaction.
    payments::SettlementsDue::Clear(documentID);
    TSettlementResult result;
    if (document.Anul == 'C') {
        result.Outcome = TSettlementOutcome::CancellationDocument;
        result.CancelledDocumentID = document.AnnulledID;
        return result;
    }
    if (document.Anul != 'B') {
        if (PaymentRows(documentID) > 0) return result;
        TaxIncomes::IncomePayment(StoredPayment(documentID));
        result.Rows = PaymentRows(documentID);
        result.Outcome = result.Rows > 0 ? TSettlementOutcome::PaymentRecorded : TSettlementOutcome::NoTakings;
        return result;
    }
    if (!AnnulmentReverses(document.WaitPay)) {
        result.Outcome = TSettlementOutcome::NotReversed;
        return result;
    }
    if (CountRows(documentID, kAnnulmentEntry) > 0) return result;
    if (PaymentRows(documentID) == 0) {
        result.Outcome = TSettlementOutcome::NeverPaid;
        return result;
    }
    TaxIncomes::IncomeAnulPayment(documentID);
    result.Rows = CountRows(documentID, kAnnulmentEntry);
    result.Outcome = TSettlementOutcome::PaymentReversed;
    return result;
}

}  // namespace

TSettlementResult TakingSettlement::SettleDocument(int32_t documentID) {
    if (!IncomeConnection::Enabled()) return {TSettlementOutcome::IncomeConnectionOff, 0, 0};
    // The settlements open their own transactions; inside this one they
    // commit with it.
    return data::RunInTransaction(data::DataManager().database(), [&] { return Settle(documentID); });
}

}  // namespace plexa::takings
