#pragma once
// Which documents a payment document has, and the text of one of them as
// the host prints it.
#include <string>

#include "platform/Exceptions.h"

namespace plexa::rendering {

// The numbers of the cash documents and the invoice of a document.
struct TPayDocNumbers {
    double pkoNum = -1;
    double pkwNum = -1;
    double boNum = -1;
    double invoiceNum = -1;
};

// The document types a host asks for.
enum TPayDocType : int {
    pdtReceipt = 1,         // ПКВ
    pdtCashOrder = 2,       // ПКО
    pdtNonCashReceipt = 3,  // РБП
    pdtInvoice = 4,
    pdtOrderVoucher = 5,
    pdtInvoiceVoucher = 6,
};

// Failures are general exceptions (class name "Exception"), as the host
// reads them after the class name.
struct GetTextProcs {
    // "Invoice with id %d was not found." when there is no such document.
    static TPayDocNumbers ReadNumbers(int documentId);
    // Checks that the document has the number the type needs, renders the
    // document and returns the text of the requested one, byte for byte.
    static std::string DocumentText(int documentId, int docType);
};

}  // namespace plexa::rendering
