/*
 * Creates, checks, empties and deletes files and folders through std::filesystem and POSIX calls.
 * Simple checks work on paths; recursive deletion works on open descriptors, so it stays in the
 * folder it opened even if a path is changed meanwhile. The forcing functions throw Exception with
 * a reason, while the noexcept ones swallow exceptions and, where they return a result, report
 * false. Trailing slashes are removed before the calls that must see a link itself, since "link/"
 * would lead to its target.
 */
#include "platform/Folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/Exceptions.h"

namespace fs = std::filesystem;

namespace plexa::platform {
namespace {

// The root survives: "/" stays "/", while "a//" becomes "a".
std::string withoutTrailingSeparator(const std::string& path) {
    std::string out = path;
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

}  // namespace

unsigned currentUserId() { return static_cast<unsigned>(::geteuid()); }

std::string systemTempFolder() {
    const char* dir = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty is treated like a missing one.
    return includeTrailingSeparator(dir && *dir ? std::string(dir) : std::string("/tmp"));
}

std::string includeTrailingSeparator(const std::string& path) {
    // An empty path stays empty; adding a slash would turn it into the root.
    if (path.empty() || path.back() == '/') return path;
    return path + '/';
}

bool folderExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    if (path.empty()) return false;
    const auto status = fs::status(path, ec);
    return !ec && fs::exists(status) && !fs::is_directory(status);
}

void forceFolders(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec && !folderExists(path)) throw Exception(ec.message());
    if (!folderExists(path)) throw Exception("Cannot create folder " + path);
}

bool tryForceFolders(const std::string& path) noexcept {
    try {
        std::error_code ec;
        fs::create_directories(path, ec);
        return folderExists(path);
    } catch (...) {
        return false;
    }
}

bool removeEmptyFolder(const std::string& path) noexcept {
    try {
        // rmdir never follows nor removes a symbolic link.
        if (folderExists(path)) ::rmdir(withoutTrailingSeparator(path).c_str());
        // The answer comes from a new look, not from rmdir: a path with no folder gives true, and
        // a folder that still has entries gives false.
        return !folderExists(path);
    } catch (...) {
        return false;
    }
}

namespace {

// Closes a descriptor on every path.
struct TDescriptor {
    int fd = -1;
    explicit TDescriptor(int value) : fd(value) {}
    ~TDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    // A copy would close the same descriptor twice, and the second close could hit a file opened
    // in between under that number.
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
};

// Opens a folder without following a symbolic link in its last component.
int openFolderNoFollow(int at, const char* name) {
    return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Deletes everything inside the open folder, relative to its descriptor, so
// that nothing renamed or replaced meanwhile can lead elsewhere. A subfolder
// is opened without following links and emptied the same way; every other
// entry, a symbolic link included, is unlinked itself. What cannot be
// deleted is skipped; false when anything stayed.
bool removeContents(int folder) {
    bool all = true;
    // The names are collected in full before the first deletion, so removing entries does not
    // disturb the listing.
    for (const std::string& name : folderEntryNamesAt(folder)) {
        struct stat st {};
        // The entry itself is examined, so a link to a folder is not taken for a folder and goes
        // to the plain unlink below.
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            all = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            TDescriptor sub(openFolderNoFollow(folder, name.c_str()));
            if (sub.fd < 0) {
                all = false;
                continue;
            }
            // A subfolder of ours that forbids writing is given normal rights first.
            if (st.st_uid == ::geteuid()) ::fchmod(sub.fd, S_IRWXU);
            // The call stands left of && on purpose: with "all && ..." one failure would stop the
            // deletion of everything after it. The two unlinkat lines follow the same order.
            all = removeContents(sub.fd) && all;
            all = ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 && all;
        } else {
            all = ::unlinkat(folder, name.c_str(), 0) == 0 && all;
        }
    }
    return all;
}

}  // namespace

std::vector<std::string> folderEntryNamesAt(int folder) {
    std::vector<std::string> names;
    // closedir also closes the descriptor given to fdopendir, so a copy is handed over and the
    // caller's stays open.
    const int listing = ::dup(folder);
    if (listing < 0) return names;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return names;
    }
    // The copy shares the position of the held descriptor: list from the start.
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

