/*
 * Prints one text of a payment document, or lists which kinds of text it has. Both commands take
 * their arguments the same way, log in, and ask the library for the kinds through documentsOf.
 * Printing refuses a kind the payment lacks, then fetches the text in two library calls. The text
 * goes to standard output as UTF-8, or with --raw to a file in the library's own bytes, which
 * appears there whole or not at all.
 */
#include "PrintCommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <algorithm>

#include "DeskCommand.h"
#include "DeskSession.h"
#include "ExitCodes.h"
#include "ListCommands.h"
#include "Output.h"

namespace desk {
namespace {

// Accepts 1 to 2147483647 and leaves value alone otherwise. The end pointer refuses trailing
// characters such as "12x", and a number too long for strtol comes back as its largest value,
// above the limit where long has 64 bits.
bool PositiveInteger(const std::string& text, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end != '\0' || parsed <= 0 || parsed > 0x7fffffff) return false;
    value = static_cast<int>(parsed);
    return true;
}

// Takes the session options and one document id; the other options are
// left in values.
bool TakeDocumentArguments(const char* command, std::vector<std::string> args, SessionOptions& session,
                           NamedValues& values, int& documentId, int& exitCode) {
    std::string error;
    // The session options go first, so that the loop below meets only the command's own options
    // and the document id.
    if (!TakeSessionOptions(args, session, error)) {
        exitCode = UsageError(command, error);
        return false;
    }
    std::vector<std::string> named;
    std::string id;
    // An option takes the next argument as its value, whatever it looks like: "--type 4 17" gives
    // type 4 and document 17. A flag without a value must therefore be taken out before this call,
    // or it would swallow the id. An option at the very end goes on alone to TakeNamedValues.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].rfind("--", 0) == 0) {
            named.push_back(args[i]);
            if (i + 1 < args.size()) named.push_back(args[++i]);
        } else if (id.empty()) {
            id = args[i];
        } else {
            exitCode = UsageError(command, "unexpected argument " + args[i]);
            return false;
        }
    }
    if (!TakeNamedValues(named, values, error)) {
        exitCode = UsageError(command, error);
        return false;
    }
    if (id.empty()) {
        exitCode = UsageError(command, "the document ID is missing");
        return false;
    }
    if (!PositiveInteger(id, documentId)) {
        exitCode = UsageError(command, "the document id " + id + " is not a positive integer");
        return false;
    }
    return true;
}

// The kinds of document a payment has, by their --type (1 to 6).
struct PaymentDocuments {
    // Indexed by the type itself; slot 0 is unused and stays false.
    bool has[7] = {};
    // Types 5 and 6 need no test, as documentsOf sets them only together with 2 and 4.
    bool any() const { return has[1] || has[2] || has[3] || has[4]; }
};

// Same index as PaymentDocuments::has. These numbers differ from the counter types in
// ReadCommand.cpp, where 4 is a receipt; here 4 is an invoice.
const char* const kTypeNames[7] = {"",
                                   "receipt",
                                   "cash receipt order",
                                   "receipt for a non-cash payment",
                                   "invoice",
                                   "voucher to the cash receipt order",
                                   "voucher to the invoice"};

// EnumPayDocsAdd takes no document id, so it has to follow EnumPayDocs for the same document. A
// voucher counts only along with the document it belongs to: 5 needs the cash receipt order, 6 the
// invoice.
PaymentDocuments documentsOf(Library& lib, int documentId) {
    PlexaBoolean pkw = 0, pko = 0, bo = 0, invoice = 0, orderVoucher = 0, invoiceVoucher = 0;
    lib.fn<decltype(EnumPayDocs)>("EnumPayDocs")(documentId, &pkw, &pko, &bo, &invoice);
    lib.fn<decltype(EnumPayDocsAdd)>("EnumPayDocsAdd")(&orderVoucher, &invoiceVoucher);
    PaymentDocuments docs;
    docs.has[1] = pkw != 0;
    docs.has[2] = pko != 0;
    docs.has[3] = bo != 0;
    docs.has[4] = invoice != 0;
    docs.has[5] = pko && orderVoucher;
    docs.has[6] = invoice && invoiceVoucher;
    return docs;
}

// For a payment with a receipt and an invoice this gives "--type 1 receipt, --type 4 invoice",
// ready to be typed as options.
std::string typesText(const PaymentDocuments& docs) {
    std::string text;
    for (int type = 1; type <= 6; ++type)
        if (docs.has[type])
            text += (text.empty() ? "" : ", ") + std::string("--type ") + std::to_string(type) + " " + kTypeNames[type];
    return text.empty() ? "none" : text;
}

// Writes the bytes beside the file and moves them into place whole: an
// interrupted write leaves no cut file. Without force an existing file
// stays as it is.
bool writeWhole(const std::string& path, const std::string& bytes, bool force, std::string& error) {
    // In the same directory as the target, because rename and link do not work across file
    // systems. Mkstemp replaces the six X in place, so aside holds the real name afterwards.
    std::string aside = path + ".partial-XXXXXX";
    const int fd = mkstemp(aside.data());
    if (fd < 0) {
        error = "cannot write beside " + path + ": " + std::strerror(errno);
        return false;
    }
    // The mode a plain creation would give, not mkstemp's 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The umask can only be read by setting it, hence the two calls above. A mask of 022 gives
    // mode 0644.
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
    // A short write counts as a failure. In this and the next two lines ok stands last, so that
    // the step runs even after an earlier failure; otherwise the descriptor would stay open.
    ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ok;
    // The bytes are flushed to disk before the file gets its final name.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // Rename replaces an existing file in one step. Link fails with EEXIST instead, which also
    // covers a file created since PrintCommand looked. The final unlink removes the temporary name
    // after a link or a failure; after a rename it finds nothing to remove.
    if (ok) ok = force ? ::rename(aside.c_str(), path.c_str()) == 0 : ::link(aside.c_str(), path.c_str()) == 0;
    if (!ok)
        error = errno == EEXIST ? path + " exists already; --force replaces it"
                                : "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(aside.c_str());
    return ok;
}

}  // namespace

