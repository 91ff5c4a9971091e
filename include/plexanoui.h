/* The public interface of libplexanoui, the cash-desk library: 15 functions
 * with C linkage. This header is the reference for each of them. A host
 * that cannot catch a C++ exception (C, Python, Go, Rust, .NET...) uses the
 * same functions through plexanoui_c.h, which returns a status instead.
 *
 * VALUES
 *   Texts are zero-terminated Windows-1251 byte strings, in and out (the
 *   messages quoted here are shown in UTF-8). A null input text counts as
 *   the empty text unless its argument says otherwise.
 *   Every input text is copied at once; no pointer of the caller is kept.
 *   An input with a maximum ("at most 75") is cut to it; a longer text is not
 *   an error. Dates (PlexaDate) are OLE Automation day counts: whole days
 *   since 30.12.1899, the time of day as the fraction; 0 is 30.12.1899, which
 *   the library takes as "no date" where an argument says so. Amounts are
 *   leva (doubles). PlexaBoolean is one byte, 0 false, 1 true. Pointers to
 *   results belong to the caller, who passes them for the call only.
 *
 * OUTPUT BUFFERS: each function names one of three rules.
 *   [sizing call] Call with *ASize = 0: *ASize becomes the length of the text
 *     plus one (room for the zero byte) and nothing is copied. Call again
 *     with a buffer of that size and *ASize set to it: the text and its zero
 *     byte are copied, never more than *ASize bytes (a smaller buffer gets
 *     the text cut, still ending with a zero byte); *ASize is left as it is.
 *   [sized result] A result text with a size argument: when the size is
 *     greater than 0 and the buffer is not null, the text is copied with a
 *     zero byte, never more than size bytes (size 16 gives at most 15
 *     characters and the zero); otherwise nothing is written.
 *   [two steps] PayDocGetTextStepOne gives the size of a document's text
 *     (its length plus one); PayDocGetTextStepTwo then copies exactly that
 *     many bytes. It is not told the buffer's size: the buffer must hold the
 *     size that StepOne gave.
 *
 * ORDER OF CALLS
 *   InitPlexaNoUI first, then InitPlexaNoUIUser, then the work, then
 *   DeinitPlexaNoUI. The functions marked "guarded" below run the session
 *   guard first: before a successful InitPlexaNoUI they fail with
 *   "PlexaNoUI: Someone must initialize me!", before a successful
 *   InitPlexaNoUIUser with "PlexaNoUI: User is not initialized.".
 *
 * THREADS
 *   The library holds one session and one database connection for the whole
 *   process: call it from one thread at a time (which thread does not
 *   matter). A call that comes while another thread is inside any of the 15
 *   functions is refused at once: it does nothing and fails with
 *   "PlexaNoUI: Another thread is inside the library; call it from one
 *   thread at a time.", leaving the last error text to the call in progress.
 *
 * FAILURES
 *   A failing function does not return: it throws EPlexaNoUIException
 *   (declared below, C++ only), whose message is the text quoted at each
 *   function. Its results are then undefined, except that a result it wrote
 *   before failing keeps that value. A C++ host catches the exception; no C
 *   or other host can, so those use plexanoui_c.h.
 *
 * THE LAST ERROR TEXT (PlexaNoUIGetLastError)
 *   - Set to the message of every failure (but the refusal of a call from a
 *     second thread, above).
 *   - Cleared at the start of every guarded function.
 *   - Left as it is by the unguarded ones (InitPlexaNoUI, InitPlexaNoUIUser,
 *     DeinitPlexaNoUI, GetTaxPrices, PlexaNoUIVersion, PlexaNoUIGetLastError,
 *     PayDocGetTextStepTwo) when they succeed, so that the message of a
 *     failed login stays readable: after a failed and then a successful
 *     InitPlexaNoUI the old message is still there.
 *   So the text names the failure of the call that has just failed; whether
 *   a call failed is told by the exception (or by plexanoui_c.h's status),
 *   never by the text.
 *
 * CALLING CONVENTION
 *   stdcall on 32-bit x86 (the function removes its arguments), the
 *   platform's C convention elsewhere.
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

/* Opens the library's database connection and prepares the session: checks
 * the clock and the database version against the library's, reads the
 * installation's settings and reference data, and asks the login library
 * which users may log in. Not guarded. Once it has succeeded, later calls
 * return at once and ignore their arguments.
 *   AReserved      ignored; pass 0.
 *   ADBUser,
 *   ADBPassword    the database login. When either is empty, both are the
 *                  installation's default login (settings PLEXA_DB_USER and
 *                  PLEXA_DB_PASSWORD, or db_user= and db_password= lines of
 *                  /etc/plexa/plexanoui.conf).
 *   ADBConnection  "host[/port]:path" for a Firebird server (port 3050 when
 *                  none is given), or ":path" (an empty host) for a database
 *                  file opened by the embedded engine.
 *   ALoginArg      handed unchanged to the login library libVisLGAPI.so; the
 *                  one installed with this library takes it as the path of
 *                  its users file (lines "id;login;name;applications").
 * Fails with "ClassName: message" of the step that failed, for example
 * "Exception: Failed to establish new connection to the db." and the
 * server's text on the next line, or "...: Несъвместими версии на БД и
 * програма." when the database's version differs; the library then stays
 * not initialised and the call may be repeated. */
