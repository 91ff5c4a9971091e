#pragma once
// The data a payment document is rendered from: five statements, each with
// the document's id as its only parameter, whose rows are taken over from
// the statements into tables that the templates read; and the line source,
// the table with the substitute lines when the document has an active one.
#include "data/DataSet.h"

namespace plexa::rendering {

class TRenderingData {
public:
    // Runs the five statements and the substitute-line probe for the
    // document. A failing statement raises the data layer's exception.
    void Load(int documentId);

    // The document with its lines, one row per line in line order, and
    // in_unitname, the name of the issuing unit.
    const data::TDataSet& Invoice() const { return invoice_; }
    // The same paired with every substitute line of the document.
    const data::TDataSet& InvoiceFake() const { return invoiceFake_; }
    // The document's credited accounts.
    const data::TDataSet& Acc() const { return acc_; }
    // The document's bank accounts with their sums.
    const data::TDataSet& Bank() const { return bank_; }
    // SUM_DDSPERCENT, the sum of the lines' VAT rates.
    const data::TDataSet& Summary() const { return summary_; }

    // True when the document has an active substitute line.
    bool HasSubstituteLines() const { return hasSubstituteLines_; }
    // The rows the templates read the header values and the lines from.
    const data::TDataSet& LineSource() const { return hasSubstituteLines_ ? invoiceFake_ : invoice_; }

private:
    data::TDataSet invoice_;
    data::TDataSet invoiceFake_;
    data::TDataSet acc_;
    data::TDataSet bank_;
    data::TDataSet summary_;
    bool hasSubstituteLines_ = false;
};

}  // namespace plexa::rendering
