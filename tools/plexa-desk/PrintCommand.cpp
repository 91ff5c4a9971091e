#include "PrintCommand.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "DeskCommand.h"
#include "DeskSession.h"

namespace desk {
namespace {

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
    if (!TakeSessionOptions(args, session, error)) {
        exitCode = UsageError(command, error);
        return false;
    }
    std::vector<std::string> named;
    std::string id;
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

}  // namespace

std::string DocumentText(Library& lib, int documentId, int type) {
    int32_t size = 0;
    lib.fn<decltype(PayDocGetTextStepOne)>("PayDocGetTextStepOne")(documentId, type, &size);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    lib.fn<decltype(PayDocGetTextStepTwo)>("PayDocGetTextStepTwo")(text.data());
    text.resize(size > 0 ? static_cast<std::size_t>(size) - 1 : 0);
    return text;
}

int PrintCommand(const std::vector<std::string>& args) {
    SessionOptions session;
    NamedValues values;
    int documentId = 0, exitCode = 0, type = 0;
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
    if (type == 0) return UsageError("print", "the document type --type is missing");
    // The documents take the currency format from the regional settings.
    std::setlocale(LC_MONETARY, "");
    Library lib;
    if (!OpenSession(lib, session)) return 1;
    try {
        const std::string text = DocumentText(lib, documentId, type);
        if (rawFile.empty()) {
            std::fputs(FromLibrary(text).c_str(), stdout);
            return 0;
        }
        std::FILE* out = std::fopen(rawFile.c_str(), "wb");
        if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
            std::fprintf(stderr, "plexa-desk: cannot write %s\n", rawFile.c_str());
            return 1;
        }
        return 0;
    } catch (const EPlexaNoUIException& e) {
        PrintFailure("printing the document", e);
        return 1;
    }
}

int DocumentsCommand(const std::vector<std::string>& args) {
    SessionOptions session;
    NamedValues values;
    int documentId = 0, exitCode = 0;
    if (!TakeDocumentArguments("documents", args, session, values, documentId, exitCode)) return exitCode;
    if (!values.empty()) return UsageError("documents", "unknown option --" + values.begin()->first);
    Library lib;
    if (!OpenSession(lib, session)) return 1;
    try {
        PlexaBoolean pkw = 0, pko = 0, bo = 0, invoice = 0, orderVoucher = 0, invoiceVoucher = 0;
        lib.fn<decltype(EnumPayDocs)>("EnumPayDocs")(documentId, &pkw, &pko, &bo, &invoice);
        lib.fn<decltype(EnumPayDocsAdd)>("EnumPayDocsAdd")(&orderVoucher, &invoiceVoucher);
        std::printf("Document %d:\n", documentId);
        if (pkw) std::printf("  --type 1  receipt\n");
        if (pko) std::printf("  --type 2  cash receipt order\n");
        if (bo) std::printf("  --type 3  receipt for a non-cash payment\n");
        if (invoice) std::printf("  --type 4  invoice\n");
        if (pko && orderVoucher) std::printf("  --type 5  voucher to the cash receipt order\n");
        if (invoice && invoiceVoucher) std::printf("  --type 6  voucher to the invoice\n");
        if (!pkw && !pko && !bo && !invoice) std::printf("  no documents\n");
        return 0;
    } catch (const EPlexaNoUIException& e) {
        PrintFailure("listing the documents", e);
        return 1;
    }
}

}  // namespace desk
