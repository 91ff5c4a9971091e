#pragma once
// The library connection (one data manager per loaded library, reached
// through one module-wide reference) and additional connections with the
// same settings for work that must commit on its own.
#include <memory>
#include <string>

#include "data/SimpleManager.h"

namespace plexa::data {

// Creates the data manager for the dialect "Firebird", sets user name,
// password, the SQL role (empty: none), database, host and port, connects,
// switches automatic closing off and applies the debug switch of the command
// line. Replaces any earlier
// library connection. Raises "Failed to establish new connection to the db."
// with the driver's message when the connection cannot be opened.
TSimpleManager& OpenLibraryConnection(const std::string& host, int port, const std::string& database,
                                      const std::string& password, const std::string& userName,
                                      const std::string& role = {});
// A new database object with the library connection's settings, connected.
std::unique_ptr<TSimpleDatabase> OpenAdditionalConnection();

bool HasDataManager();
// The library's data manager; raises when no connection was opened.
TSimpleManager& DataManager();
// Installs a data manager (tests), or drops the current one with nullptr.
void SetDataManager(std::unique_ptr<TSimpleManager> manager);

}  // namespace plexa::data
