#pragma once
// plexa-desk maintain: the administrator's upkeep of the database as its
// tables grow; it sets the statistics of every index afresh and reports
// each index with its distinct keys before and after.
#include <string>
#include <vector>

namespace desk {

int MaintainCommand(const std::vector<std::string>& args);

}  // namespace desk
