/*
 * Answers a request for the text of one document of a payment document. DocumentText reads the
 * document's numbers, refuses a type whose number is missing, has TPreviewInvoice render the
 * document, picks the file of the requested type and returns that file's text. The file names
 * exist only once the rendering has ended, so the choice of file comes last, while the check of
 * the number comes first and spares a rendering that could not be used.
 */
#include "rendering/uGetTextProcs.h"

#include <cstdio>

#include "data/ConnectionFactory.h"
#include "data/SimpleManager.h"
#include "data/TransactionScope.h"
#include "rendering/DocumentFile.h"
#include "rendering/uPreviewInvoice.h"

namespace plexa::rendering {

namespace {

// The format must hold exactly one %d and no other conversion, because the id is the only
// argument. A message longer than 255 characters would be cut at the end of the buffer.
std::string WithId(const char* format, int id) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, id);
    return buffer;
}

// The number a type needs, with the message when it is not greater than 0.
void CheckNumberFor(int docType, const TPayDocNumbers& numbers, int id) {
    // A voucher needs the number of the document it belongs to: types 2 and 5 both test the PKO
    // number, types 4 and 6 both the invoice number. An unknown type passes here and is refused by
    // FileFor, after the rendering.
    switch (docType) {
        case pdtReceipt:
            if (numbers.pkwNum <= 0) throw Exception(WithId("Invoice with id %d has no PKW.", id));
            break;
        case pdtCashOrder:
        case pdtOrderVoucher:
            if (numbers.pkoNum <= 0) throw Exception(WithId("Invoice with id %d has no PKO.", id));
            break;
        case pdtNonCashReceipt:
            if (numbers.boNum <= 0) throw Exception(WithId("Invoice with id %d has no RBP.", id));
            break;
        case pdtInvoice:
        case pdtInvoiceVoucher:
            if (numbers.invoiceNum <= 0) throw Exception(WithId("Invoice with id %d has no Invoice.", id));
            break;
        default: break;
    }
}

// The file of the type; a voucher the print settings did not let the
// rendering produce has none.
std::string FileFor(int docType, const TPrintableFiles& files, int id) {
    switch (docType) {
        case pdtReceipt:
        case pdtCashOrder:
        case pdtNonCashReceipt: return files.cashDocumentFile;
        case pdtInvoice: return files.invoiceFile;
        case pdtOrderVoucher:
            if (files.orderVoucherFile.empty())
                throw Exception(WithId(
                    "Invoice with id %d has no voucher to its cash receipt order: the print settings do not produce one.",
                    id));
            return files.orderVoucherFile;
        case pdtInvoiceVoucher:
            if (files.invoiceVoucherFile.empty())
                throw Exception(WithId(
                    "Invoice with id %d has no voucher to its invoice: the print settings or the invoice's kind do not "
                    "produce one.",
                    id));
            return files.invoiceVoucherFile;
        default: throw Exception("Document type is not recognized?!?!?! Is it possible?");
    }
}

}  // namespace

TPayDocNumbers GetTextProcs::ReadNumbers(int documentId) {
    data::TPooledQuery query(data::DataManager(), "PayDocNumbers");
    query->reset();
    query->paramByName("IN_ID").setAsInteger(documentId);
    data::TDataSet& row =
        *query->run("select IN_PKONum, IN_PKWNum, IN_BONum, IN_InvoiceNum from invoices where IN_ID = :IN_ID", true);
    if (row.isEmpty()) throw Exception(WithId("Invoice with id %d was not found.", documentId));
    row.first();
    TPayDocNumbers numbers;
    // The fields are read by position, so this order must follow the select list: 0 PKO, 1 PKW, 2
    // BO, 3 invoice.
    numbers.pkoNum = row.field(0).asFloat();
    numbers.pkwNum = row.field(1).asFloat();
    numbers.boNum = row.field(2).asFloat();
    numbers.invoiceNum = row.field(3).asFloat();
    return numbers;
}

std::string GetTextProcs::DocumentText(int documentId, int docType) {
    // The numbers checked and the data rendered are read in one read-only
    // transaction: one snapshot of the document, one start and one commit.
    // The text is the one just written to the document's file.
    return data::RunInTransaction(data::DataManager().database(), data::TTransactionOptions::ReadOnly(), [&] {
        CheckNumberFor(docType, ReadNumbers(documentId), documentId);
        TPreviewInvoice preview;
        preview.Render(documentId);
        const TPrintableFiles& files = preview.Files();
        const std::string path = FileFor(docType, files, documentId);
        const auto written = files.texts.find(path);
        // The text is copied out while the preview that owns the map still lives; the file is read
        // only when the map has no entry for the path.
        return written != files.texts.end() ? written->second : ReadDocumentFile(path);
    });
}

}  // namespace plexa::rendering
