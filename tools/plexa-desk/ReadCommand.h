#pragma once
// Commands that only read the database for lists and reports: they open
// it directly (no login of an operator), read in one read-only transaction
// and print in the chosen output form.
#include <functional>
#include <string>
#include <vector>

#include "DeskDatabase.h"
#include "DeskSession.h"
#include "Output.h"

namespace desk {

struct ReadArguments {
    SessionOptions session;
    std::vector<std::string> positional;  // the words that are no options
    NamedValues values;                   // --name value
    std::vector<std::string> flags;       // options without a value that the command takes
};

// Takes the session options, the flags the command knows and --name value
// pairs; a usage error is reported for command and its code returned in
// exitCode. The flag "--operator ID" makes --operator a value of the
// command (an operator to list) instead of the session's operator name.
bool TakeReadArguments(const char* command, std::vector<std::string> args, const std::vector<std::string>& flags,
                       ReadArguments& out, int& exitCode);

// Runs work that reads the database directly: exit code 3 when the database
// cannot be opened, 1 when reading fails (said as "<what> failed: ..."),
// else the work's.
int GuardDatabase(const std::string& what, const std::function<int()>& work);

// Opens the database of the session and runs the work: exit code 3 when
// the database cannot be opened, 1 when reading fails, else the work's.
int RunRead(const SessionOptions& session, const char* what,
            const std::function<int(DeskDatabase&)>& work);

// Messages for a thing that is not there (exit code 4).
int NotFound(const std::string& message);

// A positive identifier from a value; false with the message.
bool TakeId(const NamedValues& values, const char* name, int& id, std::string& error);

// A read value for the output: a number (as read, two decimals for
// amounts) or a text; null stays null.
Value NumberOf(const ShownValue& value);
Value TextOf(const ShownValue& value);

// The kind of a payment document from the number it took: "invoice",
// "cash receipt order", "receipt", "receipt for a non-cash payment", and the
// counter type that numbers it (3, 1, 4, 7); 0 when it took none.
struct DocumentKind {
    int counterType = 0;
    const char* name = "unnumbered";
    std::string number;  // as read
};
// From the four number columns IN_INVOICENUM, IN_PKONUM, IN_PKWNUM, IN_BONUM.
DocumentKind KindOfDocument(const ShownValue& invoice, const ShownValue& pko, const ShownValue& pkw,
                            const ShownValue& bo);
// The document named by a counter type.
const char* DocumentOfCounterType(int type);
// "cash", "bank transfer", "card or other" for C, V, A.
const char* PayWayName(const std::string& way);

// Prints a record: text as "Title" and aligned "name  value" lines, JSON
// as one object, CSV as one row with a heading line.
void PrintRecord(const std::string& title, const Record& record);

}  // namespace desk
