#pragma once
// Writing a prepared payment document: its header and lines through the
// database's two procedures, and the marks posting sets on the new row. The
// tasks belong to the numbering's groups (payments/uInvoiceGenerator.h), and
// run in the caller's transaction.
#include <cstdint>

namespace plexa::taxorders {
struct TInvoiceHeader;
}

namespace plexa::payments {

namespace InvoiceNumberer {
// Writes the header through InvoiceAddHeader and each line through
// INDETAILADD; the header takes the new IN_ID (and the stored pay date when
// it had none).
void ActivatePayment(taxorders::TInvoiceHeader& header);
// Marks the document's original as to be printed.
void SetPrintOriginal(int32_t documentId);
}  // namespace InvoiceNumberer

namespace InvoiceCommonTasks {
// Leaves the document out of the VAT ledger (in_includeindds "F").
void UpdateInvoiceNotIncludeInDDS(int32_t documentId);
}  // namespace InvoiceCommonTasks

}  // namespace plexa::payments
