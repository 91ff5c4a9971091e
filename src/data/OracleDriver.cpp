// The Oracle dialect: its statements are generated, but no Oracle client
// library exists on the machines this system runs on, so it never connects.
#include "data/UnavailableConnection.h"

namespace plexa::data {

std::unique_ptr<IDbConnection> CreateOracleConnection() {
    return CreateUnavailableConnection(
        "Cannot connect in the Oracle dialect: no Oracle client library is available on this machine.",
        "The Oracle connection is not open.");
}

}  // namespace plexa::data
