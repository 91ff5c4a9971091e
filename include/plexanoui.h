/* The public interface of libplexanoui: 15 functions with C linkage.
 *
 * Texts are zero-terminated Windows-1251 byte strings; a null text pointer
 * counts as an empty text except where noted. Dates are OLE Automation day
 * counts (days since 30.12.1899, time of day as the fraction).
 *
 * A failing function does not return: it throws EPlexaNoUIException, whose
 * message is also kept as the last error text. A C++ host catches the
 * exception; a host in another language must not let a C++ exception unwind
 * through its frames and should call the functions through a thin C++ shim
 * that catches it, then read PlexaNoUIGetLastError.
 */
#ifndef PLEXANOUI_H
#define PLEXANOUI_H

#include <stdint.h>

/* The library's version, at compile time: the file version
 * "major.minor.release.build" (the major part is the soname's number, the
 * package's version is the same four parts), and the version of the 15
 * functions' interface, which PlexaNoUIVersion returns. The build takes its
 * version from these lines. */
#define PLEXANOUI_VERSION "6.7.196.7"
#define PLEXANOUI_VERSION_MAJOR 6
#define PLEXANOUI_VERSION_MINOR 7
#define PLEXANOUI_VERSION_RELEASE 196
#define PLEXANOUI_VERSION_BUILD 7
#define PLEXANOUI_INTERFACE_VERSION 1

#if defined(__i386__)
#define PLEXA_STDCALL __attribute__((stdcall))
#else
#define PLEXA_STDCALL
#endif

#define PLEXA_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
#include <exception>
#include <string>
#include <utility>

namespace plexa {

/* The general exception class of the library: a message and the name of
 * its class, which wrapped messages carry ("%s: %s"). */
class PLEXA_EXPORT Exception : public std::exception {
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

/* What every export throws on failure. */
class PLEXA_EXPORT EPlexaNoUIException : public plexa::Exception {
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