// The second call is told neither document nor type, so it must directly follow the first for the
// same text. The size includes a closing zero byte: 120 means 119 bytes of text.
std::string DocumentText(Library& lib, int documentId, int type) {
    int32_t size = 0;
    lib.fn<decltype(PayDocGetTextStepOne)>("PayDocGetTextStepOne")(documentId, type, &size);
    // At least one byte, so that the second call has a buffer to write to even when the size is 0;
    // the result is then cut to empty.
    std::string text(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    lib.fn<decltype(PayDocGetTextStepTwo)>("PayDocGetTextStepTwo")(text.data());
    text.resize(size > 0 ? static_cast<std::size_t>(size) - 1 : 0);
    return text;
}

// Arguments are checked in full before the library is loaded and the login made, so a typing error
// costs no session.
int PrintCommand(const std::vector<std::string>& arguments) {
    SessionOptions session;
    NamedValues values;
    int documentId = 0, exitCode = 0, type = 0;
    std::vector<std::string> args = arguments;
    // Taken out first: as a flag without a value it would otherwise take the document id as its
    // value.
    const bool force = TakeFlag(args, "--force");
    if (!TakeDocumentArguments("print", args, session, values, documentId, exitCode)) return exitCode;
    std::string rawFile;
    for (const auto& [name, value] : values) {
        if (name == "type") {
            if (!PositiveInteger(value, type) || type > 6) return UsageError("print", "--type " + value + " is not 1 to 6");
        } else if (name == "raw") {
            rawFile = value;
        } else {
            return UsageError("print", "unknown option --" + name);
        }
    }
    // Zero can only mean that --type was absent, since PositiveInteger refuses a typed 0.
    if (type == 0) return UsageError("print", "the document type --type is missing");
    if (force && rawFile.empty()) return UsageError("print", "--force goes with --raw FILE");
    if (std::string error; !HasOperator(session, error)) return UsageError("print", error);
    // An early answer that spares the login; writeWhole tests again when it puts the file in
    // place. The error_code form makes exists return false on a failure instead of throwing.
    std::error_code ec;
    if (!rawFile.empty() && !force && std::filesystem::exists(rawFile, ec))
        return UsageError("print", rawFile + " exists already; --force replaces it");
    // The documents take the currency format from the regional settings.
    std::setlocale(LC_MONETARY, "");
    Library lib;
    if (!OpenSession(lib, session)) return kExitUnreachable;
    try {
        // A kind the payment has not would reach the person as the
        // library's internal wording; name the kinds it has instead.
        const PaymentDocuments docs = documentsOf(lib, documentId);
        if (!docs.has[type]) {
            std::fprintf(stderr, "plexa-desk: document %d has no %s (--type %d); it has: %s\n", documentId,
                         kTypeNames[type], type, typesText(docs).c_str());
            return kExitNotFound;
        }
        const std::string text = DocumentText(lib, documentId, type);
        // Only the output for people is converted; the raw file keeps the Windows-1251 bytes.
        if (rawFile.empty()) {
            std::fputs(FromLibrary(text).c_str(), stdout);
            return kExitDone;
        }
        std::string error;
        if (!writeWhole(rawFile, text, force, error)) {
            std::fprintf(stderr, "plexa-desk: %s\n", error.c_str());
            return kExitRefused;
        }
        return kExitDone;
    } catch (const EPlexaNoUIException& e) {
        PrintFailure("printing the document", e);
        return kExitRefused;
    }
}

int DocumentsCommand(const std::vector<std::string>& args) {
    // With --day the argument is a date and not a document id, so the whole command line goes to
    // the list of a day before it is parsed here.
    if (std::find(args.begin(), args.end(), "--day") != args.end()) return DocumentsOfDayCommand(args);
    SessionOptions session;
    NamedValues values;
    int documentId = 0, exitCode = 0;
    if (!TakeDocumentArguments("documents", args, session, values, documentId, exitCode)) return exitCode;
    if (!values.empty()) return UsageError("documents", "unknown option --" + values.begin()->first);
    std::string error;
    if (!HasOperator(session, error)) return UsageError("documents", error);
    Library lib;
    if (!OpenSession(lib, session)) return kExitUnreachable;
    try {
        const PaymentDocuments docs = documentsOf(lib, documentId);
        List list{{"type", "document"}, {}};
        for (int type = 1; type <= 6; ++type)
            if (docs.has[type]) list.rows.push_back({Value::Integer(type), Value::Of(kTypeNames[type])});
        // In JSON and CSV a payment without documents is an empty list; the sentence for it is
        // printed only as text.
        if (OutputFormat() != Format::Text) {
            PrintList(list);
            return kExitDone;
        }
        std::printf("Document %d:\n", documentId);
        for (const auto& row : list.rows) std::printf("  --type %s  %s\n", row[0].text.c_str(), row[1].text.c_str());
        if (!docs.any()) std::printf("  no documents\n");
        return kExitDone;
    } catch (const EPlexaNoUIException& e) {
        PrintFailure("listing the documents", e);
        return kExitRefused;
    }
}

}  // namespace desk
