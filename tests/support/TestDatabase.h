#pragma once
// Fresh Firebird databases for tests: embedded files in a temporary folder.
#include <memory>
#include <string>

#include "data/SimpleDatabase.h"

namespace plexa::test {

// A folder of its own for each test process, removed at exit.
const std::string& TestFolder();
// Creates an empty database (SQL dialect 1, WIN1251) and returns its path.
std::string CreateEmptyDatabase(const std::string& name);
// Creates a database from the project's schema, with the sample data when
// asked, in the test's folder (a copy of the run's one, FreshDatabase.h).
std::string CreateSchemaDatabase(const std::string& name, bool withSample);
// The same at PATH, its objects owned by OWNER (the embedded default when
// empty; a plain name, as the caller checks).
void MakeSchemaDatabase(const std::string& path, bool withSample, const std::string& owner);
// A connected library database object on the file (embedded engine).
std::unique_ptr<data::TSimpleDatabase> OpenDatabase(const std::string& path);
// Runs a statement directly (no parameters), outside the library's classes.
void ExecuteDirect(data::TSimpleDatabase& db, const std::string& sql);

}  // namespace plexa::test
