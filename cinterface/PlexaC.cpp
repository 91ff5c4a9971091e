// The C interface: each function calls its export of libplexanoui and turns
// whatever the export throws into PLEXA_C_FAILED and a message of the
// calling thread. Nothing thrown ever leaves these functions.
#include "plexanoui_c.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <string>

namespace {

// Both texts have static storage. kNoRoomForMessage needs this, since Remember stores a bare
// pointer to it when no copy can be made.
const char* const kUnknownFailure = "PlexaNoUI: The library failed in an unknown way.";
const char* const kNoRoomForMessage = "PlexaNoUI: Out of memory.";

// The message of the calling thread's last failed call; empty after a call
// that was done.
struct TFailure {
    // Keeps its own copy, because the exception it comes from is gone by the time the caller asks
    // for the message.
    std::string text;
    const char* fallback = nullptr;  // when even the message could not be kept
};
// One record per thread, so a call refused because another thread is inside the library keeps its
// message without disturbing that thread's. The message has to be fetched on the thread whose call
// failed.
thread_local TFailure failure;

// Copying into the string can itself run out of memory, and an exception leaving a noexcept
// function would end the process. It is caught here and the fixed text takes over.
void Remember(const char* message) noexcept {
    try {
        failure.text = message;
        // Without this reset an earlier fallback would hide the new text, as MessageText prefers
        // the fallback.
        failure.fallback = nullptr;
    } catch (...) {
        failure.text.clear();
        failure.fallback = kNoRoomForMessage;
    }
}

void Forget() noexcept {
    failure.text.clear();
    failure.fallback = nullptr;
}

// The pointer holds only until the next Remember or Forget on this thread, so callers copy the
// text at once.
const char* MessageText() noexcept { return failure.fallback ? failure.fallback : failure.text.c_str(); }

// Runs the work at once, before returning, so the lambdas may capture the arguments by reference.
// The specific handlers must stand before std::exception: plexa::Exception and std::bad_alloc both
// derive from it, and a later handler for them would never be reached.
template <typename Work>
PlexaStatus Guarded(Work&& work) noexcept {
    try {
        work();
        // Clears the message after any success, also for functions such as InitPlexaNoUI, whose
        // export leaves the library's own last error text alone. A host must therefore read a
        // message before its next successful call.
        Forget();
        return PLEXA_C_OK;
    } catch (const plexa::Exception& e) {
        Remember(e.message().c_str());
    } catch (const std::bad_alloc&) {
        Remember(kNoRoomForMessage);
    } catch (const std::exception& e) {
        Remember(e.what());
    } catch (...) {
        Remember(kUnknownFailure);
    }
    return PLEXA_C_FAILED;
}

// A function whose export returns a value needs a place to write it; without
// one the export is not called, so nothing is written to the database.
PlexaStatus RefuseNullResult(const char* function) noexcept {
    // Throwing inside Guarded gives the refusal the same path as a real failure: the message is
    // stored and the status is PLEXA_C_FAILED. Building the text in the lambda also keeps a failed
    // allocation inside the handlers.
    return Guarded([&] { throw plexa::Exception(std::string(function) + ": AResult must not be a null pointer."); });
}

}  // namespace

