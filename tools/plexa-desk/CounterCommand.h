#pragma once
// plexa-desk counters: the document counters of the database, and the
// administrator's unlock of a counter that a desk which died left locked.
#include <string>
#include <vector>

namespace desk {

int CountersCommand(const std::vector<std::string>& args);

}  // namespace desk
