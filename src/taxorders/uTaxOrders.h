#pragma once
// TTaxOrder: one open tax order as payment preparation loads it from the
// joined row of TaxOrders, taxi and TaxiGroups, with the amounts derived at
// loading: the discount for paying a yearly tax early, the VAT, and the
// interest for paying late (VAT on interest included when the installation
// charges it).
//
// The add-on interest rate and the VAT-on-interest switch are installation
// settings read once at initialisation and kept here.
#include <cstdint>
#include <string>

#include "data/DataSet.h"
#include "data/DateUtils.h"

namespace plexa::taxorders {

// Interest kinds of a tax (TAX_LIHVA).
inline constexpr char kYearlyTax = 'T';         // due on a day of the year; discount before, interest after
inline constexpr char kInterestFromDate = 'C';  // interest from a due date given with the order
inline constexpr char kPayableForDays = 'F';    // no interest; payable for TAX_LIFE days

// Order types (to_type).
inline constexpr int16_t kTaxOrderType = 1;       // a tax or fee
inline constexpr int16_t kInterestOrderType = 2;  // an interest amount

struct TTaxOrderSettings {
    double addOnRate = 0;        // percent per year on top of the base rates (system string 4004)
    bool vatOnInterest = false;  // interest bears the order's VAT (system string 14021)
};

TTaxOrderSettings& TaxOrderSettings() noexcept;
void SetVATOnInterest(bool on) noexcept;
// Reads system string 4004 as a decimal number with the decimal point. A
// stored text that is not such a number (also a missing row) gives 0 and is
// replaced by the text "0".
void ReadAddOnRate();

class TTaxOrder {
public:
    int32_t OrderID = 0;
    int32_t TaxID = 0;
    std::string Text;
    double Price = 0;
    double VATAmount = 0;      // (price - discount) * VAT rate / 100, not rounded
    double VATRate = 0;        // percent; 0 for orders that are not of a tax
    double Interest = 0;       // rounded to cents, VAT on interest included
    double VATOnInterest = 0;  // the part of the interest that is VAT
    dates::TDateTime DueDate = 0;
    double Discount = 0;
    double DiscountPercent = 0;
    std::string NoVATReason;
    char InterestKind = kPayableForDays;
    int16_t Type = kTaxOrderType;
    int32_t ObUnit = 0;
    int32_t ObUnitL = 0;  // the unit credited with the interest
    int32_t ObUnitD = 0;  // the unit credited with the VAT
    double SinglePrice = 0;
    double Quantity = 0;
    std::string Measure;
    bool IncludeInVATLedger = false;
    // The breakdown of the interest, one line per charged rate period.
    std::string InterestText;

    // Fills the order from the current row (columns by name) and
    // recalculates. The VAT rate comes from the VAT groups loaded at
    // initialisation.
    void LoadFromDataSet(const data::TDataSet& row);
    // Discount, VAT and interest from the loaded values and today's date of
    // the workstation.
    void Recalculate();
};

}  // namespace plexa::taxorders
