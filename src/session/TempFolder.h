#pragma once
// The library's folder for the files of rendered documents.
#include <string>

namespace plexa::session {

struct TempFolder {
    // "<system temporary folder>/_<name>/", made afresh: an empty folder of
    // that name is removed first, then the folder is created with its
    // parents and kept as the session's temporary folder.
    static std::string Prepare(const std::string& name);
    static std::string PathFor(const std::string& name);
};

}  // namespace plexa::session
