#pragma once
// The creation of one tax order for the host, and the catalogue prices of a
// tax. The export layer runs the session guard before, and wraps what these
// raise, and copies the order text into the host's buffer after.
#include <cstdint>
#include <functional>
#include <string>

#include "data/DateUtils.h"
#include "taxorders/NewTaxOrder.h"

namespace plexa::taxorders {

struct TInsertTaxOrderArgs {
    int32_t DocID = 0;
    int32_t Group = 0;
    int32_t TaxID = 0;
    double Price = 0;
    std::string Text;
    std::string ExtNumber;
    dates::TDateTime ToDate = 0;
    int32_t Year = 0;
    int32_t PerID = 0;
    double Quantity = 0;
    double SinglePrice = 0;
    int16_t PriceType = 0;
};

// What the checks work out before anything is written.
struct TPreparedTaxOrder {
    double Price = 0;
    dates::TDateTime DueDate = 0;
    dates::TDateTime ValidDate = 0;
    std::string Text;
};

struct TTaxPrices {
    double Price = 0;
    double Price2 = 0;
    double Price3 = 0;
    bool FloatPrice = false;
};

struct TaxOrderCreation {
    // Told the order's text as soon as the checks have worked it out, before
    // anything is written (so also when the writing then fails).
    using TextHandler = std::function<void(const std::string& text)>;

    // Checks the payer and the tax, works out the dates, text and price, and
    // writes the order, all in one transaction (the caller's when one is
    // open): the checks read in the transaction that then writes. Returns
    // the new TO_ID; the order's text goes to onText (or into textOut).
    //
    // The checks raise EPlexaNoUIException with "InsertTaxOrder: ..."; the
    // transaction is rolled back, nothing is written, and the message
    // reaches the host as it is. A failure while writing goes to onError as
    // "Грешка при запис в БД." CR "Source: CreateOrders" CR <message> (the
    // export's handler raises); whatever is raised rolls the transaction
    // back first and then passes.
    static int32_t InsertTaxOrder(const TInsertTaxOrderArgs& args, const TextHandler& onText,
                                  TNewTaxOrderList::ErrorHandler onError,
                                  TNewTaxOrderList::OrderCreatedHandler onCreated);
    static int32_t InsertTaxOrder(const TInsertTaxOrderArgs& args, std::string& textOut,
                                  TNewTaxOrderList::ErrorHandler onError,
                                  TNewTaxOrderList::OrderCreatedHandler onCreated);
    // The two halves of InsertTaxOrder: the checks with the dates, text and
    // price (reading in the open transaction, if any), then the writing in a
    // transaction of its own, nested into the open one.
    static TPreparedTaxOrder Prepare(const TInsertTaxOrderArgs& args);
    static int32_t Write(const TInsertTaxOrderArgs& args, const TPreparedTaxOrder& order,
                         TNewTaxOrderList::ErrorHandler onError, TNewTaxOrderList::OrderCreatedHandler onCreated);

    // The three catalogue prices and the floating-price flag of a tax, active
    // or not. An unknown tax raises EPlexaNoUIException "Tax with id %d does
    // not exist!".
    static TTaxPrices GetTaxPrices(int32_t taxId);
};

}  // namespace plexa::taxorders
