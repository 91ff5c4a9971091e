#pragma once
// The cancellation of a payment for the host: the check that the document
// is active, the cancellation document with the tax orders it reopens, and
// afterwards the notification that a cancellation was posted.
#include <cstdint>
#include <functional>
#include <string>

namespace plexa::payments {

struct InvoiceAnnulment {
    // Told, after the cancellation has committed, the id of the cancelled
    // document, when its pending-payment state (IN_WAITPAY) was 0 or 4. The
    // export layer installs it; empty, nobody is told.
    using TPostedHandler = std::function<void(int32_t invoiceId)>;
    static void SetPostedHandler(TPostedHandler handler);
    static const TPostedHandler& PostedHandler();

    // Cancels the active document invoiceId with the reason: EPlexaNoUIException
    // "Invoice with id %d does not exist or is already annuled!" when there
    // is no active document of that id; else the cancellation document (with
    // the tax orders reopened) and then the posted handler, whose failure is
    // written to the debug trace and otherwise ignored: the cancellation
    // stands. Returns the id of the cancellation document.
    static int32_t AnulInvoice(int32_t invoiceId, const std::string& reason);

    // Whether a cancelled document with this pending-payment state tells the
    // posted handler.
    static bool TellsPostedHandler(int32_t waitPay);
};

}  // namespace plexa::payments
