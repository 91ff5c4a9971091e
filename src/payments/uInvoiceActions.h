#pragma once
// InvoiceActions: work on stored payment documents.
#include <cstdint>
#include <string>

namespace plexa::payments {

struct InvoiceActions {
    // The designation text of a stored document, read in the caller's
    // transaction (so a document not yet committed is found).
    static std::string GetInvoiceNumber(int32_t documentId);
};

}  // namespace plexa::payments