PLEXA_EXPORT void PLEXA_STDCALL InitPlexaNoUI(PlexaInteger AReserved, const char* ADBUser,
                                              const char* ADBPassword, const char* ADBConnection,
                                              const char* ALoginArg);
/* Logs a user in (or changes the user): empties the library's temporary
 * folder and reads the user's unit, document prefix and document counter.
 * Not guarded; may be called any number of times after InitPlexaNoUI.
 *   AUserID        the users table's user_id; it must be among the users the
 *                  login library allowed at InitPlexaNoUI.
 *   AOperatorName  the operator's name, written into the payment and
 *                  cancellation documents (null: empty).
 *   AUserText      accepted and not used (may be null).
 * Fails with "User with id N cannot logon to Vistrel Plexa!" for a user not
 * allowed (also before InitPlexaNoUI), or "ClassName: message" when reading
 * the user's data fails; either way no user is logged in afterwards. */
PLEXA_EXPORT void PLEXA_STDCALL InitPlexaNoUIUser(PlexaInteger AUserID, const char* AOperatorName,
                                                  const char* AUserText);
/* Ends the session: removes the temporary folder with the document texts
 * and the state of the last payment. Not guarded. The connection stays open
 * and the library stays initialised with its user logged in, so a later
 * InitPlexaNoUI does nothing and a later PayTaxOrders fails with
 * "PayTaxOrders: The payment preparation is not initialized."; a host that
 * wants a new session unloads and loads the library. */
PLEXA_EXPORT void PLEXA_STDCALL DeinitPlexaNoUI(void);
/* Registers a payer and gives its identifier (PER_ID), which the tax order
 * functions take as APerID. Guarded. The payer is a firm when AEGN is a
 * valid company identifier (9 or 13 digits with valid check digits), when
 * AName holds a double quote or an apostrophe, or when AMolName is not
 * empty; otherwise a natural person. A person is found again by a valid
 * personal number (10 digits with a valid check digit), else by the name
 * compared without case, blanks and punctuation; a person found again takes
 * the new name and every contact field that is not empty. A firm is found
 * again the same way by its identifier or name and is then left unchanged;
 * a new firm gets its representative (AMolName) registered as a person. The
 * result may be 0: the municipality's own row is payer 0, a real payer.
 *   AName     the name, at most 75 characters; must not be null (empty is
 *             allowed).
 *   AEGN      personal number or company identifier, at most 15.
 *   AInDDS    VAT number of a firm, at most 15 (not used for a person).
 *   ANM       populated place, at most 30.    AAddr    address, at most 250.
 *   ATelefon  telephone, at most 25.          AFax     fax, at most 25.
 *   AEmail    e-mail, at most 50.             APK      postal code, at most 5.
 *   AComent   comment, at most 150.
 *   AMolName  the firm's representative, at most 75.
 * Fails with "InsertPayer: Person name is empty!" for a null AName, or
 * "ClassName: message" when the database fails; nothing is then written. */
