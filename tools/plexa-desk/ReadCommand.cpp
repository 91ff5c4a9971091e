/*
 * Shared parts of the commands that read the database: taking their arguments, running the work
 * with errors turned into exit codes, and naming and printing what was read. A command usually
 * passes through TakeReadArguments, then RunRead, which opens the database inside GuardDatabase,
 * and ends in PrintRecord or a list.
 */
#include "ReadCommand.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "DeskCommand.h"
#include "ExitCodes.h"

namespace desk {

// Takes the arguments apart in a fixed order: a list's own --operator, session options, flags,
// then positional words and named values. On false the message is already printed and exitCode is
// set.
bool TakeReadArguments(const char* command, std::vector<std::string> args, const std::vector<std::string>& flags,
                       ReadArguments& out, int& exitCode) {
    std::string error;
    // A list's --operator is the operator whose documents it shows, not
    // the name of one who logs in.
    if (std::find(flags.begin(), flags.end(), "--operator ID") != flags.end())
        for (std::size_t i = 0; i < args.size(); ++i)
            if (args[i] == "--operator") {
                if (i + 1 >= args.size()) {
                    exitCode = UsageError(command, "the option --operator needs a value");
                    return false;
                }
                out.values["operator"] = args[i + 1];
                args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
                // Steps back because the next argument has moved to this place. At 0 the unsigned
                // index wraps, and the loop's increment brings it back to 0.
                --i;
            }
    if (!TakeSessionOptions(args, out.session, error)) {
        exitCode = UsageError(command, error);
        return false;
    }
    // An entry with a space, such as "--operator ID", is an option with a value and is left for
    // later. Real flags must be gone before the next loop, which would give them the following
    // word as a value.
    for (const std::string& flag : flags)
        if (flag.rfind("--", 0) == 0 && flag.find(' ') == std::string::npos && TakeFlag(args, flag.c_str()))
            out.flags.push_back(flag);
    std::vector<std::string> named;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].rfind("--", 0) != 0) {
            out.positional.push_back(args[i]);
            continue;
        }
        named.push_back(args[i]);
        if (i + 1 < args.size()) named.push_back(args[++i]);
    }
    if (!TakeNamedValues(named, out.values, error)) {
        exitCode = UsageError(command, error);
        return false;
    }
    if (out.session.connection.empty()) {
        exitCode = UsageError(command, "the database is missing (--db or --connection)");
        return false;
    }
    return true;
}

// Runs the work and passes on its exit code. An unreachable database and other runtime errors get
// different codes; what names the step in the second message.
int GuardDatabase(const std::string& what, const std::function<int()>& work) {
    try {
        return work();
    } catch (const DatabaseUnreachable& e) {
        std::fprintf(stderr, "plexa-desk: cannot open the database: %s\n", e.what());
        return kExitUnreachable;
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "plexa-desk: %s failed: %s\n", what.c_str(), e.what());
        return kExitRefused;
    }
}

int RunRead(const SessionOptions& session, const char* what,
            const std::function<int(DeskDatabase&)>& work) {
    return GuardDatabase(what, [&] {
        // Opened inside the guard, so that a failure to connect is reported like the others.
        DeskDatabase db(session);
        return work(db);
    });
}

int NotFound(const std::string& message) {
    std::fprintf(stderr, "plexa-desk: %s\n", message.c_str());
    return kExitNotFound;
}

bool TakeId(const NamedValues& values, const char* name, int& id, std::string& error) {
    const auto found = values.find(name);
    if (found == values.end()) {
        error = std::string("--") + name + " ID is missing";
        return false;
    }
    if (!PositiveId(found->second, id)) {
        error = std::string("--") + name + " needs a positive integer, not " + found->second;
        return false;
    }
    return true;
}

// Keeps the digits as the database wrote them, without a detour through double.
Value NumberOf(const ShownValue& value) { return value.null ? Value::Null() : Value::Number(value.text); }
Value TextOf(const ShownValue& value) { return value.null ? Value::Null() : Value::Of(value.text); }

// Counter types, not the --type numbers of the print command: here 1 is the cash receipt order and
// 4 the receipt.
const char* DocumentOfCounterType(int type) {
    switch (type) {
        case 1: return "cash receipt order";
        case 3: return "invoice";
        case 4: return "receipt";
        case 7: return "receipt for a non-cash payment";
        default: return "other";
    }
}

// The first number above 0 wins, in the order invoice, cash receipt order, receipt, non-cash
// receipt. With a null invoice, a pko of 0 and a pkw of "152.00" the result is type 4, "receipt",
// "152". Without such a number a default DocumentKind is returned.
DocumentKind KindOfDocument(const ShownValue& invoice, const ShownValue& pko, const ShownValue& pkw,
                            const ShownValue& bo) {
    const std::pair<const ShownValue*, int> numbers[] = {{&invoice, 3}, {&pko, 1}, {&pkw, 4}, {&bo, 7}};
    for (const auto& [number, type] : numbers)
        if (!number->null && std::stod(number->text) > 0) {
            std::string digits = number->text;
            // Cut as text, so that a long number is not rounded.
            if (const auto point = digits.find('.'); point != std::string::npos) digits.erase(point);
            return {type, DocumentOfCounterType(type), digits};
        }
    return {};
}

const char* PayWayName(const std::string& way) {
    if (way == "C") return "cash";
    if (way == "V") return "bank transfer";
    if (way == "A") return "card or other";
    return "unknown";
}

// The title appears only in the text form. CSV becomes a list of one row, and in text a null shows
// as "-".
void PrintRecord(const std::string& title, const Record& record) {
    if (OutputFormat() == Format::Json) {
        std::printf("%s\n", JsonObject(record).c_str());
        return;
    }
    List list;
    if (OutputFormat() == Format::Csv) {
        list.rows.emplace_back();
        for (const Field& field : record) {
            list.fields.push_back(field.name);
            list.rows.back().push_back(field.value);
        }
        std::fputs(CsvText(list).c_str(), stdout);
        return;
    }
    std::printf("%s\n", title.c_str());
    std::size_t width = 0;
    for (const Field& field : record) width = std::max(width, field.name.size());
    for (const Field& field : record)
        std::printf("  %-*s  %s\n", static_cast<int>(width), field.name.c_str(),
                    field.value.kind == Value::Kind::Null ? "-" : field.value.text.c_str());
}

}  // namespace desk
