/*
 * Refreshes the statistics of the indices the database lists and reports the distinct keys of each
 * before and after. MaintainCommand checks the arguments and turns exceptions into exit codes,
 * refresh does the work on one DeskDatabase, and refreshedIndices joins the two readings. The
 * first reading must be taken before the refresh, because it supplies both the indices to work on
 * and the old counts.
 */
#include "MaintainCommand.h"

#include <cstdio>
#include <map>
#include <stdexcept>

#include "DeskCommand.h"
#include "DeskDatabase.h"
#include "DeskSession.h"
#include "ExitCodes.h"
#include "Output.h"

namespace desk {
namespace {

// The report as a list, so that --json and --csv give it to programs with
// the same fields as the text.
List refreshedIndices(const std::vector<IndexStatistics>& before, const std::vector<IndexStatistics>& after) {
    // Looked up by index name, so the two readings need not come in the same order. An index
    // missing from the second reading shows 0 keys after, because operator[] creates the entry
    // with 0.
    std::map<std::string, int> keysAfter;
    for (const IndexStatistics& index : after) keysAfter[index.index] = index.keys;
    List list{{"table", "index", "keys_before", "keys_after"}, {}};
    for (const IndexStatistics& index : before)
        list.rows.push_back({Value::Of(index.table), Value::Of(index.index), Value::Integer(index.keys),
                             Value::Integer(keysAfter[index.index])});
    return list;
}

int refresh(const SessionOptions& session) {
    DeskDatabase db(session);
    const std::vector<IndexStatistics> before = db.indexStatistics();
    // An exception here ends the loop: the remaining indices are not refreshed and no report is
    // printed.
    for (const IndexStatistics& index : before) db.refreshStatistics(index.index);
    const List report = refreshedIndices(before, db.indexStatistics());
    if (OutputFormat() != Format::Text) {
        PrintList(report);
        return 0;
    }
    std::printf("Refreshed the statistics of %zu indices (distinct keys before -> after):\n", report.rows.size());
    std::printf("  %-16s %-28s %12s    %s\n", "table", "index", "before", "after");
    // The cells follow the field order of refreshedIndices: table, index, keys before, keys after.
    for (const std::vector<Value>& row : report.rows)
        std::printf("  %-16s %-28s %12s -> %s\n", row[0].text.c_str(), row[1].text.c_str(), row[2].text.c_str(),
                    row[3].text.c_str());
    return 0;
}

}  // namespace

int MaintainCommand(const std::vector<std::string>& arguments) {
    // A copy, because the two Take functions remove the words they recognise; what is left in args
    // afterwards is unexpected.
    std::vector<std::string> args = arguments;
    SessionOptions session;
    NamedValues values;
    std::string error;
    if (!TakeSessionOptions(args, session, error) || !TakeNamedValues(args, values, error))
        return UsageError("maintain", error);
    if (!values.empty()) return UsageError("maintain", "unknown option --" + values.begin()->first);
    if (!args.empty()) return UsageError("maintain", "unexpected argument " + args[0]);
    if (session.connection.empty()) return UsageError("maintain", "the database is missing (--db or --connection)");
    try {
        return refresh(session);
    } catch (const DatabaseUnreachable& e) {
        std::fprintf(stderr, "plexa-desk: cannot open the database: %s\n", e.what());
        return kExitUnreachable;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plexa-desk: refreshing the index statistics failed: %s\n", e.what());
        return 1;
    }
}

}  // namespace desk
