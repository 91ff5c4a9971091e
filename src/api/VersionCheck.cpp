#include "api/VersionCheck.h"

#include "data/Variant.h"
#include "data/strAndcode.h"
#include "platform/Cp1251.h"

#include <string_view>

#include "plexanoui.h"

#ifndef PLEXA_FILE_VERSION
#error "the build gives the library its file version"
#endif

// The header's version macros are the build's version: a release that
// changes one and not the other does not build.
static_assert(std::string_view(PLEXANOUI_VERSION) == PLEXA_FILE_VERSION);
static_assert(PLEXANOUI_VERSION_MAJOR == PLEXA_VERSION_MAJOR && PLEXANOUI_VERSION_MINOR == PLEXA_VERSION_MINOR &&
              PLEXANOUI_VERSION_RELEASE == PLEXA_VERSION_RELEASE && PLEXANOUI_VERSION_BUILD == PLEXA_VERSION_BUILD);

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

TVersion::TVersion(const std::string& databaseVersion, const std::string& fileVersion)
    : databaseVersion_(strAndcode::trimmed(databaseVersion)), fileVersion_(strAndcode::trimmed(fileVersion)) {}

bool TVersion::Agree() const {
    int64_t number = 0;
    if (data::TryStrToInt64(databaseVersion_, number) && number != -1) return databaseVersion_ == fileVersion_;
    return cp1251::equalIgnoringAsciiCase(withoutLastPart(databaseVersion_), withoutLastPart(fileVersion_));
}

}  // namespace plexa::api
