#pragma once
// TInvoiceForm: the invoice part of a document form (TZRepFrm). It owns the
// templates of the invoice, its voucher and the bank appendices, adjusts the
// invoice's head to the document and the print settings, and produces the
// invoice and its voucher into files of the form. What it shares with the
// cash documents (the data, the settings, the lines, the appendix of
// accounts, the files) it reads from its form.
#include <deque>
#include <string>

#include "data/DataSet.h"
#include "reference/uRegInfo.h"
#include "rendering/DocumentValues.h"
#include "rendering/FormTemplates.h"
#include "rendering/RenderingData.h"
#include "rendering/TextLayout.h"

namespace plexa::rendering {

class TZRepFrm;
struct TRenderSettings;
struct TPrintableFiles;

class TInvoiceForm {
public:
    // The invoice's templates are those of `templates`.
    TInvoiceForm(TZRepFrm& form, TFormTemplates& templates);
    TInvoiceForm(const TInvoiceForm&) = delete;
    TInvoiceForm& operator=(const TInvoiceForm&) = delete;

    // Binds the data and makes the head adjustments, before any text is
    // filled (the form's flags are known by then).
    void Prepare();
    // The invoice (and its voucher).
    void Produce();

    TTextTemplate& Invoice() { return invoice_; }
    TTextTemplate& InvoiceFooter() { return invoiceFooter_; }
    TTextTemplate& InvVoucher() { return invVoucher_; }

private:
    // Only a document with an invoice number has its invoice rendered: the
    // templates of any other are not started from their designs, and its
    // head is not adjusted.
    bool Rendered() const { return values_.Number("IN_INVOICENUM") > 0; }
    void AdjustHead();
    void AdjustLeadLine();
    void Fill();
    void FillTotalsAndFoot();
    void ProduceVoucher();
    void AddBankAppendix(TTextDocument& document);

    TZRepFrm& form_;
    // The form's own, as the steps read and fill them.
    const TRenderingData& data_;
    const reference::TRegInfo& reg_;
    const TRenderSettings& settings_;
    const TDocumentValues& values_;
    const TDocumentFlags& flags_;
    TPrintableFiles& files_;
    const std::string& leadText_;
    TTextTemplate& invoice_;
    TTextTemplate& invoiceFooter_;
    TTextTemplate& bankAcc_;
    TTextTemplate& bankIban_;
    TTextTemplate& invVoucher_;
    // The bank appendix in IBAN form laid out row by row, and the rows.
    std::deque<TTextTemplate> bankIbanParts_;
    std::deque<data::TDataSet> bankIbanRows_;
};

}  // namespace plexa::rendering
