#include "api/uVersion.h"

#include "data/SimpleParam.h"
#include "data/Variant.h"

#ifndef PLEXA_FILE_VERSION
#error "the build gives the library its file version"
#endif

namespace plexa::api {
namespace {

// Blanks and control characters at both ends go.
std::string trimmed(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.substr(begin, end - begin);
}

std::string withoutLastPart(const std::string& version) {
    const auto dot = version.rfind('.');
    // The removed tail is a build number: at most 50 characters of it go.
    if (dot == std::string::npos || version.size() - dot > 51) return version;
    return version.substr(0, dot);
}

}  // namespace

std::string LibraryFileVersion() { return PLEXA_FILE_VERSION; }

TVersion::TVersion(std::string databaseVersion, std::string fileVersion)
    : databaseVersion_(trimmed(databaseVersion)), fileVersion_(trimmed(fileVersion)) {}

bool TVersion::Agree() const {
    int64_t number = 0;
    if (data::TryStrToInt64(databaseVersion_, number) && number != -1) return databaseVersion_ == fileVersion_;
    return data::SameText(withoutLastPart(databaseVersion_), withoutLastPart(fileVersion_));
}

}  // namespace plexa::api
