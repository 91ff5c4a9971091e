#pragma once
// TTaxOrdersList: payment preparation. It loads the open tax orders a host
// wants to pay, reads their payer, runs every check that can refuse the
// payment before anything is written, and builds the payment document in
// memory (TInvoiceHeader with its lines).
//
// The session has one list; the export layer creates it at initialisation
// with its error handler and releases it at deinitialisation.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "taxorders/InvoiceHeader.h"
#include "taxorders/uTaxOrders.h"

namespace plexa::taxorders {

// The kinds of account of a tax.
enum class TTaxAccountKind : int {
    Amount = 0,         // Tax_AccNo, Tax_PartNo
    Interest = 1,       // Tax_AccNo_L, Tax_PartNo_L
    VAT = 2,            // Tax_AccNo_D, Tax_PartNo_D
    VATOnInterest = 3,  // Tax_AccNo_LD, Tax_PartNo_LD
};

// What a document line needs of an order's tax besides the order itself.
struct TTaxAccounting {
    TTaxAccount Amount;
    TTaxAccount Interest;
    TTaxAccount VAT;
    TTaxAccount VATOnInterest;
    std::string DealKindCode;
    std::string DealKindText;
};

struct TPayerData {
    std::string Name;
    std::string MolName;  // the representative
    char Kind = 'F';      // 'T' a person, 'F' a firm
};

class TTaxOrdersList {
public:
    // Receives the text of a failed check; the export layer's handler raises.
    using ErrorHandler = std::function<void(const std::string& text)>;
    ErrorHandler OnError;

    TTaxOrdersList();
    ~TTaxOrdersList();
    TTaxOrdersList(const TTaxOrdersList&) = delete;
    TTaxOrdersList& operator=(const TTaxOrdersList&) = delete;

    // TO_PerID of the first order loaded; -1 when cleared.
    int32_t PerID() const noexcept { return perId_; }
    // The payer whose data Payer() holds; -1 when none is loaded.
    int32_t LoadedPerID() const noexcept { return loadedPerId_; }
    const TPayerData& Payer() const noexcept { return payer_; }

    std::size_t Count() const noexcept { return orders_.size(); }
    const TTaxOrder& Order(std::size_t index) const;
    const TTaxAccounting& Accounting(std::size_t index) const;

    // Frees all orders; payer id and loaded payer id become -1.
    void Clear();

    // Loads the open, payable orders of a comma-separated list of order
    // identifiers, in TO_NO order, then TO_ID; an order already in the list
    // is not loaded again, and identifiers of no open order are left out.
    // Every item must be a decimal integer: otherwise EPlexaNoUIException
    // "PayTaxOrders: ..." names the item and no query runs. A list of
    // blanks loads nothing. With takePayer the payer becomes TO_PerID of
    // the first row.
    void InitListFromList(const std::string& orderList, bool takePayer);

    // Reads name, kind and representative of the list's payer. Nothing is
    // loaded when the list is empty or the payer has no Persons row.
    void FillPersonRec();

    // Fills the header and its lines from the loaded orders. False when
    // there is nothing to pay, or when a check failed: its text then went
    // to the error handler first.
    bool BuildDocument(TInvoiceHeader& header);

    // Account, partition and budget code of a tax for one kind of amount;
    // empty texts for an unknown tax.
    static TTaxAccount GetTaxAccData(int32_t taxId, TTaxAccountKind kind);

    // A loaded order with its tax's accounting.
    struct TEntry;

private:
    bool Contains(int32_t orderId) const;

    int32_t perId_ = -1;
    int32_t loadedPerId_ = -1;
    TPayerData payer_;
    std::vector<std::unique_ptr<TEntry>> orders_;
};

// The session's list: null before CreateTaxOrdersList and after
// ReleaseTaxOrdersList.
TTaxOrdersList* TaxOrdersList();
TTaxOrdersList& CreateTaxOrdersList(TTaxOrdersList::ErrorHandler onError);
void ReleaseTaxOrdersList();

}  // namespace plexa::taxorders
