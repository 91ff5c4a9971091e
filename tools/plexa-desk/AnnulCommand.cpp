/*
 * Cancels one document in two separate steps. The arguments are checked before anything is opened;
 * then the document is read straight from the database, shown, and confirmed by the user. Only
 * after that is the library loaded and a session opened, through which the cancellation itself
 * runs. Each step can end the command with its own exit code, so a refusal or a missing document
 * stops it before the library is touched.
 */
#include "AnnulCommand.h"

#include <cstdio>
#include <cstdlib>

#include <stdexcept>

#include "DeskCommand.h"
#include "DeskDatabase.h"
#include "DeskInput.h"
#include "DeskSession.h"
#include "ExitCodes.h"
#include "Output.h"
#include "Prompt.h"
#include "ReadCommand.h"

namespace desk {
namespace {

// The whole text has to be a number: for "12x" strtol stops at the x and the id is refused, as are
// "0" and "-3". id is written only on success.
bool documentId(const std::string& text, int& id) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end != '\0' || value <= 0 || value > 2147483647L) return false;
    id = static_cast<int>(value);
    return true;
}

// The document id and the reason; the reason may be empty but must be given.
bool annulArguments(const std::vector<std::string>& args, int& id, std::string& reason, std::string& error) {
    // error must be empty on entry, because the result at the end is read from it alone.
    std::vector<std::string> positional;
    bool haveReason = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word.rfind("--", 0) != 0) {
            positional.push_back(word);
            continue;
        }
        if (word != "--reason") {
            error = "unknown option " + word;
            return false;
        }
        if (i + 1 >= args.size()) {
            error = "the option --reason needs a value";
            return false;
        }
        // The next word is taken as it stands, so a reason may begin with dashes. If the option is
        // repeated, the last value wins.
        reason = args[++i];
        haveReason = true;
    }
    if (positional.empty()) error = "the document ID is missing";
    else if (positional.size() > 1) error = "unexpected argument " + positional[1];
    else if (!documentId(positional[0], id)) error = "the document id " + positional[0] + " is not a positive integer";
    else if (!haveReason) error = "a cancellation needs --reason (it may be empty: --reason '')";
    else CheckLibraryText("--reason", reason, error);
    return error.empty();
}

// confirmCancellation reads the columns by position, from d[1] for IN_ANUL to d[10] for IN_BONUM,
// so a change of order here must be matched there.
constexpr const char* kDocumentSql =
    "select IN_ID, IN_ANUL, IN_PAYDATE, IN_PAYSUM, IN_PAYWAY, IN_PERID, IN_PERNAME, IN_INVOICENUM, IN_PKONUM, "
    "IN_PKWNUM, IN_BONUM from Invoices where IN_ID = ?";

// Shows the document and asks whether to cancel it; without a terminal the
// cancellation needs --yes. Returns the exit code to stop with, or -1 to go
// on.
int confirmCancellation(const SessionOptions& session, int id, bool yes) {
    DeskDatabase db(session);
    const std::vector<ShownRow> rows = db.rows(kDocumentSql, {id});
    if (rows.empty()) {
        std::fprintf(stderr, "plexa-desk: there is no document %d\n", id);
        return kExitNotFound;
    }
    const ShownRow& d = rows.front();
    // Only "A" can be cancelled. This is settled before the question, so the user is never asked
    // about a document that would be refused, even with --yes.
    if (d[1].text != "A") {
        std::fprintf(stderr, "plexa-desk: document %d is %s; it cannot be cancelled\n", id,
                     d[1].text == "B" ? "cancelled already" : "itself a cancellation");
        return kExitRefused;
    }
    const DocumentKind kind = KindOfDocument(d[7], d[8], d[9], d[10]);
    // Goes to stderr, like the refusals above, so stdout carries only the final result and its
    // JSON stays parseable.
    std::fprintf(stderr, "Document %d: %s %s of %s, payer %s %s, %s %s.\n", id, kind.name, kind.number.c_str(),
                 d[2].text.c_str(), d[5].text.c_str(), d[6].text.c_str(), PayWayName(d[4].text), d[3].text.c_str());
    return AgreeOrStop("Cancel document " + std::to_string(id) + "? This cannot be undone.", yes, "cancelled");
}

}  // namespace

void AnnulDocument(Library& lib, int id, const std::string& reason) {
    // The converted text is held in a local so that the pointer stays valid for the whole call. A
    // library exception passes through to the caller.
    const std::string text = ToLibrary(reason);
    lib.fn<decltype(AnulInvoice)>("AnulInvoice")(id, text.c_str());
}

int AnnulCommand(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    SessionOptions session;
    std::string reason, error;
    int id = 0;
    const bool yes = TakeFlag(args, "--yes");
    // annulArguments runs after the flag and the session options are taken out, since it rejects
    // every option but --reason.
    if (!TakeSessionOptions(args, session, error) || !annulArguments(args, id, reason, error) ||
        !HasOperator(session, error))
        return UsageError("annul", error);
    const int confirmed = GuardDatabase("reading the document (nothing cancelled)",
                                        [&] { return confirmCancellation(session, id, yes); });
    // Zero and above is an exit code to stop with; -1 is the one answer that lets the cancellation
    // go ahead.
    if (confirmed >= 0) return confirmed;
    Library lib;
    if (!OpenSession(lib, session)) return kExitUnreachable;
    try {
        AnnulDocument(lib, id, reason);
    } catch (const EPlexaNoUIException& e) {
        PrintFailure("cancelling the document", e);
        return kExitRefused;
    }
    if (OutputFormat() == Format::Json)
        std::printf("%s\n", JsonObject({{"document", Value::Integer(id)}, {"reason", Value::Of(reason)}}).c_str());
    else
        std::printf("Document %d cancelled: %s\n", id, reason.c_str());
    return kExitDone;
}

}  // namespace desk
