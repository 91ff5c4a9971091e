#pragma once
// The shell command that makes a fresh schema database for a test: each kind
// (schema alone, with the sample installation, owned by a login) is built
// once per test run and copied, so a fresh database costs a file copy.
#include <string>

namespace plexa::test {

// Makes the database at PATH from the scripts in SCHEMA_DIR, its objects
// owned by OWNER (the embedded default when empty). The paths must hold no
// quote and OWNER must be a plain name; the callers' own folders and logins.
inline std::string FreshDatabaseCommand(const std::string& schemaDir, const std::string& path, bool withSample,
                                        const std::string& owner = "") {
    return "PLEXA_TEST_DB_CACHE=\"${PLEXA_TEST_DB_CACHE:-" PLEXA_TEST_DB_CACHE_DIR "}\" " +
           (owner.empty() ? std::string() : "ISC_USER=" + owner + " ") + "bash '" PLEXA_FRESH_DB_SCRIPT "' '" +
           schemaDir + "' '" + path + "'" + (withSample ? " --sample" : "");
}

}  // namespace plexa::test
