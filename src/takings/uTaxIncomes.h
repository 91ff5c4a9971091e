#pragma once
// TaxIncomes: keeps the takings of the sibling applications in step with the
// cash desk's work while the income connection is on. A new tax order gets a
// taking, a payment records a row on the takings of the orders it paid, and
// an annulment reverses those rows.
#include <cstdint>
#include <string>
#include <vector>

#include "data/DateUtils.h"
#include "platform/Exceptions.h"
#include "taxorders/InvoiceHeader.h"

namespace plexa::takings {

PLEXA_DECLARE_EXCEPTION(ETaxIncomeException, Exception);

// An order a payment document paid, with the number (ID_NO) of the line of
// the document that carries the order's own amount: its tax line, or for an
// interest order its interest line.
struct TPaidOrder {
    int32_t OrderID = 0;
    int32_t LineNo = 0;
};

// What a committed payment tells the takings.
struct TPostedPayment {
    int32_t DocumentID = 0;      // IN_ID
    std::string DocumentNumber;  // the document's display number
    std::vector<TPaidOrder> PaidOrders;
};

struct TaxIncomes {
    // What the posted document settles: every order it paid with the line
    // that carries the order's amount. A tax line names its order; the line
    // of an interest order (an order without a tax line of its own) is its
    // interest line. The interest charged on top of a tax line is no part
    // of the order's receivable and settles nothing.
    static TPostedPayment PostedPaymentOf(const taxorders::TInvoiceHeader& document,
                                          const std::string& documentNumber);

    // The order-created handler of the tax-order creation: creates the
    // order's taking and links it, inside the order's transaction; a
    // failure passes on and rolls the order back with the taking.
    static void IncomeNewTaxOrder(int32_t perID, int32_t taxOrderID, double price, double vatRate, int32_t vatCode,
                                  const std::string& taxText, const std::string& orderText,
                                  dates::TDateTime dueDate, dates::TDateTime validDate);

    // Records one payment row on the taking of each paid order that has
    // one, all in one transaction of its own that also removes the
    // document's record of a due settlement: every row or none. Raises
    // ETaxIncomeException "uTaxIncomes.IncomePayment: " + the cause.
    static void IncomePayment(const TPostedPayment& payment);
    // Annuls the payment rows of an annulled document and then the takings
    // of tax orders (the links of other applications' takings go), in one
    // transaction of its own that also removes the document's record of a
    // due settlement. Raises ETaxIncomeException
    // "TaxIncomes.IncomeAnulPayment: " + the cause.
    static void IncomeAnulPayment(int32_t documentID);
};

}  // namespace plexa::takings