extern "C" {

PLEXA_C_EXPORT PlexaStatus PlexaC_InitPlexaNoUI(PlexaInteger AReserved, const char* ADBUser,
                                                const char* ADBPassword, const char* ADBConnection,
                                                const char* ALoginArg) {
    return Guarded([&] { InitPlexaNoUI(AReserved, ADBUser, ADBPassword, ADBConnection, ALoginArg); });
}

PLEXA_C_EXPORT PlexaStatus PlexaC_InitPlexaNoUIUser(PlexaInteger AUserID, const char* AOperatorName,
                                                    const char* AUserText) {
    return Guarded([&] { InitPlexaNoUIUser(AUserID, AOperatorName, AUserText); });
}

PLEXA_C_EXPORT PlexaStatus PlexaC_DeinitPlexaNoUI(void) {
    return Guarded([] { DeinitPlexaNoUI(); });
}

PLEXA_C_EXPORT PlexaStatus PlexaC_InsertPayer(const char* AName, const char* AEGN, const char* AInDDS,
                                              const char* ANM, const char* AAddr, const char* ATelefon,
                                              const char* AFax, const char* AEmail, const char* APK,
                                              const char* AComent, const char* AMolName,
                                              PlexaInteger* AResult) {
    if (!AResult) return RefuseNullResult("PlexaC_InsertPayer");
    // The assignment happens only after the export returns, so a failed call leaves *AResult as it
    // was. Since 0 is a valid payer, only the status tells success.
    return Guarded([&] {
        *AResult = InsertPayer(AName, AEGN, AInDDS, ANM, AAddr, ATelefon, AFax, AEmail, APK, AComent, AMolName);
    });
}

PLEXA_C_EXPORT PlexaStatus PlexaC_PlexaNoUIVersion(PlexaInteger* ASize, char* ABuffer) {
    return Guarded([&] { PlexaNoUIVersion(ASize, ABuffer); });
}

// The message is this library's own, so that a refused call also has one; it
// is copied under the sizing rule of PlexaNoUIGetLastError.
PLEXA_C_EXPORT PlexaStatus PlexaC_PlexaNoUIGetLastError(PlexaInteger* ASize, char* ABuffer) {
    // Does not go through Guarded, whose Forget would erase the message between the sizing call
    // and the copying call.
    if (!ASize) return PLEXA_C_OK;
    const char* text = MessageText();
    const std::size_t length = std::strlen(text);
    // The 25 characters of "PlexaNoUI: Out of memory." give 26, while no message gives 0 rather
    // than 1.
    if (*ASize == 0) {
        *ASize = length == 0 ? 0 : static_cast<PlexaInteger>(length + 1);
    } else if (*ASize > 0 && ABuffer) {
        // One byte is reserved for the zero: with *ASize 10 and that same text, n is 9 and the
        // buffer gets "PlexaNoUI". The test for a size above 0 keeps the subtraction from wrapping
        // and a negative size from becoming a huge one.
        const std::size_t n = std::min(length, static_cast<std::size_t>(*ASize) - 1);
        std::memcpy(ABuffer, text, n);
        ABuffer[n] = '\0';
    }
    return PLEXA_C_OK;
}

PLEXA_C_EXPORT PlexaStatus PlexaC_InsertTaxOrder(PlexaInteger ADocID, PlexaInteger AGroup, PlexaInteger ATaxID,
                                                 double APrice, const char* AText, const char* AExtNumber,
                                                 PlexaDate AToDate, PlexaInteger AYear, PlexaInteger APerID,
                                                 double AQuantity, double ASinglePrice, PlexaInteger ATextSize,
                                                 char* ATextOut, PlexaInteger* AResult) {
    // Checked before the export runs, since a null found afterwards would leave an order created
    // whose identifier the caller never learns.
    if (!AResult) return RefuseNullResult("PlexaC_InsertTaxOrder");
    return Guarded([&] {
        *AResult = InsertTaxOrder(ADocID, AGroup, ATaxID, APrice, AText, AExtNumber, AToDate, AYear, APerID,
                                  AQuantity, ASinglePrice, ATextSize, ATextOut);
    });
}

PLEXA_C_EXPORT PlexaStatus PlexaC_InsertTaxOrder2(PlexaInteger ADocID, PlexaInteger AGroup, PlexaInteger ATaxID,
                                                  double APrice, const char* AText, const char* AExtNumber,
                                                  PlexaDate AToDate, PlexaInteger AYear, PlexaInteger APerID,
                                                  double AQuantity, double ASinglePrice, PlexaInteger ATextSize,
                                                  char* ATextOut, PlexaSmallInt APriceType, PlexaInteger* AResult) {
    if (!AResult) return RefuseNullResult("PlexaC_InsertTaxOrder2");
    return Guarded([&] {
        *AResult = InsertTaxOrder2(ADocID, AGroup, ATaxID, APrice, AText, AExtNumber, AToDate, AYear, APerID,
                                   AQuantity, ASinglePrice, ATextSize, ATextOut, APriceType);
    });
}

PLEXA_C_EXPORT PlexaStatus PlexaC_PayTaxOrders(const char* AOrderIDs, char APayWay, PlexaDate ARealPayDate,
                                               PlexaInteger ATextSize, char* ATextOut, PlexaDate* APayDate,
                                               PlexaInteger* AInvoiceID) {
    // No null check is needed here: the export itself refuses a null APayDate or AInvoiceID before
    // paying, and Guarded turns that into a status.
    return Guarded(
        [&] { PayTaxOrders(AOrderIDs, APayWay, ARealPayDate, ATextSize, ATextOut, APayDate, AInvoiceID); });
}

PLEXA_C_EXPORT PlexaStatus PlexaC_EnumPayDocs(PlexaInteger AInvoiceID, PlexaBoolean* AHasPKW,
                                              PlexaBoolean* AHasPKO, PlexaBoolean* AHasBO,
                                              PlexaBoolean* AHasInvoice) {
    return Guarded([&] { EnumPayDocs(AInvoiceID, AHasPKW, AHasPKO, AHasBO, AHasInvoice); });
}

PLEXA_C_EXPORT PlexaStatus PlexaC_EnumPayDocsAdd(PlexaBoolean* APrintOrderVoucher, PlexaBoolean* APrintInvVoucher) {
    return Guarded([&] { EnumPayDocsAdd(APrintOrderVoucher, APrintInvVoucher); });
}

PLEXA_C_EXPORT PlexaStatus PlexaC_PayDocGetTextStepOne(PlexaInteger AInvoiceID, PlexaInteger ADocType,
                                                       PlexaInteger* ATextSize) {
    return Guarded([&] { PayDocGetTextStepOne(AInvoiceID, ADocType, ATextSize); });
}

PLEXA_C_EXPORT PlexaStatus PlexaC_PayDocGetTextStepTwo(char* ABuffer) {
    // The buffer's size is not passed on, so it must hold what PlexaC_PayDocGetTextStepOne gave. A
    // failed step one has already dropped the earlier text, and this call then writes nothing;
    // check the status of step one first.
    return Guarded([&] { PayDocGetTextStepTwo(ABuffer); });
}

PLEXA_C_EXPORT PlexaStatus PlexaC_AnulInvoice(PlexaInteger AInvoiceID, const char* AReason) {
    return Guarded([&] { AnulInvoice(AInvoiceID, AReason); });
}

PLEXA_C_EXPORT PlexaStatus PlexaC_GetTaxPrices(PlexaInteger ATaxID, double* APrice, double* APrice2,
                                               double* APrice3, PlexaBoolean* AFloatPrice) {
    return Guarded([&] { GetTaxPrices(ATaxID, APrice, APrice2, APrice3, AFloatPrice); });
}

}  // extern "C"
