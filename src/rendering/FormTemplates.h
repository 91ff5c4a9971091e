#pragma once
// The templates a document form fills, kept from one rendering to the next.
// A rendering starts every template it uses from its design by assignment,
// which reuses the room the last rendering left in its bands, elements and
// texts: starting again costs copies of the designs' bytes, not a new
// allocation for every element and text and the freeing of them all at the
// end. The filled texts of one rendering are overwritten by the designs
// before the next one uses a template; a template a rendering does not use
// is never laid out by it.
#include <memory>

#include "rendering/TextLayout.h"

namespace plexa::rendering {

struct TFormTemplates {
    // The cash documents, the lines and the appendices.
    TTextTemplate kasowOrder;
    TTextTemplate detailInfoOld;
    TTextTemplate detailInfoNew;
    TTextTemplate orderFooter;
    TTextTemplate accApp;
    TTextTemplate appAbout;
    TTextTemplate razhodenOrder;
    TTextTemplate razhodenFooter;
    // The invoice documents.
    TTextTemplate invoice;
    TTextTemplate invoiceFooter;
    TTextTemplate bankAcc;
    TTextTemplate bankIban;
    TTextTemplate invVoucher;
};

// The templates of one form while it lives: the process's kept set when no
// other form holds it (the library renders for one host thread, one
// document at a time), else a set of the form's own.
class TFormTemplatesLease {
public:
    TFormTemplatesLease();
    ~TFormTemplatesLease();
    TFormTemplatesLease(const TFormTemplatesLease&) = delete;
    TFormTemplatesLease& operator=(const TFormTemplatesLease&) = delete;

    TFormTemplates& Templates() { return *templates_; }

private:
    std::unique_ptr<TFormTemplates> own_;
    TFormTemplates* templates_;
    bool* keptInUse_ = nullptr;
};

}  // namespace plexa::rendering
