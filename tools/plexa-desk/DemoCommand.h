#pragma once
// plexa-desk demo: a whole cash-desk session on a new embedded database.
#include <string>
#include <vector>

namespace desk {

int DemoCommand(const std::vector<std::string>& args);

}  // namespace desk
