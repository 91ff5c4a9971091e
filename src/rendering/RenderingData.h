#pragma once
// The data a payment document is rendered from: five statements, each with
// the document's id as its only parameter, copied into in-memory tables that
// the templates read; and the line source, the copy with the substitute
// lines when the document has an active one.
#include "data/SimpleMemData.h"

namespace plexa::rendering {

class TRenderingData {
public:
    // Runs the five statements and the substitute-line probe for the
    // document. A failing statement raises the data layer's exception.
    void Load(int documentId);

    // The document with its lines, one row per line in line order, and
    // in_unitname, the name of the issuing unit.
    const data::TSimpleMemData& Invoice() const { return invoice_; }
    // The same paired with every substitute line of the document.
    const data::TSimpleMemData& InvoiceFake() const { return invoiceFake_; }
    // The document's credited accounts.
    const data::TSimpleMemData& Acc() const { return acc_; }
    // The document's bank accounts with their sums.
    const data::TSimpleMemData& Bank() const { return bank_; }
    // SUM_DDSPERCENT, the sum of the lines' VAT rates.
    const data::TSimpleMemData& Summary() const { return summary_; }

    // True when the document has an active substitute line.
    bool HasSubstituteLines() const { return hasSubstituteLines_; }
    // The rows the templates read the header values and the lines from.
    const data::TSimpleMemData& LineSource() const { return hasSubstituteLines_ ? invoiceFake_ : invoice_; }

private:
    data::TSimpleMemData invoice_;
    data::TSimpleMemData invoiceFake_;
    data::TSimpleMemData acc_;
    data::TSimpleMemData bank_;
    data::TSimpleMemData summary_;
    bool hasSubstituteLines_ = false;
};

}  // namespace plexa::rendering
