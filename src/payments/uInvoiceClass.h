#pragma once
// TInvoiceClass: one payment document as loaded from its Invoices row, with
// its lines (TInvoiceDetailClass, from InDetail in ID_NO order), for the
// work that reads a document back: annulment, enumeration and rendering.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/DateUtils.h"
#include "platform/Exceptions.h"

namespace plexa::payments {

// Raised by Load for a document that does not exist.
PLEXA_DECLARE_EXCEPTION(EInvoiceNotFound, Exception);

class TInvoiceDetailClass {
public:
    int32_t VID = 0;  // the tax order; 0 for an interest line
    double Sum = 0;
    double DDS = 0;
    double DDSPercent = 0;
    double Interest = 0;  // ID_LIHVI: what an interest line charges
    double Total = 0;     // ID_ALL: amount, VAT and interest
    std::string Text;
};

class TInvoiceClass {
public:
    TInvoiceClass();
    ~TInvoiceClass();
    TInvoiceClass(const TInvoiceClass&) = delete;
    TInvoiceClass& operator=(const TInvoiceClass&) = delete;

    int32_t ID = 0;
    char PayWay = '\0';         // 'C' cash, 'V' payment order, 'A'
    char Anul = '\0';           // 'A' active, 'B' cancelled, 'C' a cancellation
    char InvoiceType = '\0';    // 'N' no invoice, 'D' with VAT, 'O' without
    char SecondInvType = '\0';  // 'A' invoice, 'B' debit note, 'C' credit note
    double PaySum = 0;
    double PayDDS = 0;
    int32_t OperatorID = 0;
    std::string OperatorName;
    dates::TDateTime PayDate = 0;
    // Document numbers; -1 (also for a NULL column) means none.
    double InvoiceNum = -1;
    double PKONum = -1;
    double PKWNum = -1;
    double BONum = -1;

    // Reads the document and its lines; true. A document that does not
    // exist raises EInvoiceNotFound "Invoice with id %d was not found." and
    // leaves the object empty and not loaded.
    bool Load(int32_t invoiceId);
    bool Loaded() const noexcept { return loaded_; }
    // Back to an empty object that is not loaded.
    void Clear();

    std::size_t LineCount() const noexcept { return lines_.size(); }
    const TInvoiceDetailClass& Line(std::size_t index) const;

    // The short designation: earlier invoice kinds, numbers with no
    // decimals, no cash payment order, "А " in front when not active.
    // Empty for an object that is not loaded.
    std::string ShortDesignation() const;

private:
    std::vector<std::unique_ptr<TInvoiceDetailClass>> lines_;
    bool loaded_ = false;
};

}  // namespace plexa::payments
