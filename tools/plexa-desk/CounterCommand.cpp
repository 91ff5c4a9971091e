#include "CounterCommand.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "DeskCommand.h"
#include "DeskDatabase.h"
#include "DeskSession.h"

namespace desk {
namespace {

const char* documentOf(int type) {
    switch (type) {
        case 1: return "cash receipt order";
        case 3: return "invoice";
        case 4: return "receipt";
        case 7: return "receipt for a non-cash payment";
        default: return "other";
    }
}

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
    std::printf("%-4s %-4s %-32s %12s  %-6s  %s\n", "set", "type", "document", "last number", "locked", "text");
    for (const CounterRow& row : rows)
        std::printf("%-4d %-4d %-32s %12.0f  %-6s  %s\n", row.set, row.type, documentOf(row.type), row.count,
                    row.locked ? "yes" : "no", row.text.c_str());
    return 0;
}

int unlock(const SessionOptions& session, int set, int type) {
    DeskDatabase db(session);
    double last = 0;
    switch (db.unlock(set, type, last)) {
        case UnlockResult::Unlocked:
            std::printf("Unlocked counter set %d, type %d (%s); the next number is %.0f.\n", set, type,
                        documentOf(type), last + 1);
            return 0;
        case UnlockResult::WasFree:
            std::printf("Counter set %d, type %d (%s) was not locked; nothing changed.\n", set, type,
                        documentOf(type));
            return 0;
        case UnlockResult::NoSuchCounter:
            std::fprintf(stderr, "plexa-desk: there is no counter set %d, type %d\n", set, type);
            return 1;
        case UnlockResult::InUse:
            std::fprintf(stderr,
                         "plexa-desk: counter set %d, type %d is in the middle of a desk's payment; "
                         "nothing changed\n",
                         set, type);
            return 1;
    }
    return 1;
}

}  // namespace

int CountersCommand(const std::vector<std::string>& arguments) {
    if (arguments.empty() || (arguments[0] != "show" && arguments[0] != "unlock"))
        return UsageError("counters", arguments.empty() ? std::string("the action show or unlock is missing")
                                                        : "unknown action " + arguments[0]);
    const std::string& action = arguments[0];
    std::vector<std::string> args(arguments.begin() + 1, arguments.end());
    SessionOptions session;
    NamedValues values;
    std::string error;
    if (!TakeSessionOptions(args, session, error) || !TakeNamedValues(args, values, error))
        return UsageError("counters", error);
    if (session.connection.empty()) return UsageError("counters", "the database is missing (--db or --connection)");
    int set = 0, type = 0;
    if (action == "unlock") {
        for (const auto& [name, value] : values) {
            if (name != "set" && name != "type") return UsageError("counters", "unknown option --" + name);
            if (!integer(value, name == "set" ? set : type))
                return UsageError("counters", "--" + name + " needs an integer, not " + value);
        }
        if (!values.count("set") || !values.count("type"))
            return UsageError("counters", "counters unlock needs --set and --type");
    } else if (!values.empty()) {
        return UsageError("counters", "unknown option --" + values.begin()->first);
    }
    try {
        return action == "show" ? show(session) : unlock(session, set, type);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "plexa-desk: reading the document counters failed: %s\n", e.what());
        return 1;
    }
}

}  // namespace desk