PLEXA_EXPORT PlexaInteger PLEXA_STDCALL InsertPayer(const char* AName, const char* AEGN,
                                                    const char* AInDDS, const char* ANM,
                                                    const char* AAddr, const char* ATelefon,
                                                    const char* AFax, const char* AEmail,
                                                    const char* APK, const char* AComent,
                                                    const char* AMolName);
/* The version of this interface as a text: "1" (PLEXANOUI_INTERFACE_VERSION).
 * Not guarded; works before InitPlexaNoUI. [sizing call]: the first call
 * with *ASize = 0 always gives 2. */
PLEXA_EXPORT void PLEXA_STDCALL PlexaNoUIVersion(PlexaInteger* ASize, char* ABuffer);
/* The last error text (see THE LAST ERROR TEXT above). Not guarded; never
 * fails but for the refusal of a call from a second thread. [sizing call],
 * with one difference: with no text the first call gives *ASize = 0, and a
 * second call with *ASize 1 or more writes a single zero byte. */
PLEXA_EXPORT void PLEXA_STDCALL PlexaNoUIGetLastError(PlexaInteger* ASize, char* ABuffer);
/* InsertTaxOrder2 with APriceType 0. */
PLEXA_EXPORT PlexaInteger PLEXA_STDCALL InsertTaxOrder(
    PlexaInteger ADocID, PlexaInteger AGroup, PlexaInteger ATaxID, double APrice, const char* AText,
    const char* AExtNumber, PlexaDate AToDate, PlexaInteger AYear, PlexaInteger APerID,
    double AQuantity, double ASinglePrice, PlexaInteger ATextSize, char* ATextOut);
/* Creates one open tax order of a payer for a tax of the catalogue, with its
 * receivable, in one transaction, and gives its identifier (TO_ID), which
 * PayTaxOrders takes. Guarded.
 *   ADocID        a document number of the host's, stored with the order.
 *   AGroup        a group number of the host's, stored with the order.
 *   ATaxID        the tax (taxi.TAX_ID); it and its group must be active.
 *   APrice        the price; below 0.01 (0, say) the catalogue's price of
 *                 the tax. Stored to two decimals.
 *   AText         the order's text. Empty or blank (or null): the tax's
 *                 text, followed by " - " and AExtNumber when that is not
 *                 blank. At most 250 characters are stored.
 *   AExtNumber    an outside number (an act, a contract), stored as given.
 *   AToDate       for a tax whose interest runs from a date: the due date,
 *                 not before 01.01.1995. Ignored for every other tax (pass 0).
 *   AYear         for a tax with a yearly due day: the year of the due date,
 *                 not 0. Ignored for every other tax (pass 0).
 *   APerID        the payer, as InsertPayer gave it (0 is the municipality).
 *   AQuantity,
 *   ASinglePrice  for a tax sold by a measure: the quantity and the price of
 *                 one unit, whose product must be at least 0.01; otherwise
 *                 stored as given (pass 0). The single price is stored to
 *                 four decimals.
 *   ATextSize,
 *   ATextOut      [sized result]: the order's text as stored (the tax's text
 *                 when AText was empty). It is written before anything goes
 *                 to the database, so also when the writing then fails.
 *   APriceType    stored with the order (TO_PriceType); 0 for the default.
 * Fails, with nothing written, with "InsertTaxOrder: There is no person
 * with Per_ID = N.", "InsertTaxOrder: There is no active tax with Tax_ID =
 * N.", "InsertTaxOrder: Please define AYear.", "InsertTaxOrder: Please
 * define AToDate.", "InsertTaxOrder: Please define Quantity and
 * SinglePrice!!!!!", an "InsertTaxOrder: ..." refusal of a value out of
 * range (not finite, a price of 10^13 or more, a quantity or single price
 * of 10^11 or more, a date outside 0001 to 9999), "TaxOrder creation error:
 * ..." when the database refuses the row, or "InsertTaxOrder, ClassName,
 * message." for any other failure. */
