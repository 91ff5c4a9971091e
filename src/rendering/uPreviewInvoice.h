#pragma once
// TPreviewInvoice: renders every document of one payment document into
// files of the session's temporary folder and keeps their names.
#include "rendering/RenderingData.h"
#include "rendering/zrep_u.h"

namespace plexa::rendering {

class TPreviewInvoice {
public:
    // Loads the document's data and produces its documents: the cash
    // document and its voucher, the expense order, the invoice and its
    // voucher, as far as its numbers and the print settings ask for them.
    void Render(int documentId);

    const TPrintableFiles& Files() const { return files_; }
    const TRenderingData& Data() const { return data_; }

private:
    TRenderingData data_;
    TPrintableFiles files_;
};

// The settings of a rendering as the session holds them: the print
// settings, the decimals of single prices, the process's currency format
// and the session's temporary folder.
TRenderSettings SessionRenderSettings();

}  // namespace plexa::rendering
