#pragma once
// The folder of one session of the library: a folder of its own inside the
// user's private folder, held open as a directory descriptor. Files are made
// relative to that descriptor, so a later change of any path (the user's
// folder removed, renamed or replaced by a link) cannot redirect them, and
// the session removes only its own folder.
#include <string>

namespace plexa::platform {

class TSessionFolder {
public:
    TSessionFolder() = default;
    ~TSessionFolder();
    TSessionFolder(TSessionFolder&& other) noexcept;
    TSessionFolder& operator=(TSessionFolder&& other) noexcept;
    TSessionFolder(const TSessionFolder&) = delete;
    TSessionFolder& operator=(const TSessionFolder&) = delete;

    // Opens the user's private folder `parent` (a real folder of the user,
    // mode 0700; anything else throws plexa::Exception), removes the session
    // folders in it whose process is gone, and creates a new session folder
    // "<process id>-<six random letters>" in it, mode 0700.
    static TSessionFolder Create(const std::string& parent);

    bool isOpen() const { return folder_ >= 0; }
    // The session folder's full name, ending with "/"; empty when not open.
    const std::string& path() const { return path_; }

    // Creates a new file of the folder exclusively (O_EXCL, a link at the
    // name is never followed), for the user alone (mode 0600). Returns the
    // open descriptor, or -1 with errno set.
    int createFile(const std::string& name) const;
    // Deletes a file of the folder; false when it could not be deleted.
    bool deleteFile(const std::string& name) const noexcept;
    // Deletes everything inside the folder; links are removed, not followed.
    void empty() const noexcept;
    // Removes the folders beside this one whose process is gone.
    void removeEndedSessions() const noexcept;
    // Empties and removes the folder, then closes it. Nothing else of the
    // user's folder is touched.
    void remove() noexcept;

private:
    void close() noexcept;

    int parent_ = -1;
    int folder_ = -1;
    std::string name_;
    std::string path_;
};

}  // namespace plexa::platform