PLEXA_EXPORT PlexaInteger PLEXA_STDCALL InsertTaxOrder2(
    PlexaInteger ADocID, PlexaInteger AGroup, PlexaInteger ATaxID, double APrice, const char* AText,
    const char* AExtNumber, PlexaDate AToDate, PlexaInteger AYear, PlexaInteger APerID,
    double AQuantity, double ASinglePrice, PlexaInteger ATextSize, char* ATextOut,
    PlexaSmallInt APriceType);
/* Pays open tax orders of one payer at the cash desk: makes one numbered
 * payment document (a cash receipt order, a receipt, a receipt for a
 * non-cash payment or an invoice, by the installation's work mode, the VAT
 * and the pay way) with discounts, VAT and late-payment interest, and marks
 * the orders paid, all in one transaction. Guarded.
 *   AOrderIDs     the orders' identifiers (TO_ID) as decimal numbers
 *                 separated by commas, "12,13"; blanks around an item and a
 *                 comma at either end do not count.
 *   APayWay       'C' cash; any other character is a payment without cash:
 *                 'V' by payment order (bank transfer), 'A' another way
 *                 (the documents print "*" for the way). Without VAT, only
 *                 'C' makes a cash receipt order or a receipt; the others
 *                 make a receipt for a non-cash payment.
 *   ARealPayDate  the day the money was actually paid when it is not the
 *                 day of the document; 0 for none. A date on another day
 *                 than the document's is printed as "Внесено на dd.mm.yyyy".
 *   ATextSize,
 *   ATextOut      [sized result]: the document's designation, for example
 *                 "ПКO 1" (a cash receipt order numbered 1) or "Ф 125 , ПКO 77"
 *                 (an invoice with its cash receipt order), in Windows-1251.
 *   APayDate      set to the document's pay date: the operating date when
 *                 the installation uses one, else the current moment. Must
 *                 not be null.
 *   AInvoiceID    set to the document's identifier (IN_ID), which
 *                 EnumPayDocs, PayDocGetTextStepOne and AnulInvoice take.
 *                 Must not be null.
 * Fails, with nothing paid, with "PayTaxOrders: APayDate and AInvoiceID
 * must not be null pointers.", "PayTaxOrders: No tax orders!" (an empty
 * list), "PayTaxOrders: Item N of the tax order list is empty." or
 * "PayTaxOrders: "x" in the tax order list is not a tax order identifier."
 * (a bad list), "PayTaxOrders: There is something corrupt here!" (none of
 * the orders is open, an unknown order for example), "PreparePaymentError:
 * ..." (a check of the payment refused it), "PayTaxOrders: Some of the tax
 * orders ... were paid by another payment meanwhile; nothing was paid.", or
 * "ClassName: message" when the database fails (the payment is rolled
 * back). */
PLEXA_EXPORT void PLEXA_STDCALL PayTaxOrders(const char* AOrderIDs, char APayWay,
                                             PlexaDate ARealPayDate, PlexaInteger ATextSize,
                                             char* ATextOut, PlexaDate* APayDate,
                                             PlexaInteger* AInvoiceID);
/* Which printable documents a payment document has. Guarded. Each result
 * must not be null and becomes 1 when the document has that number:
 *   AInvoiceID   the document, as PayTaxOrders gave it (also a cancellation
 *                document, which carries the numbers of the cancelled one).
 *   AHasPKW      a receipt (ПКВ; PayDocGetTextStepOne type 1).
 *   AHasPKO      a cash receipt order (ПКО; types 2 and 5).
 *   AHasBO       a receipt for a non-cash payment (РБП; type 3).
 *   AHasInvoice  an invoice (types 4 and 6).
 * Fails with "EnumPayDocs: a result argument is a null pointer.", or
 * "ClassName message" (a blank between them), for example "Exception
 * Invoice with id N was not found.". */
