#pragma once
// TakingSettlement: applies a settlement of the takings that failed after
// its document's commit (the payment's rows or the annulment's reversal),
// for an administrator, later. A document whose rows are there already is
// left as it is, so running it twice changes nothing.
#include <cstdint>

namespace plexa::takings {

enum class TSettlementOutcome {
    PaymentRecorded,     // the payment's rows were written
    PaymentReversed,     // the annulment's reversal was written
    AlreadySettled,      // the document's rows were there; nothing written
    NoTakings,           // an active document none of whose orders has a taking
    NeverPaid,           // a cancelled document whose payment left no rows to reverse
    NotReversed,         // a cancelled document whose annulment does not reverse takings
    CancellationDocument,  // a "C" document settles nothing; its cancelled one does
    IncomeConnectionOff,   // this installation keeps no takings
};

struct TSettlementResult {
    TSettlementOutcome Outcome = TSettlementOutcome::AlreadySettled;
    int32_t Rows = 0;              // payment rows or annulment entries written
    int32_t CancelledDocumentID = 0;  // for a cancellation document: the one it cancels
};

struct TakingSettlement {
    // Decides and writes in one transaction that holds the document's row,
    // so two administrators cannot settle the same document twice. Needs
    // the library's connection, the income connection decided and the
    // session user (who signs annulment entries). Raises Exception
    // "Invoice with id %d does not exist." and any database failure; then
    // nothing is written.
    //
    // An active document gets the rows its payment would have written for
    // the orders of its tax lines. The line of an interest order names no
    // order in the document, so such an order is not settled here.
    static TSettlementResult SettleDocument(int32_t documentID);
};

}  // namespace plexa::takings
