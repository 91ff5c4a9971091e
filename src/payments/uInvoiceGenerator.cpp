/*
 * Gives payment documents their numbers from the shared counters. SetInvoiceNumber maps the kind
 * to a counter type, takes the next number under the counter's lock and writes it to the document,
 * all in one transaction, so the raised count and the numbered document are committed or rolled
 * back together. The work joins a transaction that is already open; otherwise it gets one of its
 * own, with a lock scope around it. The work mode must be valid before a kind is chosen or a
 * document numbered.
 */
#include "payments/uInvoiceGenerator.h"

#include <type_traits>

#include "data/ConnectionFactory.h"
#include "data/TransactionScope.h"
#include "payments/uDocCountLocker.h"
#include "platform/Cp1251.h"
#include "session/SessionState.h"

namespace plexa::payments {
namespace {

constexpr const char* kSelectCountSql =
    "select DC_COUNT from DocCounts where (DC_DocType = :DC_DocType) and (DC_ID = :DC_ID)";
// The count and the lock change in one statement, so other desks see both at the commit. A lock
// cleared ahead of the count would let another desk read the old count and give the same number
// twice.
constexpr const char* kWriteCountSql =
    "update DocCounts set DC_COUNT = :DC_COUNT, DC_LOCKED = 0 where (DC_DocType = :DC_DocType) and (DC_ID = :DC_ID)";
constexpr const char* kVatRatesSql = "select sum(ID_DDSPercent) from InDetail where ID_ID = :ID_ID";
constexpr const char* kNumberDocumentSql =
    "update Invoices set in_InvoiceNum = :in_InvoiceNum, IN_PKONum = :IN_PKONum, IN_PKWNum = :IN_PKWNum, "
    "IN_BONum = :IN_BONum, IN_RKONum = :IN_RKONum, IN_POSID = :IN_POSID, IN_POSRRN = :IN_POSRRN, "
    "IN_InvoiceType = :IN_InvoiceType, IN_REAL = :IN_REAL where IN_ID = :IN_ID";
constexpr const char* kLinesRealSql = "Update InDetail set ID_REAL = :ID_REAL where ID_ID = :ID_ID";

constexpr const char* kCounterQuery = "InvoiceNumberer.Counter";
constexpr const char* kDocumentQuery = "InvoiceNumberer.Document";

// A VAT rate (or a sum of rates) below this counts as no VAT.
constexpr double kLeastVatRate = 0.01;
constexpr double kNoNumber = -1;

// DC_COUNT holds the last number given: with 41 stored, this writes 42 and returns 42. It must run
// inside a transaction, which both callers ensure through inTransaction.
double takeNumber(int32_t docType, int32_t counterSet) {
    // The lock comes before the read, so that no other desk can take the counter between reading
    // the count and writing it back.
    LockWaiting(counterSet, docType);
    data::TPooledQuery query(data::DataManager(), kCounterQuery);
    query->reset();
    query->paramByName("DC_DocType").setAsInteger(docType);
    query->paramByName("DC_ID").setAsInteger(counterSet);
    data::TDataSet& rows = *query->run(kSelectCountSql, true);
    // A counter without a row is an error and not a count of 0: the update below would match no
    // row, and the same number would be given again next time.
    if (rows.isEmpty()) throw EInvoiceException(std::string("Броячът не е открит!"_w));
    const double number = rows.field(0).asFloat() + 1;
    query->reset();
    query->paramByName("DC_COUNT").setAsFloat(number);
    query->paramByName("DC_DocType").setAsInteger(docType);
    query->paramByName("DC_ID").setAsInteger(counterSet);
    query->run(kWriteCountSql, false);
    return number;
}

// The five number columns of a document, each -1 unless its kind took it.
struct TDocumentNumbers {
    double Invoice = kNoNumber, PKO = kNoNumber, PKW = kNoNumber, BO = kNoNumber, RKO = kNoNumber;
    // Returns the field itself, so the caller can choose it first and fill it later. No kind maps
    // to RKO, which therefore stays -1.
    double& of(TInvoiceGenNumber kind) {
        switch (kind) {
            case ignPKW: return PKW;
            case ignPKO: return PKO;
            case ignInvoice: return Invoice;
            case ignRBP: return BO;
        }
        throw EInvoiceException("Unknown kind of payment document " + std::to_string(static_cast<int>(kind)) + ".");
    }
};

// Writes all five number columns, so a number the document had under another kind is replaced by
// -1. Must run in the transaction that took the number.
void writeNumbers(int32_t documentId, const TDocumentNumbers& numbers, const std::string& invoiceType) {
    data::TPooledQuery query(data::DataManager(), kDocumentQuery);
    query->reset();
    query->paramByName("in_InvoiceNum").setAsFloat(numbers.Invoice);
    query->paramByName("IN_PKONum").setAsFloat(numbers.PKO);
    query->paramByName("IN_PKWNum").setAsFloat(numbers.PKW);
    query->paramByName("IN_BONum").setAsFloat(numbers.BO);
    query->paramByName("IN_RKONum").setAsFloat(numbers.RKO);
    query->paramByName("IN_POSID").setNull(data::TFieldType::ftInteger);
    query->paramByName("IN_POSRRN").setNull(data::TFieldType::ftString);
    query->paramByName("IN_InvoiceType").setAsString(invoiceType);
    query->paramByName("IN_REAL").setAsString("T");
    query->paramByName("IN_ID").setAsInteger(documentId);
    query->run(kNumberDocumentSql, false);
    query->reset();
    query->paramByName("ID_REAL").setAsString("T");
    query->paramByName("ID_ID").setAsInteger(documentId);
    query->run(kLinesRealSql, false);
}

// Runs the work in the caller's transaction, or in one of its own when none
// is open; a counter locked by work that is rolled back is unlocked again.
template <typename Work>
auto inTransaction(Work&& work) -> decltype(work()) {
    data::TSimpleDatabase& db = data::DataManager().database();
    // An open transaction belongs to the caller: nothing is committed or unlocked here, and the
    // locks still held are left for the caller to settle when that transaction ends.
    if (db.inTransaction()) return work();
    // Created before the transaction, so that on a failure it is destroyed after the transaction
    // has ended; while that is still open, unlocking would do nothing.
    TDocCountLockScope locks;
    if constexpr (std::is_void_v<decltype(work())>) {
        data::RunInTransaction(db, work);
        locks.Committed();
    } else {
        // The result is kept in a variable so that Committed() can run between the commit and the
        // return; a void result cannot be kept, hence the two branches.
        auto result = data::RunInTransaction(db, work);
        locks.Committed();
        return result;
    }
}

}  // namespace

// The values of the two enums differ (ignPKW is 0, its counter type is 4), so a cast cannot
// replace this mapping.
int32_t DocCountTypeOf(TInvoiceGenNumber kind) {
    switch (kind) {
        case ignPKW: return dctPKW;
        case ignPKO: return dctPKO;
        case ignInvoice: return dctInvoice;
        case ignRBP: return dctRBP;
    }
    throw EInvoiceException("Unknown kind of payment document " + std::to_string(static_cast<int>(kind)) + ".");
}

int InvoiceCommonTasks::WorkMode() { return InstallationSettings().workMode; }

void InvoiceCommonTasks::CheckWorkMode() {
    const int mode = WorkMode();
    if (mode < 1 || mode > 5) throw EVistrelWorkModel(std::string("Не е дефиниран режим на работа."_w));
}

// VAT and mode 3 outweigh the pay way. Without VAT, mode 2 gives ignPKO for 'C' and ignRBP for
// 'V', while mode 4 gives ignPKW for 'C'.
TInvoiceGenNumber InvoiceNumberer::ChooseDocumentKind(bool hasVat, char payWay) {
    InvoiceCommonTasks::CheckWorkMode();
    const int mode = InvoiceCommonTasks::WorkMode();
    if (hasVat || mode == 3) return ignInvoice;
    if (payWay != 'C') return ignRBP;
    return mode <= 2 ? ignPKO : ignPKW;
}

double InvoiceNumberer::GetNextNumber(int32_t docType, int32_t counterSet) {
    return inTransaction([&] { return takeNumber(docType, counterSet); });
}

bool InvoiceNumberer::IsWithDDS(int32_t documentId) {
    data::TPooledQuery query(data::DataManager(), kDocumentQuery);
    query->reset();
    query->paramByName("ID_ID").setAsInteger(documentId);
    const data::TField sum = query->run(kVatRatesSql, true)->field(0);
    // The sum is NULL for a document without lines, which counts as no VAT. Rates are added, not
    // amounts: lines at 0 and 20 give 20, so the document is with VAT.
    return !sum.isNull() && sum.asFloat() >= kLeastVatRate;
}

void InvoiceNumberer::SetInvoiceNumber(int32_t documentId, TInvoiceGenNumber kind) {
    InvoiceCommonTasks::CheckWorkMode();
    TDocumentNumbers numbers;
    // An unknown kind raises here, before a counter is locked. The reference points into numbers,
    // so writeNumbers below sees the value assigned through it.
    double& number = numbers.of(kind);
    inTransaction([&] {
        number = takeNumber(DocCountTypeOf(kind), Session().userDocCounter);
        // Only an invoice has its lines examined for VAT; the other kinds are "N" without a query.
        const std::string invoiceType = kind != ignInvoice ? "N" : IsWithDDS(documentId) ? "D" : "O";
        writeNumbers(documentId, numbers, invoiceType);
    });
}

}  // namespace plexa::payments