PLEXA_EXPORT void PLEXA_STDCALL EnumPayDocs(PlexaInteger AInvoiceID, PlexaBoolean* AHasPKW,
                                            PlexaBoolean* AHasPKO, PlexaBoolean* AHasBO,
                                            PlexaBoolean* AHasInvoice);
/* Whether the documents come with vouchers: the installation's print
 * settings PrintOrderVoucher and PrintInvVoucher, the same for every
 * document (so no document is named). Guarded. A null result is skipped.
 *   APrintOrderVoucher  1 when a cash receipt order has a voucher (type 5).
 *   APrintInvVoucher    1 when an invoice has a voucher (type 6). */
PLEXA_EXPORT void PLEXA_STDCALL EnumPayDocsAdd(PlexaBoolean* APrintOrderVoucher,
                                               PlexaBoolean* APrintInvVoucher);
/* Renders a document of a payment as text and keeps it for
 * PayDocGetTextStepTwo: step one of [two steps]. Guarded. The text kept
 * before is dropped first, also when this call then fails.
 *   AInvoiceID  the document, as PayTaxOrders gave it.
 *   ADocType    1 receipt (ПКВ), 2 cash receipt order (ПКО), 3 receipt for
 *               a non-cash payment (РБП), 4 invoice, 5 voucher to the cash
 *               receipt order, 6 voucher to the invoice.
 *   ATextSize   set to the length of the text plus one; must not be null.
 * The text is Windows-1251, lines ending with CR LF, as printed. Fails with
 * "ClassName message" (a blank between them) of "Invoice with id N was not
 * found.", "Invoice with id N has no PKW." (or PKO, RBP, Invoice) when the
 * document lacks the number the type needs, "Document type is not
 * recognized?!?!?! Is it possible?" for a type outside 1 to 6, or "Invoice
 * with id N has no voucher to its cash receipt order: ..." (or "... to its
 * invoice: ...") when the print settings made no such voucher. */
PLEXA_EXPORT void PLEXA_STDCALL PayDocGetTextStepOne(PlexaInteger AInvoiceID, PlexaInteger ADocType,
                                                     PlexaInteger* ATextSize);
/* Step two of [two steps]: copies the text kept by the last successful
 * PayDocGetTextStepOne and its zero byte into ABuffer, exactly the size
 * StepOne gave, which ABuffer must hold. Not guarded. Nothing is written
 * when ABuffer is null or no text is kept. The text stays kept, so the call
 * may be repeated. */
PLEXA_EXPORT void PLEXA_STDCALL PayDocGetTextStepTwo(char* ABuffer);
/* Cancels a payment document: marks it cancelled and adds a cancellation
 * document with every amount negated, and reopens its tax orders as the
 * document's state asks, in one transaction. Guarded. A document is
 * cancelled once.
 *   AInvoiceID  the document, as PayTaxOrders gave it.
 *   AReason     why; stored with both documents; must not be null (empty is
 *               allowed).
 * Fails with "Please define reason for annuling choosen invoice." for a
 * null AReason, "Invoice with id N does not exist or is already annuled!",
 * or "ClassName: message" when the database fails; nothing is then
 * written. */
PLEXA_EXPORT void PLEXA_STDCALL AnulInvoice(PlexaInteger AInvoiceID, const char* AReason);
/* The catalogue prices of a tax, active or not. Not guarded, but needs a
 * successful InitPlexaNoUI. A null result is skipped.
 *   ATaxID       the tax (taxi.TAX_ID).
 *   APrice, APrice2, APrice3  its three prices (0 where none is set).
 *   AFloatPrice  1 when the tax has a floating price (its TAX_FLOATPRICE
 *                begins with T, t, Y or y).
 * Fails with "GetTaxPrices: the library is not initialised.", "Tax with id
 * N does not exist!", or "ClassName: message" when the database fails. */
PLEXA_EXPORT void PLEXA_STDCALL GetTaxPrices(PlexaInteger ATaxID, double* APrice, double* APrice2,
                                             double* APrice3, PlexaBoolean* AFloatPrice);

#ifdef __cplusplus
}
#endif

#endif /* PLEXANOUI_H */
