/* The public interface of libplexanoui: 15 functions with C linkage.
 *
 * Texts are zero-terminated Windows-1251 byte strings; a null text pointer
 * counts as an empty text except where noted. Dates are OLE Automation day
 * counts (days since 30.12.1899, time of day as the fraction).
 *
 * A failing function does not return. On Linux it throws
 * EPlexaNoUIException, whose message is also kept as the last error text: a
 * C++ host catches the exception; a host in another language must not let a
 * C++ exception unwind through its frames and should call the functions
 * through a thin C++ shim that catches it, then read PlexaNoUIGetLastError.
 * On Windows no C++ exception leaves the DLL: a failure is raised as a
 * structured exception with the code PLEXANOUI_EXCEPTION_CODE, not
 * continuable, whose one argument (ExceptionInformation[0]) points to the
 * message, a zero-terminated text; the pointer stays valid until the next
 * call into the library. Any Windows host catches it (__except, try..except)
 * and may then read the same text with PlexaNoUIGetLastError.
 *
 * The header serves C and C++ hosts built with GCC, Clang or MSVC. On 32-bit
 * x86 every function is stdcall under its plain name.
 */
#ifndef PLEXANOUI_H
#define PLEXANOUI_H

#include <stdint.h>

/* The version of the library and of its interface (PlexaNoUIVersion). */
#define PLEXANOUI_VERSION "6.7.196.7"
#define PLEXANOUI_VERSION_MAJOR 6
#define PLEXANOUI_VERSION_MINOR 7
#define PLEXANOUI_VERSION_RELEASE 196
#define PLEXANOUI_VERSION_BUILD 7
#define PLEXANOUI_INTERFACE_VERSION 1

/* The calling convention of the exports. */
#if defined(_WIN32)
#define PLEXA_STDCALL __stdcall
#elif defined(__i386__)
#define PLEXA_STDCALL __attribute__((stdcall))
#else
#define PLEXA_STDCALL
#endif

/* PLEXA_EXPORT marks the exports; PLEXA_CLASS_EXPORT the C++ classes a Linux
 * host catches. The DLL names its exports in its module definition file, so
 * that each keeps its plain name. */
#if defined(_WIN32)
#if defined(PLEXA_BUILDING_LIBRARY)
#define PLEXA_EXPORT
#else
#define PLEXA_EXPORT __declspec(dllimport)
#endif
#define PLEXA_CLASS_EXPORT
#else
#define PLEXA_EXPORT __attribute__((visibility("default")))
#define PLEXA_CLASS_EXPORT PLEXA_EXPORT
#endif

/* The code of the structured exception of a failing export on Windows. */
#define PLEXANOUI_EXCEPTION_CODE 0xE0504E55u

/* The C++ exception classes: for C++ hosts on Linux, and inside the library. */
#if defined(__cplusplus) && (!defined(_WIN32) || defined(PLEXA_BUILDING_LIBRARY))
#define PLEXA_CPP_EXCEPTIONS 1
#endif

#ifdef PLEXA_CPP_EXCEPTIONS
#include <exception>
#include <string>
#include <utility>

namespace plexa {

/* The general exception class of the library: a message and the name of
 * its class, which wrapped messages carry ("%s: %s"). */
class PLEXA_CLASS_EXPORT Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    virtual const char* className() const noexcept { return "Exception"; }
    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

protected:
    void setMessage(std::string message) { message_ = std::move(message); }

private:
    std::string message_;
};

}  // namespace plexa

/* What every export throws on failure (Linux). */
class PLEXA_CLASS_EXPORT EPlexaNoUIException : public plexa::Exception {
public:
#ifdef PLEXA_BUILDING_LIBRARY
    /* Each constructor first stores its final message as the last error text. */
    explicit EPlexaNoUIException(const std::string& text);
    EPlexaNoUIException(const char* format, ...);
    explicit EPlexaNoUIException(const std::exception& inner);
#endif
    const char* className() const noexcept override { return "EPlexaNoUIException"; }

protected:
    struct Stored {};
    EPlexaNoUIException(Stored, std::string message) : plexa::Exception(std::move(message)) {}
};
#endif /* PLEXA_CPP_EXCEPTIONS */

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t PlexaInteger;
typedef int16_t PlexaSmallInt;
typedef unsigned char PlexaBoolean;
typedef double PlexaDate;

