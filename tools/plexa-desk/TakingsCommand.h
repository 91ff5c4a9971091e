#pragma once
// plexa-desk takings: the receivables the cash desk keeps for the sibling
// applications, as the database holds them (show), and the later
// settlement of a document whose settlement failed after its commit
// (settle). The showing functions are in TakingsView.h.
#include <string>
#include <vector>

namespace desk {

int TakingsCommand(const std::vector<std::string>& args);

}  // namespace desk
