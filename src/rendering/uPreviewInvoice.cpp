/*
 * Renders one payment document from start to end: it loads the data, builds a form over it, and
 * lets the form produce a document for each number that is greater than 0. While the form works,
 * the shared registration record may hold the unit's details instead of the municipality's. The
 * names and texts of the files are copied out at the end, because the form lives only inside
 * Render.
 */
#include "rendering/uPreviewInvoice.h"

#include <memory>
#include <optional>

#include "platform/Cp1251.h"
#include "reference/uRegInfo.h"
#include "rendering/CurrencyFormat.h"
#include "session/DBLocalSettings.h"
#include "session/SessionState.h"

namespace plexa::rendering {

namespace {

// Issues the documents in the name of the document's unit while it lives,
// and puts the municipality's record back exactly as it was when it ends,
// also on failure.
class TUnitSwitch {
public:
    explicit TUnitSwitch(int unitPerId) {
        if (!InstallationSettings().issueInUnitName || unitPerId <= 0) return;
        saved_ = reference::RegInfo();
        // An exception leaving a constructor means the destructor never runs, so a failed read has
        // to put the record back here.
        try {
            reference::ReadUnitRegInfo(unitPerId);
        } catch (...) {
            reference::RegInfo() = *saved_;
            throw;
        }
    }
    ~TUnitSwitch() {
        // An empty saved_ means that no switch took place and there is nothing to put back.
        if (saved_) reference::RegInfo() = std::move(*saved_);
    }
    TUnitSwitch(const TUnitSwitch&) = delete;
    TUnitSwitch& operator=(const TUnitSwitch&) = delete;

private:
    std::optional<reference::TRegInfo> saved_;
};

}  // namespace

TRenderSettings SessionRenderSettings() {
    TRenderSettings settings;
    settings.print = session::DBLocalSettings::PrintSettings();
    settings.singlePriceDecimals = InstallationSettings().singlePriceDecimals;
    settings.currency = ProcessCurrencyFormat();
    settings.folder = &Session().tempFolder;
    return settings;
}

void TPreviewInvoice::Render(int documentId) {
    files_ = {};
    data_.Load(documentId);
    TZRepFrm form(data_, reference::RegInfo(), SessionRenderSettings());
    // The form keeps a reference to the registration record, not a copy, so a switch made after
    // its construction still reaches the printed texts. It cannot come earlier, as the unit's id
    // is read from the form's values.
    const TUnitSwitch unit(static_cast<int>(form.Values().Number("IN_OPERATORUNITID")));

    form.Prepare();
    form.Titles();
    const TDocumentValues& values = form.Values();
    const std::string& cashTitle = form.Files().cashDocumentTitle;
    if (values.Number("IN_PKONUM") > 0) {
        // The form has one appendix shared by its documents, so the heading is set again before
        // each document is produced and written.
        form.SetAppendixHeading(cashTitle, "IN_PKONUM");
        form.ProduceCashDocument();
    }
    if (values.Number("IN_BONUM") > 0) {
        form.SetAppendixHeading(cashTitle, "IN_BONUM");
        form.ProduceCashDocument();
    }
    if (values.Number("IN_PKWNUM") > 0) {
        form.SetAppendixHeading(cashTitle, "IN_PKWNUM");
        form.ProduceCashDocument();
    }
    if (values.Number("IN_RKONUM") > 0) {
        form.SetAppendixHeading(cashTitle, "IN_RKONUM");
        form.ProduceExpenseOrder();
    }
    if (values.Number("IN_INVOICENUM") > 0) {
        form.SetAppendixHeading(form.Files().invoiceTitle + " ", "IN_INVOICENUM");
        form.ProduceInvoice();
    }
    files_ = form.Files();
}

}  // namespace plexa::rendering
