/*
 * Writes a prepared payment document to the database and sets marks on its row. ActivatePayment
 * stores the header first, because the id that the procedure returns is needed by the updates and
 * by the lines that follow. Nothing here begins or commits a transaction: a failure is passed up
 * as an exception, and the caller's rollback removes whatever was already written. The filled-in
 * header is also the way back to the caller, which reads the new id and the pay date from it.
 */
#include "payments/InvoicePosting.h"

#include "data/ConnectionFactory.h"
#include "taxorders/InvoiceHeader.h"

namespace plexa::payments {
namespace {

// Longer texts are cut, not refused: of a PayText of 250 characters the first 200 are sent. The
// cut applies to the bound value only, and the header keeps the full text.
constexpr std::size_t kPayTextLength = 200;
constexpr std::size_t kPaidByLength = 50;

constexpr const char* kPayDateSql = "select IN_PayDate from Invoices where IN_ID = :IN_ID";
constexpr const char* kPrefixAndUnitSql =
    "update invoices set IN_PREFIX = :IN_PREFIX, IN_OperatorUNITID = :IN_OperatorUNITID where IN_ID = :IN_ID";
constexpr const char* kNotInVATLedgerSql = "UPDATE invoices SET in_includeindds = :in_includeindds WHERE in_id = :inid";
constexpr const char* kPrintOriginalSql =
    "update Invoices set IN_PrintOriginal = :IN_PrintOriginal where IN_ID = :IN_ID";

// The parameter names are passed in so that the main, VAT and interest accounts of a line can
// share this code.
void BindAccount(data::TSimpleProc& proc, const taxorders::TTaxAccount& account, const char* accNo,
                 const char* partNo, const char* bin) {
    proc.paramByName(accNo).setAsString(account.AccNo);
    proc.paramByName(partNo).setAsString(account.PartNo);
    proc.paramByName(bin).setAsString(account.BIN);
}

// Inserts the header row and returns its new IN_ID, which the procedure hands back as the first
// column of its result.
int32_t AddHeader(const taxorders::TInvoiceHeader& header) {
    data::TPooledProc proc(data::DataManager(), "InvoiceAddHeader");
    proc->reset();
    // Bound in the procedure's order, without asking the server for it.
    proc->describeFromServer = false;
    // A parameter added later has to go in at the procedure's own position, since the server is
    // not asked for the description.
    proc->paramByName("IN_PERID").setAsInteger(header.PerID);
    proc->paramByName("IN_PAYID").setAsInteger(header.PayID);
    proc->paramByName("IN_PAYTYPE").setAsString(header.PayType);
    proc->paramByName("IN_PAYSUM").setAsCurrency(header.Total);
    proc->paramByName("IN_PAYCLEARSUM").setAsCurrency(header.SumWithoutVAT);
    proc->paramByName("IN_PAYDDS").setAsCurrency(header.VAT);
    proc->paramByName("IN_PAYLIHVI").setAsCurrency(header.Interest);
    proc->paramByName("IN_PAYWAY").setAsString(header.PayWay);
    proc->paramByName("IN_COMMENT").setAsString(header.Comment);
    proc->paramByName("IN_PAYTEXT").setAsString(header.PayText.substr(0, kPayTextLength));
    proc->paramByName("IN_OPERATORID").setAsInteger(header.OperatorID);
    proc->paramByName("IN_OBMOL").setAsString(header.MunicipalityMol);
    proc->paramByName("IN_PERPAYFROM").setAsString(header.PaidBy.substr(0, kPaidByLength));
    proc->paramByName("IN_PAYNODDSSUM").setAsCurrency(header.BaseWithoutVAT);
    proc->paramByName("IN_PAYDDSSUM").setAsCurrency(header.VATBase);
    proc->paramByName("IN_FACTOR").setAsCurrency(header.Factor);
    // May be 0 here; ActivatePayment then reads back the date that was stored.
    proc->paramByName("IN_PAYDATE").setAsDateTime(header.PayDate);
    proc->paramByName("IN_REALPAYDATE").setAsDateTime(header.RealPayDate);
    proc->paramByName("IN_NODDSDESCR").setAsString(header.NoVATReasons);
    proc->paramByName("IN_DDSEVENTDATE").setAsDateTime(header.VATEventDate);
    return proc->selectFromProc().field(0).asInteger();
}

// Writes one line of the document. The header is needed only for its PayType, which is repeated on
// each line.
void AddLine(int32_t documentId, const taxorders::TInvoiceHeader& header, const taxorders::TInvoiceDetail& line) {
    data::TPooledProc proc(data::DataManager(), "INDETAILADD");
    proc->reset();
    proc->describeFromServer = false;
    proc->paramByName("ID_ID").setAsInteger(documentId);
    proc->paramByName("ID_VID").setAsInteger(line.OrderID);
    proc->paramByName("ID_SUM").setAsCurrency(line.Amount);
    proc->paramByName("ID_DDS").setAsCurrency(line.VAT);
    proc->paramByName("ID_DDSPERCENT").setAsFloat(line.VATRate);
    proc->paramByName("ID_LIHVI").setAsCurrency(line.Interest);
    proc->paramByName("ID_ALL").setAsCurrency(line.Total);
    proc->paramByName("ID_TEXT").setAsString(line.Text);
    // The suffix tells the accounts apart: none for the main amount, _D for VAT and _L for
    // interest. The ID_UNITID parameters below follow the same pattern, so a swapped suffix would
    // book an amount to the wrong account or unit.
    BindAccount(*proc, line.Account, "ID_ACCNO", "ID_PARTNO", "ID_BIN");
    BindAccount(*proc, line.VATAccount, "ID_ACCNO_D", "ID_PARTNO_D", "ID_BIN_D");
    BindAccount(*proc, line.InterestAccount, "ID_ACCNO_L", "ID_PARTNO_L", "ID_BIN_L");
    proc->paramByName("ID_DTSTART").setAsDateTime(line.PeriodStart);
    proc->paramByName("ID_DTSTOP").setAsDateTime(line.PeriodEnd);
    proc->paramByName("ID_VID2").setAsInteger(line.TaxID);
    proc->paramByName("ID_PayType").setAsString(header.PayType);
    // Any other value, including an unset or lower-case one, is stored as "A": 'C' stays "C",
    // while 'D' or 'b' becomes "A".
    const bool knownSubType = line.SubType == 'A' || line.SubType == 'B' || line.SubType == 'C';
    proc->paramByName("ID_SUBTYPE").setAsString(std::string(1, knownSubType ? line.SubType : 'A'));
    proc->paramByName("ID_Measure").setAsString(line.Measure);
    proc->paramByName("ID_SinglePrice").setAsCurrency(line.SinglePrice);
    proc->paramByName("ID_Quantity").setAsFloat(line.Quantity);
    proc->paramByName("ID_UNITID").setAsInteger(line.UnitID);
    proc->paramByName("ID_UNITID_L").setAsInteger(line.InterestUnitID);
    proc->paramByName("ID_UNITID_D").setAsInteger(line.VATUnitID);
    proc->paramByName("ID_FACTOR").setAsCurrency(line.Factor);
    proc->paramByName("ID_DEALKINDCODE").setAsString(line.DealKindCode);
    proc->paramByName("ID_DEALKINDTEXT").setAsString(line.DealKindText);
    proc->executeProc();
}

// Expects the id of a row that exists, as the one AddHeader has just inserted does: the first
// field is read without a check for an empty result.
dates::TDateTime ReadPayDate(int32_t documentId) {
    data::TPooledQuery query(data::DataManager(), "ActivatePayment");
    query->reset();
    query->paramByName("IN_ID").setAsInteger(documentId);
    return query->run(kPayDateSql, true)->field(0).asDateTime();
}

// Stores the two header values that InvoiceAddHeader is not given. InvoiceID must already be
// filled in, as it selects the row.
void WritePrefixAndUnit(const taxorders::TInvoiceHeader& header) {
    data::TPooledQuery query(data::DataManager(), "ActivatePayment");
    query->reset();
    query->paramByName("IN_PREFIX").setAsString(header.Prefix);
    query->paramByName("IN_OperatorUNITID").setAsInteger(header.OperatorUnitID);
    query->paramByName("IN_ID").setAsInteger(header.InvoiceID);
    // The second argument of run is false for the updates here and true for the select that
    // returns rows.
    query->run(kPrefixAndUnitSql, false);
}

}  // namespace

void InvoiceNumberer::ActivatePayment(taxorders::TInvoiceHeader& header) {
    // Has to come first: each later step finds its row through this id.
    header.InvoiceID = AddHeader(header);
    // A date set by the caller is kept; only 0 is replaced, so that the header and the stored row
    // show the same pay date.
    if (header.PayDate == 0) header.PayDate = ReadPayDate(header.InvoiceID);
    WritePrefixAndUnit(header);
    // Only the exclusion needs an update; a document that belongs in the ledger keeps what the
    // procedure stored.
    if (!header.IncludeInVATLedger) InvoiceCommonTasks::UpdateInvoiceNotIncludeInDDS(header.InvoiceID);
    for (const taxorders::TInvoiceDetail& line : header.Lines) AddLine(header.InvoiceID, header, line);
}

// The mark is set in the payment's own transaction: a second connection
// cannot see the uncommitted document row (it would change nothing or wait
// on the payment itself), and this way the mark lands exactly when the
// document does.
void InvoiceNumberer::SetPrintOriginal(int32_t documentId) {
    data::TPooledQuery query(data::DataManager(), "SetPrintOriginal");
    query->reset();
    query->paramByName("IN_PrintOriginal").setAsString("T");
    query->paramByName("IN_ID").setAsInteger(documentId);
    query->run(kPrintOriginalSql, false);
}

// ActivatePayment calls this right after the header is written, so the exclusion is committed or
// rolled back together with the document.
void InvoiceCommonTasks::UpdateInvoiceNotIncludeInDDS(int32_t documentId) {
    data::TPooledQuery query(data::DataManager(), "UpdateInvoiceNotIncludeInDDS");
    query->reset();
    query->paramByName("in_includeindds").setAsString("F");
    query->paramByName("inid").setAsInteger(documentId);
    query->run(kNotInVATLedgerSql, false);
}

}  // namespace plexa::payments
