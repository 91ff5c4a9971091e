/*
 * Connects tests to a PostgreSQL server described by environment variables and creates or drops
 * the schemas they work in. CreatePostgresSchema and DropPostgresSchema each open a short-lived
 * connection from NewPostgresDatabase without naming a schema, since the one concerned may not
 * exist yet or is about to go.
 */
#include "support/PostgresDatabase.h"

#include <cstdlib>

#include "data/SimpleQuery.h"

namespace plexa::test {
namespace {

std::string env(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset, as it does in PostgresServerNamed.
    return value && *value ? value : fallback;
}

void execute(data::TSimpleDatabase& db, const std::string& sql) {
    data::TSimpleQuery q(&db);
    q.run(sql, false);
}

}  // namespace

bool PostgresServerNamed() {
    const char* host = std::getenv("PLEXA_PG_HOST");
    return host && *host;
}

std::unique_ptr<data::TSimpleDatabase> NewPostgresDatabase(const std::string& schema) {
    auto db = std::make_unique<data::TSimpleDatabase>(data::dtPostgre);
    db->setHost(env("PLEXA_PG_HOST", "127.0.0.1"));
    db->setPort(std::atoi(env("PLEXA_PG_PORT", "5432").c_str()));
    db->setDatabase(env("PLEXA_PG_DATABASE", "plexa_test"));
    db->setUserName(env("PLEXA_PG_USER", "plexa"));
    db->setPassword(env("PLEXA_PG_PASSWORD", "plexa"));
    if (!schema.empty()) db->setSchema(schema);
    return db;
}

std::string QuotedName(const std::string& identifier) {
    std::string out = "\"";
    // The name a"b becomes "a""b".
    for (char c : identifier) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string CreatePostgresSchema(const std::string& schema) {
    auto admin = NewPostgresDatabase();
    // Only a failed connect is reported through the returned text.
    if (!admin->connect()) return admin->lastError();
    execute(*admin, "drop schema if exists " + QuotedName(schema) + " cascade");
    execute(*admin, "create schema " + QuotedName(schema));
    return {};
}

void DropPostgresSchema(const std::string& schema) {
    auto admin = NewPostgresDatabase();
    // An unreachable server is passed over silently, so cleanup can run even where the tests were
    // skipped.
    if (admin->connect()) execute(*admin, "drop schema if exists " + QuotedName(schema) + " cascade");
}

}  // namespace plexa::test
