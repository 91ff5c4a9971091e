#pragma once
// TNewTaxOrder: a tax order about to be written; TNewTaxOrderList owns the
// orders of one creation, writes the ones not written yet into TaxOrders and
// tells whoever listens that they were created.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/DateUtils.h"

namespace plexa::taxorders {

// The latest valid date: orders that bear interest stay payable until then.
dates::TDateTime LatestValidDate();
// Due dates before this day are refused.
dates::TDateTime EarliestDueDate();

class TNewTaxOrder {
public:
    int32_t TaxID = -1;
    int32_t PerID = 0;
    double Price = 0;
    dates::TDateTime ValidDate = 0;
    dates::TDateTime DueDate = 0;
    std::string Text;
    int32_t DocID = 0;
    int32_t Group = 0;
    std::string ExtNumber;
    double Quantity = 0;
    double SinglePrice = 0;
    std::string Measure;
    int16_t PriceType = 0;
    std::string IncludeInvoiceInDDS;
    int32_t LeadTaxID = -1;
    int16_t Type = 1;
    int32_t InterestLeadTaxID = -1;
    int32_t NewID = -1;  // TO_ID once written; -1 while not
};

class TNewTaxOrderList {
public:
    // Receives the text of a failure while writing.
    using ErrorHandler = std::function<void(const std::string& text)>;
    // Receives each order after all were written.
    using OrderCreatedHandler =
        std::function<void(int32_t perId, int32_t newId, double price, double vatRate, int32_t vatCode,
                           const std::string& taxText, const std::string& orderText, dates::TDateTime dueDate,
                           dates::TDateTime validDate)>;

    ErrorHandler OnError;
    OrderCreatedHandler OnOrderCreated;

    TNewTaxOrder& Add();
    std::size_t Count() const noexcept { return orders_.size(); }
    TNewTaxOrder& operator[](std::size_t index) { return *orders_.at(index); }
    const TNewTaxOrder& operator[](std::size_t index) const { return *orders_.at(index); }

    // Writes every order that has no TO_ID yet, in list order, then hands
    // each order to the order-created handler. When a write fails the error
    // handler receives the failure's text (see LastErrorText) and the result
    // is false; no order is then announced.
    bool CreateOrders(int32_t perId, const std::string& appChar);
    // Inserts one row into TaxOrders for the payer and stores its TO_ID in
    // the order.
    static void DBCreateOrder(TNewTaxOrder& order, int32_t perId, const std::string& appChar);

    // The text the error handler last received; empty after a success.
    const std::string& LastErrorText() const noexcept { return lastError_; }

private:
    void AnnounceOrders(int32_t perId);

    std::vector<std::unique_ptr<TNewTaxOrder>> orders_;
    std::string lastError_;
};

// The texts as TaxOrders keeps them: the first 250 characters, then every
// double quote doubled.
std::string StoredOrderText(const std::string& text);
// A price with two and a single price with four decimals: formatted with
// that many decimals and read back.
double StoredPrice(double price);
double StoredSinglePrice(double singlePrice);

}  // namespace plexa::taxorders
