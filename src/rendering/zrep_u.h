#pragma once
// TZRepFrm: the templates of one rendering and the steps that fill them
// from the rendering data, the print settings and the registration record,
// and lay the produced documents out into files of the temporary folder.
// A fresh form per rendering: it starts every template it uses from its
// design, so no filled text of one rendering reaches the next.
#include <map>
#include <string>

#include "reference/uRegInfo.h"
#include "rendering/DocumentValues.h"
#include "rendering/FormTemplates.h"
#include "rendering/InvoiceForm.h"
#include "rendering/RenderingData.h"
#include "rendering/TextLayout.h"
#include "platform/SessionFolder.h"
#include "session/StringListAsIni.h"

namespace plexa::rendering {

// The result of a rendering: the files of the produced documents (empty for
// a document not produced) and the two titles.
struct TPrintableFiles {
    std::string invoiceFile;
    std::string cashDocumentFile;
    std::string orderVoucherFile;
    std::string invoiceVoucherFile;
    std::string invoiceTitle;
    std::string cashDocumentTitle;
    // The bytes written to each file, by the file's name, so that the text
    // of a document need not be read back from its file.
    std::map<std::string, std::string> texts;
};

// What a form needs besides the data: the print settings, the decimals of
// single prices, the currency format and the folder of the files.
struct TRenderSettings {
    TPrintSettings print;
    int singlePriceDecimals = 4;
    TCurrencyFormat currency;
    const platform::TSessionFolder* folder = nullptr;
};

class TZRepFrm {
public:
    TZRepFrm(const TRenderingData& data, const reference::TRegInfo& regInfo, TRenderSettings settings);
    TZRepFrm(const TZRepFrm&) = delete;
    TZRepFrm& operator=(const TZRepFrm&) = delete;

    // Binds the data, fixes the flags, shows or hides the interest column,
    // makes the invoice head adjustments and sets the single-price mask.
    void Prepare();
    // The cash document title, the invoice title and the lead text.
    void Titles();
    // The heading of the appendices: "Приложение към" the title, the
    // display text of the step's number column and the payment date.
    void SetAppendixHeading(const std::string& title, const std::string& numberColumn);
    // The cash document (and the voucher to a cash receipt order).
    void ProduceCashDocument();
    void ProduceExpenseOrder();
    // The invoice (and its voucher).
    void ProduceInvoice() { invoiceForm_.Produce(); }

    const TPrintableFiles& Files() const { return files_; }
    const TDocumentFlags& Flags() const { return flags_; }
    const TDocumentValues& Values() const { return values_; }

    // The templates, for the steps and for those who check them. Those that
    // start from their designs at every document produced (the heads and
    // feet of the cash documents and of the expense order) hold their
    // designs only from then on, as the invoice's do only for a document
    // with an invoice.
    TTextTemplate& KasowOrder() { return kasowOrder_; }
    TTextTemplate& OrderFooter() { return orderFooter_; }
    TTextTemplate& DetailInfoOld() { return detailInfoOld_; }
    TTextTemplate& DetailInfoNew() { return detailInfoNew_; }
    TTextTemplate& AccApp() { return accApp_; }
    TTextTemplate& Invoice() { return invoiceForm_.Invoice(); }
    TTextTemplate& InvoiceFooter() { return invoiceForm_.InvoiceFooter(); }
    TTextTemplate& InvVoucher() { return invoiceForm_.InvVoucher(); }

private:
    // The invoice part shares the data, the settings, the lines, the
    // appendices and the files of its form.
    friend class TInvoiceForm;

    TTextTemplate& LinesTemplate() { return flags_.newStyleLines ? detailInfoNew_ : detailInfoOld_; }
    bool PayTextHidden() const;
    std::string NumberWithPrefix(const std::string& numberColumn) const;
    std::string PayWayText() const;
    std::string Write(const TTextDocument& document);
    TTextDocument Document(std::initializer_list<const TTextTemplate*> templates) const;

    void ShowSubstituteLines();
    void FillCashDocument();
    void ProduceOrderVoucher();

    const TRenderingData& data_;
    const reference::TRegInfo& reg_;
    TRenderSettings settings_;
    TDocumentValues values_;
    TDocumentFlags flags_;
    TPrintableFiles files_;
    std::string leadText_;

    TFormTemplatesLease templates_;
    TTextTemplate& kasowOrder_;
    TTextTemplate& detailInfoOld_;
    TTextTemplate& detailInfoNew_;
    TTextTemplate& orderFooter_;
    TTextTemplate& accApp_;
    TTextTemplate& appAbout_;
    TTextTemplate& razhodenOrder_;
    TTextTemplate& razhodenFooter_;
    TInvoiceForm invoiceForm_;
};

}  // namespace plexa::rendering
