// The 15 exports of the library. Each passes the call gate (one thread at a
// time), then runs in the common frame: the session guard where the export
// has one, the wrapping of failures into EPlexaNoUIException, the buffer
// conventions, and the boundary that decides how a failure leaves the
// library.
#include <cstring>

#include "api/CallGate.h"
#include "api/CallbackClass.h"
#include "api/ExportFrame.h"
#include "api/uPlexaInitUnit.h"
#include "payers/uPersonTasks.h"
#include "payments/InvoiceAnnulment.h"
#include "payments/PaymentPosting.h"
#include "platform/LastError.h"
#include "platform/ModuleState.h"
#include "rendering/uGetTextProcs.h"
#include "session/SessionState.h"
#include "takings/uTaxIncomes.h"
#include "taxorders/TaxOrderCreation.h"

using namespace plexa;
using namespace plexa::api;

namespace {

const std::string kVersionText = std::to_string(PLEXANOUI_INTERFACE_VERSION);

// The text loaded by the last PayDocGetTextStepOne, handed out by
// PayDocGetTextStepTwo.
struct TCurrentDocumentText {
    std::string text;
};

// The text outlives the call that loaded it, because the host fetches it with a second call.
// PayDocGetTextStepOne empties and fills it, and PayDocGetTextStepTwo only reads it.
std::string& CurrentDocumentText() { return ModuleSlot<TCurrentDocumentText>().text; }

// Writes an optional result: a null pointer means that the host does not want this value, and it
// is skipped without an error.
template <typename T>
void writeVar(T* target, T value) {
    if (target) *target = value;
}

// A created order gets its taking, inside the order's transaction.
taxorders::TNewTaxOrderList::OrderCreatedHandler OrderCreatedHandler() { return takings::TaxIncomes::IncomeNewTaxOrder; }

}  // namespace

