/*
 * Lists the document counters or clears the lock of one of them. CountersCommand checks the action
 * and its options before a database is opened, then runs show or unlock inside GuardDatabase. Each
 * of the two opens its own DeskDatabase and returns the exit code. Usage errors are found first,
 * so a mistyped unlock changes nothing.
 */
#include "CounterCommand.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "DeskCommand.h"
#include "DeskDatabase.h"
#include "DeskSession.h"
#include "ExitCodes.h"
#include "Output.h"
#include "ReadCommand.h"

namespace desk {
namespace {

// Accepts a whole decimal number that fits an int and leaves value untouched otherwise. strtol
// stops at the first character it can't use, so "12x" leaves end on the x and is refused, while
// "-3" ends on the terminator and passes. Empty text needs its own test, since there end is on the
// terminator as well.
bool integer(const std::string& text, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end != '\0' || parsed < -2147483647L - 1 || parsed > 2147483647L) return false;
    value = static_cast<int>(parsed);
    return true;
}

int show(const SessionOptions& session) {
    DeskDatabase db(session);
    const std::vector<CounterRow> rows = db.counters();
    if (OutputFormat() != Format::Text) {
        List list{{"set", "type", "document", "last_number", "locked", "locked_since", "text"}, {}};
        // An empty lock time becomes a null, so a reader of the list can tell "no time known" from
        // a time; locked is given separately and does not depend on it.
        for (const CounterRow& row : rows)
            list.rows.push_back({Value::Integer(row.set), Value::Integer(row.type), Value::Of(DocumentOfCounterType(row.type)),
                                 Value::Number(row.count, 0), Value::Boolean(row.locked != 0),
                                 row.lockedAt.empty() ? Value::Null() : Value::Of(row.lockedAt), Value::Of(row.text)});
        PrintList(list);
        return kExitDone;
    }
    std::printf("%-4s %-4s %-32s %12s  %-6s  %s\n", "set", "type", "document", "last number", "locked", "text");
    bool anyLocked = false;
    for (const CounterRow& row : rows) {
        std::printf("%-4d %-4d %-32s %12.0f  %-6s  %s\n", row.set, row.type, DocumentOfCounterType(row.type), row.count,
                    row.locked ? "yes" : "no", row.text.c_str());
        // The time goes on a line of its own under the row, which keeps the table's columns
        // aligned for counters that have no lock time.
        if (row.locked && !row.lockedAt.empty()) std::printf("     locked since %s\n", row.lockedAt.c_str());
        anyLocked = anyLocked || row.locked;
    }
    if (anyLocked)
        std::printf("A desk holds a counter locked for a moment while it numbers a payment. Only the lock of a desk\n"
                    "that died may be cleared, with 'plexa-desk counters unlock --set N --type T', once no desk is\n"
                    "paying with that counter.\n");
    return kExitDone;
}

int unlock(const SessionOptions& session, int set, int type) {
    DeskDatabase db(session);
    double last = 0;
    const UnlockResult result = db.unlock(set, type, last);
    // Only the two successful outcomes are written as JSON. The others fall through to the switch,
    // which reports them on standard error and leaves standard output empty. The counter holds the
    // last number used, so with last at 41 the next_number is 42.
    if (OutputFormat() == Format::Json && (result == UnlockResult::Unlocked || result == UnlockResult::WasFree)) {
        std::printf("%s\n", JsonObject({{"set", Value::Integer(set)},
                                         {"type", Value::Integer(type)},
                                         {"outcome", Value::Of(result == UnlockResult::Unlocked ? "unlocked" : "was free")},
                                         {"next_number", Value::Number(last + 1, 0)}})
                                .c_str());
        return kExitDone;
    }
    switch (result) {
        case UnlockResult::Unlocked:
            std::printf("Unlocked counter set %d, type %d (%s); the next number is %.0f.\n", set, type,
                        DocumentOfCounterType(type), last + 1);
            return kExitDone;
        case UnlockResult::WasFree:
            std::printf("Counter set %d, type %d (%s) was not locked; nothing changed.\n", set, type,
                        DocumentOfCounterType(type));
            return kExitDone;
        case UnlockResult::NoSuchCounter:
            std::fprintf(stderr, "plexa-desk: there is no counter set %d, type %d\n", set, type);
            return kExitNotFound;
        case UnlockResult::InUse:
            std::fprintf(stderr,
                         "plexa-desk: counter set %d, type %d is in the middle of a desk's payment; "
                         "nothing changed\n",
                         set, type);
            return kExitRefused;
    }
    // Reached only by a result that none of the cases names; it counts as refused, so that a new
    // UnlockResult is not reported as success by accident.
    return kExitRefused;
}

}  // namespace

int CountersCommand(const std::vector<std::string>& arguments) {
    // The empty test comes first because arguments[0] and the begin() + 1 below both need at least
    // one element.
    if (arguments.empty() || (arguments[0] != "show" && arguments[0] != "unlock"))
        return UsageError("counters", arguments.empty() ? std::string("the action show or unlock is missing")
                                                        : "unknown action " + arguments[0]);
    const std::string& action = arguments[0];
    std::vector<std::string> args(arguments.begin() + 1, arguments.end());
    SessionOptions session;
    NamedValues values;
    std::string error;
    // TakeSessionOptions goes first so that the session's options are taken before the rest is
    // read as named values; what remains in values can then be checked against the action.
    if (!TakeSessionOptions(args, session, error) || !TakeNamedValues(args, values, error))
        return UsageError("counters", error);
    if (session.connection.empty()) return UsageError("counters", "the database is missing (--db or --connection)");
    int set = 0, type = 0;
    if (action == "unlock") {
        for (const auto& [name, value] : values) {
            if (name != "set" && name != "type") return UsageError("counters", "unknown option --" + name);
            // One conversion serves both options: the name picks which variable receives the
            // number, and any other name has been refused on the line above.
            if (!integer(value, name == "set" ? set : type))
                return UsageError("counters", "--" + name + " needs an integer, not " + value);
        }
        // Presence is tested in values and not by comparing with 0, because 0 is a number that
        // integer accepts and is also what both variables start with.
        if (!values.count("set") || !values.count("type"))
            return UsageError("counters", "counters unlock needs --set and --type");
    } else if (!values.empty()) {
        return UsageError("counters", "unknown option --" + values.begin()->first);
    }
    return GuardDatabase("reading the document counters",
                         [&] { return action == "show" ? show(session) : unlock(session, set, type); });
}

}  // namespace desk
