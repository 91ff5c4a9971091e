#pragma once
// TInvoiceHeader and TInvoiceDetail: a payment document in memory, as
// payment preparation builds it from the loaded tax orders and posting
// writes it (the header through InvoiceAddHeader, each line through
// INDETAILADD). The comments name the procedure parameter each field feeds.
#include <cstdint>
#include <string>
#include <vector>

#include "data/DateUtils.h"

namespace plexa::taxorders {

// Where an amount is booked: account, partition and the partition's budget
// code.
struct TTaxAccount {
    std::string AccNo;
    std::string PartNo;
    std::string BIN;
    bool operator==(const TTaxAccount&) const = default;
};

// One line of the document: a tax line (the amount of an order) or an
// interest line (the interest of an order, or the price of an interest order).
struct TInvoiceDetail {
    int32_t LineNo = 0;          // 1, 2, ... in order of creation
    int32_t OrderID = 0;         // ID_VID: TO_ID of a tax line, 0 for an interest line
    double Amount = 0;           // ID_SUM: price - discount; 0 on an interest line
    double VAT = 0;              // ID_DDS: the order's VAT, not rounded
    double VATRate = 0;          // ID_DDSPERCENT
    double Interest = 0;         // ID_LIHVI
    double Total = 0;            // ID_ALL: amount + VAT, or the interest, rounded to cents
    std::string Text;            // ID_TEXT
    TTaxAccount Account;         // ID_ACCNO, ID_PARTNO, ID_BIN
    TTaxAccount VATAccount;      // ID_ACCNO_D, ID_PARTNO_D, ID_BIN_D
    TTaxAccount InterestAccount; // ID_ACCNO_L, ID_PARTNO_L, ID_BIN_L
    dates::TDateTime PeriodStart = 0;  // ID_DTSTART
    dates::TDateTime PeriodEnd = 0;    // ID_DTSTOP
    int32_t TaxID = 0;           // ID_VID2: TAX_ID of a tax line, 0 for an interest line
    char SubType = 'A';          // ID_SUBTYPE
    double SinglePrice = 0;      // ID_SinglePrice
    double Quantity = 0;         // ID_Quantity
    std::string Measure;         // ID_Measure
    double Factor = 0;           // ID_FACTOR
    int32_t UnitID = 0;          // ID_UNITID: unit credited with the amount
    int32_t VATUnitID = 0;       // ID_UNITID_D: unit credited with the VAT
    int32_t InterestUnitID = 0;  // ID_UNITID_L: unit credited with the interest
    std::string DealKindCode;    // ID_DEALKINDCODE
    std::string DealKindText;    // ID_DEALKINDTEXT
    // The tax order this line pays, on interest lines too (whose OrderID is
    // 0): what posting marks paid. Not written into the line.
    int32_t PaidOrderID = 0;
};

struct TInvoiceHeader {
    int32_t InvoiceID = 0;       // IN_ID, filled by posting
    int32_t PerID = 0;           // IN_PERID
    int32_t PayID = 0;           // IN_PAYID
    std::string PayType = "T";   // IN_PAYTYPE: payment of tax orders
    double Total = 0;            // IN_PAYSUM
    double SumWithoutVAT = 0;    // IN_PAYCLEARSUM
    double VAT = 0;              // IN_PAYDDS
    double Interest = 0;         // IN_PAYLIHVI
    std::string PayWay = "C";    // IN_PAYWAY; posting puts the host's pay way here
    std::string Comment;         // IN_COMMENT
    std::string PayText;         // IN_PAYTEXT (first 200 characters)
    int32_t OperatorID = 0;      // IN_OPERATORID
    // IN_OBMOL. Empty unless documents are issued in the name of the
    // operator's unit (system string 14023): then the representative of
    // the operator's unit, or the municipality's when the operator works in
    // no unit.
    std::string MunicipalityMol;
    std::string PaidBy;          // IN_PERPAYFROM (first 50 characters)
    double VATBase = 0;          // IN_PAYDDSSUM
    double BaseWithoutVAT = 0;   // IN_PAYNODDSSUM
    double Factor = 1;           // IN_FACTOR
    dates::TDateTime RealPayDate = 0;   // IN_REALPAYDATE; posting puts the host's date here
    std::string NoVATReasons;           // IN_NODDSDESCR
    dates::TDateTime VATEventDate = 0;  // IN_DDSEVENTDATE
    std::string Prefix;          // IN_PREFIX (written by posting's own update)
    int32_t OperatorUnitID = 0;  // IN_OperatorUNITID (written by posting's own update)
    std::vector<TInvoiceDetail> Lines;
    dates::TDateTime PayDate = 0;       // IN_PAYDATE
    bool IncludeInVATLedger = true;     // false: in_includeindds becomes "F"

    std::size_t LineCount() const noexcept { return Lines.size(); }
    // The distinct orders the lines pay, in line order.
    std::vector<int32_t> PaidOrderIDs() const;
};

}  // namespace plexa::taxorders