bool removeFolderContentsAt(int folder) noexcept {
    try {
        return removeContents(folder);
    } catch (...) {
        // Building the list of names can run out of memory; that too becomes false.
        return false;
    }
}

void forcePrivateFolder(const std::string& path) {
    // With a slash at the end, parent_path of "/a/b/" would be "/a/b", and the folder itself would
    // be made with ordinary rights as its own parent.
    const std::string folder = withoutTrailingSeparator(path);
    const fs::path parent = fs::path(folder).parent_path();
    if (!parent.empty()) forceFolders(parent.string());
    // The folder is created with owner-only rights from the start, so there is no moment when
    // others can enter. One that exists already goes on to the checks below.
    if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST)
        throw Exception("Cannot create folder " + folder + ": " + std::strerror(errno));
    struct stat st {};
    // lstat does not follow a link, which lets a link and a plain file each get a message of their
    // own.
    if (::lstat(folder.c_str(), &st) != 0) throw Exception("Cannot read folder " + folder + ": " + std::strerror(errno));
    if (S_ISLNK(st.st_mode)) throw Exception(folder + " is a symbolic link; the folder must be a real folder.");
    if (!S_ISDIR(st.st_mode)) throw Exception(folder + " exists and is not a folder.");
    TDescriptor fd(openFolderNoFollow(AT_FDCWD, folder.c_str()));
    // Read again through the descriptor: the owner and rights tested below belong to the folder
    // actually opened, even if the path was replaced after lstat.
    if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0)
        throw Exception("Cannot open folder " + folder + ": " + std::strerror(errno));
    if (st.st_uid != ::geteuid())
        throw Exception(folder + " belongs to another user (" + std::to_string(st.st_uid) +
                        "); the folder must belong to the user " + std::to_string(::geteuid()) + ".");
    // The mask takes in the set-id and sticky bits, so 0755 and 02700 are both reset to 0700. The
    // owner test comes first, as a folder of another user must be refused, not changed.
    if ((st.st_mode & 07777) != S_IRWXU && ::fchmod(fd.fd, S_IRWXU) != 0)
        throw Exception("Cannot make folder " + folder + " private: " + std::strerror(errno));
}

bool removeFolderTree(const std::string& path) noexcept {
    try {
        if (path.empty()) return false;
        const std::string folder = withoutTrailingSeparator(path);
        struct stat st {};
        if (::lstat(folder.c_str(), &st) != 0) return false;
        // A file or a symbolic link at the path is removed itself; the link's target is untouched.
        if (!S_ISDIR(st.st_mode)) return ::unlink(folder.c_str()) == 0;
        bool all = false;
        {
            TDescriptor fd(openFolderNoFollow(AT_FDCWD, folder.c_str()));
            if (fd.fd < 0) return false;
            // The descriptor is closed at the end of this block, before the folder itself is
            // removed.
            all = removeContents(fd.fd);
        }
        // rmdir is tried even when something could not be deleted. The result is true only if both
        // the contents and the folder went without a failure.
        return ::rmdir(folder.c_str()) == 0 && all;
    } catch (...) {
        return false;
    }
}

// The folder itself stays, and a link in its place is not followed. Entries that cannot be deleted
// remain without a report.
void emptyFolder(const std::string& path) noexcept {
    try {
        if (path.empty()) return;
        TDescriptor fd(openFolderNoFollow(AT_FDCWD, withoutTrailingSeparator(path).c_str()));
        if (fd.fd >= 0) removeContents(fd.fd);
    } catch (...) {
    }
}

bool deleteFile(const std::string& path) noexcept {
    try {
        std::error_code ec;
        // Folders are refused here, as fs::remove would delete an empty one. For a link to a file
        // the check follows the link, but the removal takes the link and leaves the file.
        if (!fileExists(path)) return false;
        return fs::remove(path, ec) && !ec;
    } catch (...) {
        return false;
    }
}

}  // namespace plexa::platform
