#pragma once
// The PostgreSQL server of a test run, named by PLEXA_PG_HOST, PLEXA_PG_PORT,
// PLEXA_PG_USER, PLEXA_PG_PASSWORD and PLEXA_PG_DATABASE. Without
// PLEXA_PG_HOST the tests skip when no server answers on the defaults; with
// it, a server that does not answer fails them.
#include <memory>
#include <string>

#include "data/SimpleDatabase.h"

namespace plexa::test {

// True when the environment names a server.
bool PostgresServerNamed();
// A database object for the server, working in the schema when one is given;
// not connected yet.
std::unique_ptr<data::TSimpleDatabase> NewPostgresDatabase(const std::string& schema = {});
// The identifier in double quotes, a quote inside doubled.
std::string QuotedName(const std::string& identifier);
// Makes the schema afresh (dropping one of that name first); the message of
// the failed connect when the server cannot be reached, else empty.
std::string CreatePostgresSchema(const std::string& schema);
// Drops the schema with everything in it, when the server can be reached.
void DropPostgresSchema(const std::string& schema);

}  // namespace plexa::test
