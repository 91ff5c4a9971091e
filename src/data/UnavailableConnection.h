#pragma once
// A connection of a dialect whose client library this build or machine does
// not have: its statements can still be generated, but opening it fails with
// the given reason, and nothing else pretends to work.
#include <memory>
#include <string>

#include "data/DbDriver.h"

namespace plexa::data {

// openRefusal is the message of every connect; notOpenText that of every
// other use.
std::unique_ptr<IDbConnection> CreateUnavailableConnection(std::string openRefusal, std::string notOpenText);

}  // namespace plexa::data