extern "C" {

PLEXA_EXPORT void PLEXA_STDCALL InitPlexaNoUI(PlexaInteger, const char* ADBUser, const char* ADBPassword,
                                              const char* ADBConnection, const char* ALoginArg) {
    return AtBoundary([&] {
        TCallGate gate;
        // On an initialised library the call does nothing and its arguments are ignored, so other
        // credentials or another connection text have no effect.
        if (Session().initialised) return;
        // A null user or password becomes an empty text here, which makes InitLibrary take the
        // login from the installation's settings.
        const std::string user = InputText(ADBUser), password = InputText(ADBPassword);
        const std::string connection = InputText(ADBConnection), loginArg = InputText(ALoginArg);
        RunWrapped(TWrapping::WrapAll, [&] { PlexaInitUnit::InitLibrary(user, password, connection, loginArg); });
    });
}

// SessionGuard cannot stand here, because it demands the logged-in user that this call provides.
// The check is made in PlexaInitUnit::InitUser, which accepts only the ids that the login library
// returned.
PLEXA_EXPORT void PLEXA_STDCALL InitPlexaNoUIUser(PlexaInteger AUserID, const char* AOperatorName, const char*) {
    return AtBoundary([&] {
        TCallGate gate;
        const std::string operatorName = InputText(AOperatorName);
        // The login refusal is the library's own and reaches the host as it is;
        // a database failure while reading the user's data is wrapped.
        RunWrapped(TWrapping::PassOwn, [&] { PlexaInitUnit::InitUser(AUserID, operatorName); });
    });
}

// There is no session check, so the cleanup also runs after an initialisation that failed or when
// no user has logged in.
PLEXA_EXPORT void PLEXA_STDCALL DeinitPlexaNoUI(void) {
    return AtBoundary([&] {
        TCallGate gate;
        PlexaInitUnit::Deinit();
    });
}

PLEXA_EXPORT PlexaInteger PLEXA_STDCALL InsertPayer(const char* AName, const char* AEGN, const char* AInDDS,
                                                    const char* ANM, const char* AAddr, const char* ATelefon,
                                                    const char* AFax, const char* AEmail, const char* APK,
                                                    const char* AComent, const char* AMolName) {
    return AtBoundary([&]() -> PlexaInteger {
        TCallGate gate;
        SessionGuard();
        // Only a null pointer is refused at this point; an empty name goes on with the other payer
        // fields.
        if (!AName) throw EPlexaNoUIException(std::string("InsertPayer: Person name is empty!"));
        // The fields are filled by position, so the order of the texts must follow TPayerData.
        // Since they are all strings, two swapped ones would still compile and be stored in each
        // other's place.
        const payers::TPayerData payer = payers::CutToPayerLimits(
            {InputText(AName), InputText(AEGN), InputText(AInDDS), InputText(ANM), InputText(AAddr),
             InputText(ATelefon), InputText(AFax), InputText(AEmail), InputText(APK), InputText(AComent),
             InputText(AMolName)});
        return RunWrapped(TWrapping::PassOwn,
                          [&]() -> PlexaInteger { return payers::PersonTasks::InsertPayer(payer); });
    });
}

// Works without the session guard, so a host can ask for the interface version before it
// initialises the library, and asking leaves the last error text as it was.
PLEXA_EXPORT void PLEXA_STDCALL PlexaNoUIVersion(PlexaInteger* ASize, char* ABuffer) {
    return AtBoundary([&] {
        TCallGate gate;
        // The sizing call always answers 2: the version text and its zero byte.
        CopySized(kVersionText, ASize, ABuffer, false);
    });
}

PLEXA_EXPORT void PLEXA_STDCALL PlexaNoUIGetLastError(PlexaInteger* ASize, char* ABuffer) {
    return AtBoundary([&] {
        TCallGate gate;
        // SessionGuard must stay out of this export: it would clear the very text that is asked
        // for. Without it the host can also read why an initialisation or a login failed. An empty
        // text answers the sizing call with 0, so the host can tell that there is nothing to
        // fetch.
        CopySized(LastErrorText(), ASize, ABuffer, true);
    });
}

PLEXA_EXPORT PlexaInteger PLEXA_STDCALL InsertTaxOrder2(PlexaInteger ADocID, PlexaInteger AGroup, PlexaInteger ATaxID,
                                                        double APrice, const char* AText, const char* AExtNumber,
                                                        PlexaDate AToDate, PlexaInteger AYear, PlexaInteger APerID,
                                                        double AQuantity, double ASinglePrice, PlexaInteger ATextSize,
                                                        char* ATextOut, PlexaSmallInt APriceType) {
    return AtBoundary([&]() -> PlexaInteger {
        TCallGate gate;
        SessionGuard();
        taxorders::TInsertTaxOrderArgs args;
        args.DocID = ADocID;
        args.Group = AGroup;
        args.TaxID = ATaxID;
        args.Price = APrice;
        args.Text = InputText(AText);
        args.ExtNumber = InputText(AExtNumber);
        args.ToDate = AToDate;
        args.Year = AYear;
        args.PerID = APerID;
        args.Quantity = AQuantity;
        args.SinglePrice = ASinglePrice;
        args.PriceType = APriceType;
        // RunWrapped is not used because the text for foreign exceptions has a form of its own
        // here, "InsertTaxOrder, %s, %s.", which TWrapping does not offer.
        try {
            // The host gets the text before anything is written, so also when
            // writing fails.
            return taxorders::TaxOrderCreation::InsertTaxOrder(
                args, [&](const std::string& text) { CopyResultText(text, ATextSize, ATextOut); },
                TCallbackClass::TaxOrderCreationError, OrderCreatedHandler());
        } catch (const EPlexaNoUIException& e) {
            // The message is kept, but the exception is built anew instead of rethrown. The last
            // error text is that of the most recently constructed EPlexaNoUIException, so this
            // makes sure that it matches the failure the host receives, even if another one was
            // constructed in between.
            throw EPlexaNoUIException(e.message());
        } catch (const std::exception& e) {
            throw EPlexaNoUIException(WrappedText("InsertTaxOrder, %s, %s.", e));
        }
    });
}

// The same as InsertTaxOrder2 with price type 0. It must not take a call gate or a session guard
// of its own, as the inner call does both.
PLEXA_EXPORT PlexaInteger PLEXA_STDCALL InsertTaxOrder(PlexaInteger ADocID, PlexaInteger AGroup, PlexaInteger ATaxID,
                                                       double APrice, const char* AText, const char* AExtNumber,
                                                       PlexaDate AToDate, PlexaInteger AYear, PlexaInteger APerID,
                                                       double AQuantity, double ASinglePrice,
                                                       PlexaInteger ATextSize, char* ATextOut) {
    // InsertTaxOrder2 passes the call gate and holds the boundary.
    return InsertTaxOrder2(ADocID, AGroup, ATaxID, APrice, AText, AExtNumber, AToDate, AYear, APerID, AQuantity,
                           ASinglePrice, ATextSize, ATextOut, 0);
}

PLEXA_EXPORT void PLEXA_STDCALL PayTaxOrders(const char* AOrderIDs, char APayWay, PlexaDate ARealPayDate,
                                             PlexaInteger ATextSize, char* ATextOut, PlexaDate* APayDate,
                                             PlexaInteger* AInvoiceID) {
    return AtBoundary([&] {
        TCallGate gate;
        SessionGuard();
        // Checked before Prepare and Post, so that no payment is posted whose invoice id and date
        // could not be handed back. The text is optional by contrast: with a null buffer or a size
        // of 0 CopyResultText drops it.
        if (!APayDate || !AInvoiceID)
            throw EPlexaNoUIException(std::string("PayTaxOrders: APayDate and AInvoiceID must not be null pointers."));
        // The library's own refusals pass unchanged (the checks before anything
        // is written, and an order paid by another desk meanwhile); any other
        // failure is "%s: %s" and the payment is rolled back.
        const payments::TPaymentResult paid = RunWrapped(TWrapping::PassOwn, [&] {
            // Prepare turns the list of order ids into the invoice header that Post then works on.
            // Both run inside one wrapping, so a failure of either reaches the host in the same
            // form.
            taxorders::TInvoiceHeader header = payments::PaymentPosting::Prepare(InputText(AOrderIDs));
            return payments::PaymentPosting::Post(header, APayWay, ARealPayDate);
        });
        // The results are written only after Post has returned, so a failed payment leaves the
        // host's text, invoice id and date untouched.
        CopyResultText(paid.Designation, ATextSize, ATextOut);
        *AInvoiceID = paid.InvoiceID;
        *APayDate = paid.PayDate;
    });
}

PLEXA_EXPORT void PLEXA_STDCALL EnumPayDocs(PlexaInteger AInvoiceID, PlexaBoolean* AHasPKW, PlexaBoolean* AHasPKO,
                                            PlexaBoolean* AHasBO, PlexaBoolean* AHasInvoice) {
    return AtBoundary([&] {
        TCallGate gate;
        SessionGuard();
        // All four results are required, unlike in EnumPayDocsAdd, where writeVar skips a null
        // pointer.
        if (!AHasPKW || !AHasPKO || !AHasBO || !AHasInvoice)
            throw EPlexaNoUIException(std::string("EnumPayDocs: a result argument is a null pointer."));
        RunWrapped(TWrapping::BlankSeparated, [&] {
            // A document counts as present when its number is above 0: the numbers 12, 0, 0 and 7
            // for PKW, PKO, BO and invoice give the flags 1, 0, 0 and 1. All numbers are read
            // before the first flag is written, so a failed read changes none of them.
            const rendering::TPayDocNumbers numbers = rendering::GetTextProcs::ReadNumbers(AInvoiceID);
            *AHasPKW = numbers.pkwNum > 0 ? 1 : 0;
            *AHasPKO = numbers.pkoNum > 0 ? 1 : 0;
            *AHasBO = numbers.boNum > 0 ? 1 : 0;
            *AHasInvoice = numbers.invoiceNum > 0 ? 1 : 0;
        });
    });
}

PLEXA_EXPORT void PLEXA_STDCALL EnumPayDocsAdd(PlexaBoolean* APrintOrderVoucher, PlexaBoolean* APrintInvVoucher) {
    return AtBoundary([&] {
        TCallGate gate;
        SessionGuard();
        const TPrintFlags flags = PlexaInitUnit::PrintFlags();
        writeVar<PlexaBoolean>(APrintOrderVoucher, flags.printOrderVoucher ? 1 : 0);
        writeVar<PlexaBoolean>(APrintInvVoucher, flags.printInvVoucher ? 1 : 0);
    });
}

// First half of a fetch in two calls: it renders the document, keeps the text and reports the
// buffer size that the second half needs, with the zero byte. A text of 3 bytes reports 4. The
// host allocates that much and calls PayDocGetTextStepTwo before it asks for another document,
// which would replace the text.
PLEXA_EXPORT void PLEXA_STDCALL PayDocGetTextStepOne(PlexaInteger AInvoiceID, PlexaInteger ADocType,
                                                     PlexaInteger* ATextSize) {
    return AtBoundary([&] {
        TCallGate gate;
        SessionGuard();
        // Emptied before the steps below can fail, so that after such a failure
        // PayDocGetTextStepTwo copies nothing instead of the document loaded before.
        CurrentDocumentText().clear();
        if (!ATextSize) throw EPlexaNoUIException(std::string("PayDocGetTextStepOne: ATextSize is a null pointer."));
        RunWrapped(TWrapping::BlankSeparated, [&] {
            std::string text = rendering::GetTextProcs::DocumentText(AInvoiceID, ADocType);
            *ATextSize = static_cast<PlexaInteger>(text.size() + 1);
            // Moved only after the size has been taken, since the local text may be empty after
            // the move.
            CurrentDocumentText() = std::move(text);
        });
    });
}

// ABuffer must hold at least the size that the last PayDocGetTextStepOne reported, because no size
// is passed here. Nothing is written when no text is kept. The text stays in its slot, so the call
// can be repeated.
PLEXA_EXPORT void PLEXA_STDCALL PayDocGetTextStepTwo(char* ABuffer) {
    return AtBoundary([&] {
        TCallGate gate;
        const std::string& text = CurrentDocumentText();
        if (!ABuffer || text.empty()) return;
        std::memcpy(ABuffer, text.c_str(), text.size() + 1);
    });
}

PLEXA_EXPORT void PLEXA_STDCALL AnulInvoice(PlexaInteger AInvoiceID, const char* AReason) {
    return AtBoundary([&] {
        TCallGate gate;
        SessionGuard();
        // Only a null pointer is refused here; an empty reason goes on to AnulInvoice as it is.
        if (!AReason) throw EPlexaNoUIException(std::string("Please define reason for annuling choosen invoice."));
        const std::string reason = InputText(AReason);
        RunWrapped(TWrapping::PassOwn, [&] { payments::InvoiceAnnulment::AnulInvoice(AInvoiceID, reason); });
    });
}

PLEXA_EXPORT void PLEXA_STDCALL GetTaxPrices(PlexaInteger ATaxID, double* APrice, double* APrice2, double* APrice3,
                                             PlexaBoolean* AFloatPrice) {
    return AtBoundary([&] {
        TCallGate gate;
        RunWrapped(TWrapping::PassOwn, [&] {
            // Prices need an initialised library but no logged-in user, so the flag is tested here
            // instead of calling SessionGuard, which demands both. PassOwn lets this refusal
            // through with its text unchanged.
            if (!Session().initialised)
                throw EPlexaNoUIException(std::string("GetTaxPrices: the library is not initialised."));
            // The prices are complete before the first result is written, so a failure leaves all
            // the host's variables as they were.
            const taxorders::TTaxPrices prices = taxorders::TaxOrderCreation::GetTaxPrices(ATaxID);
            writeVar(APrice, prices.Price);
            writeVar(APrice2, prices.Price2);
            writeVar(APrice3, prices.Price3);
            writeVar<PlexaBoolean>(AFloatPrice, prices.FloatPrice ? 1 : 0);
        });
    });
}

}  // extern "C"
