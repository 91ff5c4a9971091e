/*
 * Carries tax orders and their payments over into takings, and does nothing while the income
 * connection is disabled. A new order becomes a taking linked to it. For a posted document,
 * PostedPaymentOf lists the orders it pays, and IncomePayment finds the taking of each through
 * that link and adds a payment row with the amounts of the document line. Annulling a document
 * starts from the payment rows that name it and reverses them one by one. Both settlements run in
 * a transaction of their own, while the creation of a taking relies on its caller's.
 */
#include "takings/uTaxIncomes.h"

#include "data/ConnectionFactory.h"
#include "data/TransactionScope.h"
#include "payments/SettlementsDue.h"
#include "platform/Cp1251.h"
#include "session/SessionState.h"
#include "takings/uIncomeConnection.h"
#include "takings/uTakingManager.h"
#include "takings/uTakingType.h"

namespace plexa::takings {
namespace {

constexpr const char* kSelectDocumentSql = "select * from invoices where IN_ID = :in_id";
constexpr const char* kSelectLinesSql = "select * from InDetail where ID_ID = :id_id order by ID_NO";

std::string MessageOf(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Exception*>(&e)) return own->message();
    return e.what();
}

// The header values a payment row carries.
struct TDocumentHeader {
    int32_t ID = 0;
    int16_t PayWay = 0;
    dates::TDateTime PayDate = 0;
    double PaySum = 0;
    double PayDDS = 0;
    int32_t OperatorID = 0;
    std::string OperatorName;
};

struct TDocumentLine {
    int32_t No = 0;
    double Paid = 0;
    double DDS = 0;
    double DDSPercent = 0;
    std::string Text;
};

TDocumentHeader ReadHeader(int32_t documentID) {
    data::TPooledQuery query(data::DataManager(), "TaxIncomes.IncomePayment.Document");
    query->reset();
    query->paramByName("in_id").setAsInteger(documentID);
    data::TDataSet& row = *query->run(kSelectDocumentSql, true);
    if (row.isEmpty()) throw Exception("Invoice with id " + std::to_string(documentID) + " does not exist.");
    TDocumentHeader header;
    header.ID = documentID;
    // Letter V gives 3 and A gives 1; an empty or unknown letter counts as cash, 2.
    header.PayWay = PayWayOfDocument(row.fieldByName("IN_PayWay").asString());
    header.PayDate = row.fieldByName("IN_PayDate").asDateTime();
    header.PaySum = row.fieldByName("IN_PaySum").asFloat();
    header.PayDDS = row.fieldByName("IN_PayDDS").asFloat();
    header.OperatorID = row.fieldByName("IN_OperatorID").asInteger();
    header.OperatorName = row.fieldByName("IN_OperatorName").asString();
    return header;
}

std::vector<TDocumentLine> ReadLines(int32_t documentID) {
    data::TPooledQuery query(data::DataManager(), "TaxIncomes.IncomePayment.Lines");
    query->reset();
    query->paramByName("id_id").setAsInteger(documentID);
    data::TDataSet& rows = *query->run(kSelectLinesSql, true);
    std::vector<TDocumentLine> lines;
    for (rows.first(); !rows.eof(); rows.next()) {
        TDocumentLine line;
        line.No = rows.fieldByName("ID_NO").asInteger();
        // A tax line carries the order's amount in ID_Sum, an interest
        // order's line in ID_Lihvi; the other is 0.
        line.Paid = rows.fieldByName("ID_Sum").asFloat() + rows.fieldByName("ID_Lihvi").asFloat();
        line.DDS = rows.fieldByName("ID_DDS").asFloat();
        line.DDSPercent = rows.fieldByName("ID_DDSPercent").asFloat();
        line.Text = rows.fieldByName("ID_Text").asString();
        lines.push_back(std::move(line));
    }
    return lines;
}

// The result refers into lines, so it holds only while that vector lives unchanged. A missing line
// raises instead of yielding zero amounts.
const TDocumentLine& LineOf(const std::vector<TDocumentLine>& lines, const TPaidOrder& order, int32_t documentID) {
    for (const TDocumentLine& line : lines)
        if (line.No == order.LineNo) return line;
    throw Exception("Document " + std::to_string(documentID) + " has no line " + std::to_string(order.LineNo) +
                    " for tax order " + std::to_string(order.OrderID) + ".");
}

void RecordPayments(const TPostedPayment& payment) {
    const TDocumentHeader header = ReadHeader(payment.DocumentID);
    const std::vector<TDocumentLine> lines = ReadLines(payment.DocumentID);
    for (const TPaidOrder& order : payment.PaidOrders) {
        const int32_t takingID = TTaking::DBGetTakingIDByTaxOrderID(order.OrderID);
        // An order without a taking is passed over before its line is looked up, so a missing line
        // matters only for orders that have one.
        if (takingID <= 0) continue;
        const TDocumentLine& line = LineOf(lines, order, payment.DocumentID);
        TNewPayment row;
        row.DocNum = payment.DocumentNumber;
        row.PayDate = header.PayDate;
        row.PayWay = header.PayWay;
        row.PaySum = line.Paid;
        row.PayDDS = line.DDS;
        row.PayDDSPercent = line.DDSPercent;
        // The real sums are those of the whole document and repeat on each of its rows. A document
        // of 300 that pays orders of 100 and 200 writes PaySum 100 and 200, but RealPaySum 300
        // twice, so RealPaySum must not be added up over rows.
        row.RealPaySum = header.PaySum;
        row.RealDDSSum = header.PayDDS;
        row.InvoiceID = header.ID;
        row.OperatorID = header.OperatorID;
        row.OperatorName = header.OperatorName;
        row.Text = line.Text;
        // Raising here keeps the surrounding transaction from committing with one payment missing;
        // the cause itself is only in the debug trace.
        if (TTaking::DBCreateNewPaymentId(takingID, row) < 0)
            throw Exception(std::string("Неуспешено погасяване на вземане"_w));
    }
}

// The list is complete before the first write. Annulment entries carry the same document id, so
// selecting while inserting could pick up rows made by this loop.
void ReversePayments(int32_t documentID) {
    TPaymentIdentifierList identifiers;
    TTaking::DBGetPaymentIdentByInvoiceID(documentID, identifiers);
    const int32_t userID = Session().currentUserId;
    const std::string text("Анулирано плащане от Vistrel Plexa"_w);
    for (const TPaymentIdentifier& ident : identifiers) {
        TTaking::DBAnulTakingPayment(ident.TakingID, ident.PaymentNum, userID, text, dates::workstationNow());
        // A tax order's taking is annulled but keeps its link, so the order still leads to it; a
        // taking of another type stays active and only loses its links.
        if (ident.TakingType == kTaxOrderTakingType) TTaking::DBAnulTaking(ident.TakingID, userID, text);
        else TTaking::DBRemoveTaxOrder(ident.TakingID);
    }
}

// Runs a settlement in a transaction of its own and names the operation in
// front of any failure.
template <typename Work>
void RunSettlement(const char* prefix, Work&& work) {
    try {
        data::RunInTransaction(data::DataManager().database(), work);
    } catch (const std::exception& e) {
        // Callers see one exception type for standard failures; the original type is gone, and its
        // text survives behind the prefix.
        throw ETaxIncomeException(prefix + MessageOf(e));
    }
}

}  // namespace

