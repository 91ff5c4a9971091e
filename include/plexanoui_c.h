/* The C interface of the cash-desk library: libplexanoui-c.
 *
 * Every function of plexanoui.h is here under the same name with the prefix
 * PlexaC_, with the same arguments in the same order, and with the same
 * meaning, buffer rules and encodings (see plexanoui.h, which documents each
 * of them). What differs:
 *
 *  - Each function returns a status: PLEXA_C_OK (0) when the call was done,
 *    PLEXA_C_FAILED (1) when it failed. No exception ever leaves this
 *    library, so a host in C, or in any language that calls C (Python's
 *    ctypes, Go's cgo, Rust, .NET), survives every failure.
 *  - The three functions that return a value in plexanoui.h (InsertPayer,
 *    InsertTaxOrder, InsertTaxOrder2) take one more argument at the end,
 *    AResult: where the value is written when the call is done. It must not
 *    be a null pointer; nothing is written when the call fails.
 *  - PlexaC_PlexaNoUIGetLastError gives the message of the last PlexaC_
 *    call of the calling thread that returned PLEXA_C_FAILED, and the empty
 *    text after one that returned PLEXA_C_OK (it does not change the message
 *    itself). The message is the text plexanoui.h's PlexaNoUIGetLastError
 *    would give for that failure, also when the failure left that text
 *    alone (a call refused because another thread was inside the library).
 *    Its buffer rule is the sizing call of PlexaNoUIGetLastError: ASize 0
 *    asks for the length plus one (0 when there is no message), then a call
 *    with ASize set to the buffer's size copies at most ASize bytes, the
 *    last of them a zero byte.
 *
 * Link with pkg-config (pkg-config --cflags --libs plexanoui-c) or with
 * CMake (find_package(PlexaNoUI) and the target PlexaNoUI::plexanoui-c).
 * The library brings the C++ run time it needs; a C host adds nothing.
 * The functions use the platform's C calling convention, also on 32-bit x86.
 * As with plexanoui.h: one thread at a time; a call that comes while another
 * thread is inside the library fails with a message that says so.
 */
#ifndef PLEXANOUI_C_H
#define PLEXANOUI_C_H

#include "plexanoui.h"

#if defined(_WIN32) && defined(PLEXA_BUILDING_C_INTERFACE)
#define PLEXA_C_EXPORT __declspec(dllexport)
#elif defined(_WIN32)
#define PLEXA_C_EXPORT __declspec(dllimport)
#elif defined(__GNUC__)
#define PLEXA_C_EXPORT __attribute__((visibility("default")))
#else
#define PLEXA_C_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The status every function of this interface returns. */
typedef int PlexaStatus;
#define PLEXA_C_OK 0
#define PLEXA_C_FAILED 1

PLEXA_C_EXPORT PlexaStatus PlexaC_InitPlexaNoUI(PlexaInteger AReserved, const char* ADBUser,
                                                const char* ADBPassword, const char* ADBConnection,
                                                const char* ALoginArg);
PLEXA_C_EXPORT PlexaStatus PlexaC_InitPlexaNoUIUser(PlexaInteger AUserID, const char* AOperatorName,
                                                    const char* AUserText);
PLEXA_C_EXPORT PlexaStatus PlexaC_DeinitPlexaNoUI(void);
PLEXA_C_EXPORT PlexaStatus PlexaC_InsertPayer(const char* AName, const char* AEGN, const char* AInDDS,
                                              const char* ANM, const char* AAddr, const char* ATelefon,
                                              const char* AFax, const char* AEmail, const char* APK,
                                              const char* AComent, const char* AMolName,
                                              PlexaInteger* AResult);
PLEXA_C_EXPORT PlexaStatus PlexaC_PlexaNoUIVersion(PlexaInteger* ASize, char* ABuffer);
PLEXA_C_EXPORT PlexaStatus PlexaC_PlexaNoUIGetLastError(PlexaInteger* ASize, char* ABuffer);
PLEXA_C_EXPORT PlexaStatus PlexaC_InsertTaxOrder(PlexaInteger ADocID, PlexaInteger AGroup, PlexaInteger ATaxID,
                                                 double APrice, const char* AText, const char* AExtNumber,
                                                 PlexaDate AToDate, PlexaInteger AYear, PlexaInteger APerID,
                                                 double AQuantity, double ASinglePrice, PlexaInteger ATextSize,
                                                 char* ATextOut, PlexaInteger* AResult);
PLEXA_C_EXPORT PlexaStatus PlexaC_InsertTaxOrder2(PlexaInteger ADocID, PlexaInteger AGroup, PlexaInteger ATaxID,
                                                  double APrice, const char* AText, const char* AExtNumber,
                                                  PlexaDate AToDate, PlexaInteger AYear, PlexaInteger APerID,
                                                  double AQuantity, double ASinglePrice, PlexaInteger ATextSize,
                                                  char* ATextOut, PlexaSmallInt APriceType, PlexaInteger* AResult);
PLEXA_C_EXPORT PlexaStatus PlexaC_PayTaxOrders(const char* AOrderIDs, char APayWay, PlexaDate ARealPayDate,
                                               PlexaInteger ATextSize, char* ATextOut, PlexaDate* APayDate,
                                               PlexaInteger* AInvoiceID);
PLEXA_C_EXPORT PlexaStatus PlexaC_EnumPayDocs(PlexaInteger AInvoiceID, PlexaBoolean* AHasPKW,
                                              PlexaBoolean* AHasPKO, PlexaBoolean* AHasBO,
                                              PlexaBoolean* AHasInvoice);
PLEXA_C_EXPORT PlexaStatus PlexaC_EnumPayDocsAdd(PlexaBoolean* APrintOrderVoucher, PlexaBoolean* APrintInvVoucher);
PLEXA_C_EXPORT PlexaStatus PlexaC_PayDocGetTextStepOne(PlexaInteger AInvoiceID, PlexaInteger ADocType,
                                                       PlexaInteger* ATextSize);
PLEXA_C_EXPORT PlexaStatus PlexaC_PayDocGetTextStepTwo(char* ABuffer);
PLEXA_C_EXPORT PlexaStatus PlexaC_AnulInvoice(PlexaInteger AInvoiceID, const char* AReason);
PLEXA_C_EXPORT PlexaStatus PlexaC_GetTaxPrices(PlexaInteger ATaxID, double* APrice, double* APrice2,
                                               double* APrice3, PlexaBoolean* AFloatPrice);

#ifdef __cplusplus
}
#endif

#endif /* PLEXANOUI_C_H */
