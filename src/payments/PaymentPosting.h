#pragma once
// Paying a set of open tax orders in one step: the payment document is
// prepared from the orders, written with its lines, numbered from the shared
// counters and the orders marked paid, all in one transaction; then whoever
// keeps receivables for those orders is told.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/DateUtils.h"
#include "taxorders/InvoiceHeader.h"

namespace plexa::payments {

// What a posted payment hands back.
struct TPaymentResult {
    int32_t InvoiceID = 0;
    dates::TDateTime PayDate = 0;
    std::string Designation;
    // The orders the document paid, interest orders included.
    std::vector<int32_t> PaidOrderIDs;
};

// Called after a payment's commit with what it posted and the document it
// wrote. A failure of the handler never undoes the payment.
using TPaymentPostedHandler =
    std::function<void(const TPaymentResult& payment, const taxorders::TInvoiceHeader& document)>;
void SetPaymentPostedHandler(TPaymentPostedHandler handler);
const TPaymentPostedHandler& PaymentPostedHandler();

struct PaymentPosting {
    // The header of the payment of a comma-separated list of order ids:
    // the session's list loads the open orders and builds the document; a
    // failed check raises through the list's error handler. Nothing is
    // written.
    static taxorders::TInvoiceHeader Prepare(const std::string& orderIds);

    // Writes, numbers and commits the prepared document, marks its orders
    // paid, then calls the payment-posted handler. Any failure rolls the
    // whole payment back (and unlocks the counters this desk locked).
    static TPaymentResult Post(taxorders::TInvoiceHeader& header, char payWay, dates::TDateTime realPayDate);
};

}  // namespace plexa::payments
