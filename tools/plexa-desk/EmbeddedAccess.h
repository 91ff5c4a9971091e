#pragma once
// Before a desk opens an embedded database: may this user reach the file
// and the embedded engine's lock folder? A cashier who may not is told
// which folder and which group, instead of the engine's "operating system
// directive access failed".
#include <string>

namespace desk {

// Empty when the user may work on the embedded database (or the connection
// goes to a server); else the message naming the folder and its group.
std::string EmbeddedAccessProblem(const std::string& connection);

}  // namespace desk
