#include "MaintainCommand.h"

#include <cstdio>
#include <map>
#include <stdexcept>

#include "DeskCommand.h"
#include "DeskDatabase.h"
#include "DeskSession.h"
#include "ExitCodes.h"

namespace desk {
namespace {

int refresh(const SessionOptions& session) {
    DeskDatabase db(session);
    const std::vector<IndexStatistics> before = db.indexStatistics();
    for (const IndexStatistics& index : before) db.refreshStatistics(index.index);
    std::map<std::string, int> keysAfter;
    for (const IndexStatistics& index : db.indexStatistics()) keysAfter[index.index] = index.keys;
    std::printf("Refreshed the statistics of %zu indices (distinct keys before -> after):\n", before.size());
    std::printf("  %-16s %-28s %12s    %s\n", "table", "index", "before", "after");
    for (const IndexStatistics& index : before)
        std::printf("  %-16s %-28s %12d -> %d\n", index.table.c_str(), index.index.c_str(), index.keys,
                    keysAfter[index.index]);
    return 0;
}

}  // namespace

int MaintainCommand(const std::vector<std::string>& arguments) {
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
