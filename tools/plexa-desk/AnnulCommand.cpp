#include "AnnulCommand.h"

#include <cstdio>
#include <cstdlib>

#include "DeskCommand.h"
#include "DeskSession.h"

namespace desk {
namespace {

bool documentId(const std::string& text, int& id) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end != '\0' || value <= 0 || value > 2147483647L) return false;
    id = static_cast<int>(value);
    return true;
}

// The document id and the reason; the reason may be empty but must be given.
bool annulArguments(const std::vector<std::string>& args, int& id, std::string& reason, std::string& error) {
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
        reason = args[++i];
        haveReason = true;
    }
    if (positional.empty()) error = "the document ID is missing";
    else if (positional.size() > 1) error = "unexpected argument " + positional[1];
    else if (!documentId(positional[0], id)) error = "the document id " + positional[0] + " is not a positive integer";
    else if (!haveReason) error = "a cancellation needs --reason (it may be empty: --reason '')";
    return error.empty();
}

}  // namespace

void AnnulDocument(Library& lib, int id, const std::string& reason) {
    const std::string text = ToLibrary(reason);
    lib.fn<decltype(AnulInvoice)>("AnulInvoice")(id, text.c_str());
}

int AnnulCommand(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    SessionOptions session;
    std::string reason, error;
    int id = 0;
    if (!TakeSessionOptions(args, session, error) || !annulArguments(args, id, reason, error))
        return UsageError("annul", error);
    Library lib;
    if (!OpenSession(lib, session)) return 1;
    try {
        AnnulDocument(lib, id, reason);
    } catch (const EPlexaNoUIException& e) {
        PrintFailure("cancelling the document", e);
        return 1;
    }
    std::printf("Document %d cancelled: %s\n", id, reason.c_str());
    return 0;
}

}  // namespace desk
