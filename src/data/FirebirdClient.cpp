/*
 * Hands the driver the client library's master interface and its SQLSTATE function. On Windows
 * both are looked up in fbclient.dll by the first call and kept in one static record that later
 * calls reuse; elsewhere they are plain calls into the linked library. A failed load leaves the
 * record without a master, so the next call starts over.
 */
#include "data/FirebirdClient.h"

#include <cstring>

#include "data/DbDriver.h"

#ifdef _WIN32
#include "platform/DynamicLibrary.h"
#endif

namespace plexa::data {

#ifdef _WIN32
namespace {

using MasterFunction = Firebird::IMaster*(ISC_EXPORT*)();
using SqlStateFunction = void(ISC_EXPORT*)(char*, const ISC_STATUS*);

// The loaded client stays for the life of the process, as a linked one does.
struct TLoadedClient {
    TDynamicLibrary library;
    MasterFunction master = nullptr;
    SqlStateFunction sqlState = nullptr;
};

TLoadedClient& loadedClient() {
    static TLoadedClient client;
    if (client.master) return client;
    try {
        TDynamicLibrary library("fbclient.dll");
        const auto master = library.Function<MasterFunction>("fb_get_master_interface");
        if (!master) throw EDatabaseError("fbclient.dll has no function fb_get_master_interface.");
        client.sqlState = library.Function<SqlStateFunction>("fb_sqlstate");
        client.library = std::move(library);
        // Assigned last: a non-null master marks the load as finished, so a throw further up
        // leaves the record to be loaded again.
        client.master = master;
    } catch (const EDynamicLibraryError& e) {
        throw EDatabaseError("The Firebird client library cannot be loaded: " + e.message());
    }
    return client;
}

}  // namespace

Firebird::IMaster* FirebirdMaster() { return loadedClient().master(); }

void FirebirdSqlState(char (&state)[6], const intptr_t* vector) {
    const TLoadedClient& client = loadedClient();
    // The array holds five characters and the terminator, which the copy of "HY000" brings along.
    if (client.sqlState)
        client.sqlState(state, vector);
    else
        std::memcpy(state, "HY000", sizeof state);
}
#else
Firebird::IMaster* FirebirdMaster() {
    // A fact of the linked client, the same pointer for the whole process.
    static Firebird::IMaster* const master = Firebird::fb_get_master_interface();
    return master;
}

void FirebirdSqlState(char (&state)[6], const intptr_t* vector) { fb_sqlstate(state, vector); }
#endif

}  // namespace plexa::data