TPostedPayment TaxIncomes::PostedPaymentOf(const taxorders::TInvoiceHeader& document,
                                          const std::string& documentNumber) {
    auto hasTaxLine = [&](int32_t orderID) {
        for (const taxorders::TInvoiceDetail& line : document.Lines)
            if (line.OrderID == orderID) return true;
        return false;
    };
    TPostedPayment payment{document.InvoiceID, documentNumber, {}};
    for (const taxorders::TInvoiceDetail& line : document.Lines) {
        if (line.OrderID > 0) payment.PaidOrders.push_back({line.OrderID, line.LineNo});
        else if (line.PaidOrderID > 0 && !hasTaxLine(line.PaidOrderID))
            payment.PaidOrders.push_back({line.PaidOrderID, line.LineNo});
    }
    return payment;
}

void TaxIncomes::IncomeNewTaxOrder(int32_t perID, int32_t taxOrderID, double price, double vatRate,
                                   int32_t vatCode, const std::string& taxText, const std::string& orderText,
                                   dates::TDateTime dueDate, dates::TDateTime validDate) {
    if (!IncomeConnection::Enabled()) return;
    TNewTaking values;
    values.TypeID = kTaxOrderTakingType;
    values.ReasonDate = dates::workstationToday();
    values.Reason = orderText.empty() ? taxText : orderText;
    values.ValidToDate = validDate;
    values.MustPayDate = dueDate;
    values.DutySum = price;
    values.DDSPercent = vatRate;
    values.DDSPercentID = vatCode;
    values.PersonID = perID;
    values.SecondType = taxText;
    const TSessionState& session = Session();
    const int32_t takingID = TTaking::DBCreateTaking(kPlexaAppCode, taxOrderID, 0, 0, 0, values,
                                                     session.currentUserId, session.operatorName);
    if (takingID <= 0) return;
    TTaking taking;
    // Loading fills ID, which the link is written with; without it the link would name taking 0.
    taking.DBLoad(takingID);
    taking.DBConnectTakingToTaxOrder(taxOrderID);
}

void TaxIncomes::IncomePayment(const TPostedPayment& payment) {
    if (!IncomeConnection::Enabled()) return;
    RunSettlement("uTaxIncomes.IncomePayment: ", [&] {
        RecordPayments(payment);
        // Comes last and inside the same transaction, so a failure while recording means this step
        // is not reached.
        payments::SettlementsDue::Clear(payment.DocumentID);
    });
}

// Works from the document id alone, since the payment rows already name their takings; the
// document and its lines are not read again.
void TaxIncomes::IncomeAnulPayment(int32_t documentID) {
    if (!IncomeConnection::Enabled()) return;
    RunSettlement("TaxIncomes.IncomeAnulPayment: ", [&] {
        ReversePayments(documentID);
        payments::SettlementsDue::Clear(documentID);
    });
}

}  // namespace plexa::takings
