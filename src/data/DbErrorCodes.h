#pragma once
// What the servers' error codes mean: the Firebird status vector's error
// codes and SQLSTATE, PostgreSQL's SQLSTATE.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/DatabaseError.h"

namespace plexa::data {

TDbErrorKind KindOfFirebirdError(const std::vector<int64_t>& errorCodes, const std::string& sqlState);
TDbErrorKind KindOfPostgresError(const std::string& sqlState);

}  // namespace plexa::data
