/*
 * Tells the version the library was built as and decides whether a database's version agrees with
 * it.
 */
#include "api/uVersion.h"

#include "data/SimpleParam.h"
#include "data/Variant.h"
#include "data/strAndcode.h"

#include <string_view>

#include "plexanoui.h"

#ifndef PLEXA_FILE_VERSION
#error "the build gives the library its file version"
#endif

namespace {

// Two macros are needed because # does not expand its argument: the outer one first turns a macro
// name into its number, the inner one then makes that number a text.
#define PLEXA_TEXT_OF_NUMBER(n) #n
#define PLEXA_TEXT_OF(n) PLEXA_TEXT_OF_NUMBER(n)
// The header's four numbers are its version text, which is the build's.
static_assert(std::string_view(PLEXANOUI_VERSION) ==
              PLEXA_TEXT_OF(PLEXANOUI_VERSION_MAJOR) "." PLEXA_TEXT_OF(PLEXANOUI_VERSION_MINOR) "." PLEXA_TEXT_OF(
                  PLEXANOUI_VERSION_RELEASE) "." PLEXA_TEXT_OF(PLEXANOUI_VERSION_BUILD));
static_assert(std::string_view(PLEXANOUI_VERSION) == PLEXA_FILE_VERSION);

}  // namespace

namespace plexa::api {
namespace {

std::string withoutLastPart(const std::string& version) {
    const auto dot = version.rfind('.');
    // The removed tail is a build number: at most 50 characters of it go.
    if (dot == std::string::npos || version.size() - dot > 51) return version;
    return version.substr(0, dot);
}

}  // namespace

std::string LibraryFileVersion() { return PLEXA_FILE_VERSION; }

TVersion::TVersion(std::string databaseVersion, std::string fileVersion)
    : databaseVersion_(strAndcode::trimmed(databaseVersion)), fileVersion_(strAndcode::trimmed(fileVersion)) {}

bool TVersion::Agree() const {
    int64_t number = 0;
    if (data::TryStrToInt64(databaseVersion_, number) && number != -1) return databaseVersion_ == fileVersion_;
    return data::SameText(withoutLastPart(databaseVersion_), withoutLastPart(fileVersion_));
}

}  // namespace plexa::api