PLEXA_EXPORT void PLEXA_STDCALL InitPlexaNoUI(PlexaInteger AReserved, const char* ADBUser,
                                              const char* ADBPassword, const char* ADBConnection,
                                              const char* ALoginArg);
PLEXA_EXPORT void PLEXA_STDCALL InitPlexaNoUIUser(PlexaInteger AUserID, const char* AOperatorName,
                                                  const char* AUserText);
PLEXA_EXPORT void PLEXA_STDCALL DeinitPlexaNoUI(void);
/* AName must not be a null pointer. */
PLEXA_EXPORT PlexaInteger PLEXA_STDCALL InsertPayer(const char* AName, const char* AEGN,
                                                    const char* AInDDS, const char* ANM,
                                                    const char* AAddr, const char* ATelefon,
                                                    const char* AFax, const char* AEmail,
                                                    const char* APK, const char* AComent,
                                                    const char* AMolName);
PLEXA_EXPORT void PLEXA_STDCALL PlexaNoUIVersion(PlexaInteger* ASize, char* ABuffer);
PLEXA_EXPORT void PLEXA_STDCALL PlexaNoUIGetLastError(PlexaInteger* ASize, char* ABuffer);
PLEXA_EXPORT PlexaInteger PLEXA_STDCALL InsertTaxOrder(
    PlexaInteger ADocID, PlexaInteger AGroup, PlexaInteger ATaxID, double APrice, const char* AText,
    const char* AExtNumber, PlexaDate AToDate, PlexaInteger AYear, PlexaInteger APerID,
    double AQuantity, double ASinglePrice, PlexaInteger ATextSize, char* ATextOut);
PLEXA_EXPORT PlexaInteger PLEXA_STDCALL InsertTaxOrder2(
    PlexaInteger ADocID, PlexaInteger AGroup, PlexaInteger ATaxID, double APrice, const char* AText,
    const char* AExtNumber, PlexaDate AToDate, PlexaInteger AYear, PlexaInteger APerID,
    double AQuantity, double ASinglePrice, PlexaInteger ATextSize, char* ATextOut,
    PlexaSmallInt APriceType);
PLEXA_EXPORT void PLEXA_STDCALL PayTaxOrders(const char* AOrderIDs, char APayWay,
                                             PlexaDate ARealPayDate, PlexaInteger ATextSize,
                                             char* ATextOut, PlexaDate* APayDate,
                                             PlexaInteger* AInvoiceID);
PLEXA_EXPORT void PLEXA_STDCALL EnumPayDocs(PlexaInteger AInvoiceID, PlexaBoolean* AHasPKW,
                                            PlexaBoolean* AHasPKO, PlexaBoolean* AHasBO,
                                            PlexaBoolean* AHasInvoice);
PLEXA_EXPORT void PLEXA_STDCALL EnumPayDocsAdd(PlexaBoolean* APrintOrderVoucher,
                                               PlexaBoolean* APrintInvVoucher);
PLEXA_EXPORT void PLEXA_STDCALL PayDocGetTextStepOne(PlexaInteger AInvoiceID, PlexaInteger ADocType,
                                                     PlexaInteger* ATextSize);
PLEXA_EXPORT void PLEXA_STDCALL PayDocGetTextStepTwo(char* ABuffer);
/* AReason must not be a null pointer. */
PLEXA_EXPORT void PLEXA_STDCALL AnulInvoice(PlexaInteger AInvoiceID, const char* AReason);
PLEXA_EXPORT void PLEXA_STDCALL GetTaxPrices(PlexaInteger ATaxID, double* APrice, double* APrice2,
                                             double* APrice3, PlexaBoolean* AFloatPrice);

#ifdef __cplusplus
}
#endif

#endif /* PLEXANOUI_H */
