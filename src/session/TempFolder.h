#pragma once
// The library's folder for the files of rendered documents.
#include <string>

namespace plexa::session {

struct TempFolder {
    // Makes the user's folder "<system temporary folder>/_<name>-<user id>/"
    // with its parents, for the user alone (mode 0700), and a new folder of
    // this session inside it, which becomes the session's temporary folder
    // (the one made before by this process is removed). A symbolic link or
    // another user's entry at the user's path is refused: the system's
    // temporary folder is shared by all users and the files of the
    // documents are the user's. Returns the session folder's name.
    static std::string Prepare(const std::string& name);
    // The user's folder for the name, shared by the user's processes.
    static std::string PathFor(const std::string& name);
    // Removes the session folder with its files; the user's folder and the
    // other sessions' folders in it stay.
    static void Remove();
};

}  // namespace plexa::session
