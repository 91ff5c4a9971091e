#pragma once
// plexa-desk demo: a whole cash-desk session on a new embedded database.
#include <string>
#include <vector>

namespace desk {

// Creates the database with the scripts of $PLEXA_SCHEMA_DIR or of the
// program's own tree (the source's, or the installed ones).
int InitDb(const std::string& path, bool sample);
// plexa-desk init-db PATH [--sample]
int InitDbCommand(const std::vector<std::string>& args);
int DemoCommand(const std::vector<std::string>& args);

}  // namespace desk
