#pragma once
// The library's folder for the files of rendered documents.
#include <string>

namespace plexa::session {

struct TempFolder {
    // "<system temporary folder>/_<name>-<user id>/", made afresh: an empty
    // folder of that name is removed first, then the folder is created with
    // its parents, for the user alone (mode 0700), and kept as the session's
    // temporary folder. A symbolic link or another user's entry at that
    // path is refused: the system's temporary folder is shared by all users
    // and the files of the documents are the user's.
    static std::string Prepare(const std::string& name);
    static std::string PathFor(const std::string& name);
};

}  // namespace plexa::session
