#pragma once
// plexa-desk desk-login: the administrator adds a desk's login to a server
// and grants it the desks' role, or takes it away again.
#include <string>
#include <vector>

namespace desk {

int DeskLoginCommand(const std::vector<std::string>& args);

}  // namespace desk
