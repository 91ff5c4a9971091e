#pragma once
// plexa-desk document show: a payment document as the library reads it.
#include <string>
#include <vector>

namespace desk {

int DocumentCommand(const std::vector<std::string>& args);

}  // namespace desk
