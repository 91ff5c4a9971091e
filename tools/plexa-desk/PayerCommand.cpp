/*
 * Registers a payer through the library and tells whether it was added or already there. The
 * library returns just an identifier, so the highest identifier is read before the call and
 * compared with the returned one. The payer is then read back, because the stored name may differ
 * from the typed one. Finding and showing payers is passed on to other commands.
 */
#include "PayerCommand.h"

#include <cstdio>

#include "DeskCommand.h"
#include "DeskDatabase.h"
#include "DeskInput.h"
#include "DeskSession.h"
#include "ExitCodes.h"
#include "ListCommands.h"
#include "Output.h"
#include "ReadCommand.h"

namespace desk {

// Converts the UTF-8 fields to the library's encoding and returns the identifier it gives. The
// array keeps the converted strings alive until the call returns; pointers into temporaries from
// an earlier statement would dangle. The order of the texts is the parameter order of InsertPayer:
// two swapped entries would still compile and store the values in the wrong fields.
int RegisterPayer(Library& lib, const PayerFields& p) {
    const std::string texts[] = {ToLibrary(p.name),    ToLibrary(p.egn),     ToLibrary(p.vatNumber),
                                 ToLibrary(p.place),   ToLibrary(p.address), ToLibrary(p.phone),
                                 ToLibrary(p.fax),     ToLibrary(p.email),   ToLibrary(p.postCode),
                                 ToLibrary(p.comment), ToLibrary(p.representative)};
    return lib.fn<decltype(InsertPayer)>("InsertPayer")(
        texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), texts[3].c_str(), texts[4].c_str(),
        texts[5].c_str(), texts[6].c_str(), texts[7].c_str(), texts[8].c_str(), texts[9].c_str(),
        texts[10].c_str());
}

// Maps option names to members through a table, so a new field needs one entry here and one text
// in RegisterPayer. Stops at the first unknown name or refused text; payer may then be partly
// filled.
bool PayerFromValues(const std::map<std::string, std::string>& values, PayerFields& payer, std::string& error) {
    const std::map<std::string, std::string PayerFields::*> fields = {
        {"name", &PayerFields::name},       {"egn", &PayerFields::egn},
        {"vat", &PayerFields::vatNumber},   {"place", &PayerFields::place},
        {"address", &PayerFields::address}, {"phone", &PayerFields::phone},
        {"fax", &PayerFields::fax},         {"email", &PayerFields::email},
        {"postcode", &PayerFields::postCode}, {"comment", &PayerFields::comment},
        {"representative", &PayerFields::representative}};
    for (const auto& [name, value] : values) {
        const auto field = fields.find(name);
        if (field == fields.end()) {
            error = "unknown option --" + name;
            return false;
        }
        // Checked before it is stored, so that the message can name the option the text came from.
        if (!CheckLibraryText("--" + name, value, error)) return false;
        payer.*(field->second) = value;
    }
    if (payer.name.empty()) {
        error = "a payer needs --name";
        return false;
    }
    return true;
}

namespace {

// The highest payer id before the registration: a returned id above it is a
// payer the library added, one at or below it a payer it found.
int highestPayerId(DeskDatabase& db) {
    // On an empty table max still returns one row, holding null. That gives -1, and a first payer
    // with identifier 1 then counts as added.
    const std::vector<ShownRow> rows = db.rows("select max(PER_ID) from Persons", {});
    return rows.empty() || rows[0][0].null ? -1 : std::stoi(rows[0][0].text);
}

// The highest identifier has to be read before RegisterPayer. With 120 before, a returned 121 is
// reported as added and 87 as found.
int addPayer(Library& lib, const SessionOptions& session, const PayerFields& payer) {
    int before = -1;
    {
        // A failure to read here goes up to GuardDatabase, whose "nothing registered" is true at
        // this point.
        DeskDatabase db(session);
        before = highestPayerId(db);
    }
    const int id = RegisterPayer(lib, payer);
    std::string name, egn;
    // Handled here and not by GuardDatabase, which would say that nothing was registered. The name
    // and EGN then stay empty in the output.
    try {
        DeskDatabase db(session);
        const std::vector<ShownRow> rows = db.rows("select PER_NAME, PER_EGN from Persons where PER_ID = ?", {id});
        if (!rows.empty()) name = rows[0][0].text, egn = rows[0][1].text;
    } catch (const std::runtime_error& e) {
        // The registration stands; only its echo is short.
        std::fprintf(stderr, "plexa-desk: payer %d is registered, but reading it back failed: %s\n", id, e.what());
    }
    const bool added = id > before;
    if (OutputFormat() == Format::Json) {
        std::printf("%s\n", JsonObject({{"id", Value::Integer(id)},
                                         {"outcome", Value::Of(added ? "added" : "found")},
                                         {"name", Value::Of(name)},
                                         {"egn", Value::Of(egn)}})
                                .c_str());
        return kExitDone;
    }
    std::printf("Payer %d %s: %s%s%s\n", id, added ? "added" : "found", name.c_str(), egn.empty() ? "" : ", ",
                egn.c_str());
    // Shown when the payer was found under another name than the typed one, so that the person can
    // see whose record it is.
    if (!added && name != payer.name)
        std::printf("  (the library matched the payer by the cleared EGN or name; the name typed was %s)\n",
                    payer.name.c_str());
    return kExitDone;
}

}  // namespace

// For find and show the first word is dropped and the rest goes to the command in question.
// Everything else, including the word add, goes to RunAddCommand as it came.
int PayerCommand(const std::vector<std::string>& arguments) {
    if (!arguments.empty() && (arguments[0] == "find" || arguments[0] == "show")) {
        const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
        return arguments[0] == "find" ? PayerFindCommand(rest) : PayerShowCommand(rest);
    }
    PayerFields payer;
    return RunAddCommand(
        arguments, "payer",
        "registering the payer",
        [&](const NamedValues& values, std::string& error) { return PayerFromValues(values, payer, error); },
        [&](Library& lib, const SessionOptions& session) {
            return GuardDatabase("reading the payers (nothing registered)",
                                 [&] { return addPayer(lib, session, payer); });
        });
}

}  // namespace desk
