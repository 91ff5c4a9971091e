#pragma once
// InvoiceActions: the designation of a stored payment document, and
// cancelling one. Nothing of a cancelled document is deleted or edited: it
// is marked cancelled, and a cancellation document, a copy of its header and
// lines with every money amount negated, is added so that the sums over all
// documents of a day come out right.
#include <cstdint>
#include <functional>
#include <string>

#include "data/DataSet.h"
#include "payments/uInvoiceGenerator.h"

namespace plexa::payments {

// The states of a document (IN_ANUL) and of its lines (ID_ANUL).
inline constexpr const char* kActiveDocument = "A";
inline constexpr const char* kCancelledDocument = "B";
inline constexpr const char* kCancellationDocument = "C";

struct InvoiceActions {
    // Receives the cancelled document's header row as it was before the
    // marking, its lines and the id of the cancellation document, inside the
    // cancellation's transaction.
    using TAfterCopyHandler =
        std::function<void(const data::TDataSet& header, const data::TDataSet& lines, int32_t newId)>;

    // Writes the cancellation document of an active document and marks the
    // document and its lines cancelled, all in one transaction, with the
    // handler (when given) called before the commit; returns the new IN_ID.
    //
    // No active document: EInvoiceException "Посоченото плащане е анулирано
    // или не съществува.". The document is marked only while it is still
    // active, so of two desks cancelling it at once one writes the
    // cancellation and the other gets EPlexaNoUIException "Invoice with id %d
    // does not exist or is already annuled!" with nothing written. Any other
    // failure rolls everything back and is passed on.
    static int32_t CancelDocument(int32_t invoiceId, const std::string& reason, const TAfterCopyHandler& afterCopy);

    // "insert into TABLE (COLUMNS) values (:COLUMNS)" for a copy of the row:
    // every column of it except RecId and IN_ClearPayDate (which the
    // database works out). IN_PayDate is the parameter :IN_PAYDATE when the
    // session's operating date is in use, else the server's current time.
    static std::string BuildCopyInsert(const std::string& table, const data::TDataSet& row);

    // The designation text of a stored document, read in the caller's
    // transaction (so a document not yet committed is found).
    static std::string GetInvoiceNumber(int32_t documentId);
};

}  // namespace plexa::payments
