// The PostgreSQL dialect of a build without the PostgreSQL client library
// (the 32-bit builds): its statements are generated, connecting is refused.
#include "data/UnavailableConnection.h"

namespace plexa::data {

std::unique_ptr<IDbConnection> CreatePostgresConnection() {
    return CreateUnavailableConnection(
        "Cannot connect in the PostgreSQL dialect: this build of the library has no PostgreSQL client library.",
        "The PostgreSQL connection is not open.");
}

}  // namespace plexa::data
