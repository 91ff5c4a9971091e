/*
 * Opens and holds the one library connection and opens further ones with the same settings. The
 * manager is kept in a module slot that callers reach through DataManager, so a connection has to
 * be opened or a manager installed first.
 */
#include "data/ConnectionFactory.h"
#include "platform/ModuleState.h"

#include "platform/Environment.h"

namespace plexa::data {
namespace {

struct TLibraryConnection {
    std::unique_ptr<TSimpleManager> manager;
};

std::unique_ptr<TSimpleManager>& managerSlot() {
    return ModuleSlot<TLibraryConnection>().manager;
}

[[noreturn]] void connectionFailed(const std::string& driverMessage) {
    throw Exception("Failed to establish new connection to the db.\r\n" + driverMessage);
}

}  // namespace

TSimpleManager& OpenLibraryConnection(const std::string& host, int port, const std::string& database,
                                      const std::string& password, const std::string& userName,
                                      const std::string& role) {
    // The new manager stays local until it is connected, so a failed attempt throws and leaves any
    // earlier connection in its slot.
    auto manager = std::make_unique<TSimpleManager>("Firebird");
    TSimpleDatabase& db = manager->database();
    db.setUserName(userName);
    db.setPassword(password);
    db.setRole(role);
    db.setDatabase(database);
    db.setHost(host);
    db.setPort(port);
    if (!db.connect(false)) connectionFailed(db.lastError());
    manager->setAutoClose(false);
    const platform::TCommandLine commandLine = platform::processCommandLine();
    // The words are the program path followed by the arguments. Debug mode is only switched on
    // here, not off.
    std::vector<std::string> words{commandLine.programPath};
    words.insert(words.end(), commandLine.arguments.begin(), commandLine.arguments.end());
    if (CommandLineAsksForDebug(words)) SetDebugMode(true);
    // Releases the previous manager, so references to it taken earlier are no longer valid.
    managerSlot() = std::move(manager);
    return *managerSlot();
}

std::unique_ptr<TSimpleDatabase> OpenAdditionalConnection() {
    TSimpleDatabase& library = DataManager().database();
    auto db = std::make_unique<TSimpleDatabase>(library.dialect());
    db->copySettings(library);
    // Connects only when copying the settings has not already left the object connected.
    if (!db->connected() && !db->connect(false)) connectionFailed(db->lastError());
    return db;
}

bool HasDataManager() { return managerSlot() != nullptr; }

TSimpleManager& DataManager() {
    if (!managerSlot()) throw Exception("The library has no database connection.");
    return *managerSlot();
}

void SetDataManager(std::unique_ptr<TSimpleManager> manager) { managerSlot() = std::move(manager); }

}  // namespace plexa::data
