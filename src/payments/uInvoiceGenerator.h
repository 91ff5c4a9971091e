#pragma once
// The kind of a payment document, its number from the shared counters, and
// the installation's work mode that decides both.
#include <cstdint>

#include "platform/Exceptions.h"

namespace plexa::payments {

PLEXA_DECLARE_EXCEPTION(EInvoiceException, Exception);
PLEXA_DECLARE_EXCEPTION(EVistrelWorkModel, Exception);

// Which number a payment document takes.
enum TInvoiceGenNumber : uint8_t {
    ignPKW,      // receipt, counter type 4
    ignPKO,      // cash receipt order, counter type 1
    ignInvoice,  // invoice, counter type 3
    ignRBP,      // receipt for a non-cash payment, counter type 7
};

// Counter types (DC_DOCTYPE) of the documents.
enum TDocCountType : int32_t {
    dctPKO = 1,
    dctInvoice = 3,
    dctPKW = 4,
    dctRBP = 7,
};

// The counter type a kind takes its number from.
int32_t DocCountTypeOf(TInvoiceGenNumber kind);

// InvoiceCommonTasks and InvoiceNumberer group tasks without any state, as
// namespaces: posting declares its tasks of both in payments/InvoicePosting.h,
// beside the file that does them.
namespace InvoiceCommonTasks {
// The work mode of the installation (1 to 5; -1 when not defined).
int WorkMode();
// Raises EVistrelWorkModel "Не е дефиниран режим на работа." for a work
// mode outside 1 to 5.
void CheckWorkMode();
}  // namespace InvoiceCommonTasks

namespace InvoiceNumberer {
// The kind of the document of a payment with or without VAT, paid in
// cash (pay way 'C') or not.
TInvoiceGenNumber ChooseDocumentKind(bool hasVat, char payWay);
// The next number of the counter, inside the caller's transaction (or a
// transaction of its own when none is open): waits for the counter's
// lock, reads the count, writes count + 1 and releases the lock in one
// statement, which lands with the transaction's commit. Raises
// EInvoiceException "Броячът не е открит!" when the counter has no row.
double GetNextNumber(int32_t docType, int32_t counterSet);
// Numbers the document: the number of its kind from the session's
// counter set, the invoice type (N, D or O), no card terminal data, and
// the document and its lines marked real.
void SetInvoiceNumber(int32_t documentId, TInvoiceGenNumber kind);
// True when the VAT rates of the document's lines add up to 0.01 or more.
bool IsWithDDS(int32_t documentId);
}  // namespace InvoiceNumberer

}  // namespace plexa::payments
