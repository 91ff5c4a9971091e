#pragma once
// plexa-desk init-db: a fresh cash-desk database, embedded or on a server,
// with its schema, the desks' role and, on request, the sample installation.
#include <string>
#include <vector>

#include "AdminLogin.h"

namespace desk {

// Creates the database with the scripts of $PLEXA_SCHEMA_DIR or of the
// program's own tree (the source's, or the installed ones), as the
// administrator; returns the exit code.
int InitDb(const std::string& target, bool sample, const AdminLogin& admin);
// plexa-desk init-db PATH|HOST[/PORT]:PATH [--sample] [--admin-password-file FILE]
int InitDbCommand(const std::vector<std::string>& args);

}  // namespace desk
