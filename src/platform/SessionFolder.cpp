/*
 * Gives a session its own folder below a private parent and ties all work in it to open directory
 * descriptors. Create opens and checks the parent, clears out folders left by ended processes,
 * then makes, opens and checks a new one under a random name. The object owns both descriptors:
 * the parent is needed to remove the session folder by name, the folder itself to make and delete
 * files. Closing or destroying the object leaves the folder on disk; remove deletes it, and
 * otherwise a later sweep can do so once the process has ended.
 */
#include "platform/SessionFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/Folders.h"

namespace plexa::platform {
namespace {

constexpr int kNameAttempts = 100;
constexpr int kRandomLetters = 6;

// With a slash at the end, the system would follow a link at the last component despite
// O_NOFOLLOW, so the slashes go before the folder is opened. The root "/" stays as it is.
std::string withoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// O_NOFOLLOW guards only the last component of the name, and O_DIRECTORY makes the open fail for
// anything but a folder.
int openFolderNoFollow(int at, const char* name) {
    return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

void closeIfOpen(int& fd) noexcept {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The descriptor must name a real folder of this user that nobody else may
// enter: it is checked on the open folder itself, so nothing that happens to
// the path meanwhile matters.
void checkPrivate(int fd, const std::string& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw Exception("Cannot read folder " + path + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) throw Exception(path + " is not a folder.");
    if (st.st_uid != ::geteuid())
        throw Exception(path + " belongs to another user (" + std::to_string(st.st_uid) +
                        "); the folder must belong to the user " + std::to_string(::geteuid()) + ".");
    // The mask covers all group and other bits: 0750 & 077 leaves 050 and is refused, 0700 leaves
    // 0.
    if ((st.st_mode & 077) != 0) throw Exception(path + " may be entered by other users; it must have mode 0700.");
}

// The process a session folder's name belongs to ("<pid>-<letters>"); 0 for
// a name of another form, which is never touched.
pid_t ownerProcess(const std::string& name) {
    const auto dash = name.find('-');
    // For "4321-AbC9xZ" the dash is at 4 and the size is 4 + 1 + 6 = 11, so the form fits and the
    // result is 4321.
    if (dash == 0 || dash == std::string::npos || name.size() != dash + 1 + kRandomLetters) return 0;
    long pid = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        // The limit is tested before the next digit is added, so the number stays at or below
        // 999999999 and fits a 32-bit pid_t.
        if (name[i] < '0' || name[i] > '9' || pid > 99999999) return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return static_cast<pid_t>(pid);
}

// Signal 0 delivers nothing and only tests for the process. A failure with EPERM means it exists
// under another user, so only ESRCH counts as gone.
bool processIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Removes the session folders of processes that no longer run: a desk that
// died left its documents there.
void removeFoldersOfEndedSessions(int parent) {
    for (const std::string& name : folderEntryNamesAt(parent)) {
        const pid_t pid = ownerProcess(name);
        // Folders of this very process are skipped because other sessions in it may still use
        // them. Zero must not reach kill, where it would address the whole process group.
        if (pid <= 0 || pid == ::getpid() || !processIsGone(pid)) continue;
        struct stat st {};
        if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        const int folder = openFolderNoFollow(parent, name.c_str());
        if (folder < 0) continue;
        // The contents go first, through the descriptor, since AT_REMOVEDIR removes only an empty
        // folder. A folder that cannot be emptied simply stays.
        removeFolderContentsAt(folder);
        ::close(folder);
        ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    }
}

std::string newSessionName() {
    static std::mt19937 generator(std::random_device{}());
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The size of letters counts the terminator: 63 - 2 = 61 is the index of the last of the 62
    // characters, and the distribution includes both ends.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof letters) - 2);
    std::string name = std::to_string(::getpid()) + "-";
    for (int i = 0; i < kRandomLetters; ++i) name += letters[pick(generator)];
    return name;
}

}  // namespace

TSessionFolder::~TSessionFolder() { close(); }

// The source is left with -1 in both descriptors, so its destructor cannot close what this object
// now owns.
TSessionFolder::TSessionFolder(TSessionFolder&& other) noexcept
    : parent_(std::exchange(other.parent_, -1)),
      folder_(std::exchange(other.folder_, -1)),
      name_(std::move(other.name_)),
      path_(std::move(other.path_)) {
    other.name_.clear();
    other.path_.clear();
}

TSessionFolder& TSessionFolder::operator=(TSessionFolder&& other) noexcept {
    if (this != &other) {
        close();
        parent_ = std::exchange(other.parent_, -1);
        folder_ = std::exchange(other.folder_, -1);
        name_ = std::move(other.name_);
        path_ = std::move(other.path_);
        other.name_.clear();
        other.path_.clear();
    }
    return *this;
}

void TSessionFolder::close() noexcept {
    closeIfOpen(folder_);
    closeIfOpen(parent_);
    name_.clear();
    path_.clear();
}

TSessionFolder TSessionFolder::Create(const std::string& parent) {
    const std::string parentPath = withoutTrailingSeparator(parent);
    TSessionFolder session;
    session.parent_ = openFolderNoFollow(AT_FDCWD, parentPath.c_str());
    if (session.parent_ < 0)
        throw Exception("Cannot open folder " + parentPath + ": " + std::strerror(errno));
    // The check comes before the sweep, so nothing is deleted in a folder that fails it.
    checkPrivate(session.parent_, parentPath);
    removeFoldersOfEndedSessions(session.parent_);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = newSessionName();
        if (::mkdirat(session.parent_, name.c_str(), S_IRWXU) != 0) {
            // Only a name that is already taken is worth another try; any other error would just
            // repeat.
            if (errno == EEXIST) continue;
            throw Exception("Cannot create folder " + parentPath + "/" + name + ": " + std::strerror(errno));
        }
        session.folder_ = openFolderNoFollow(session.parent_, name.c_str());
        if (session.folder_ < 0)
            throw Exception("Cannot open folder " + parentPath + "/" + name + ": " + std::strerror(errno));
        session.name_ = name;
        session.path_ = parentPath + "/" + name + "/";
        checkPrivate(session.folder_, session.path_);
        return session;
    }
    throw Exception("No free name for a session folder in " + parentPath + ".");
}

int TSessionFolder::createFile(const std::string& name) const {
    if (folder_ < 0) {
        // errno is set by hand because no system call runs here, and callers read it after -1.
        errno = EBADF;
        return -1;
    }
    return ::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
}

bool TSessionFolder::deleteFile(const std::string& name) const noexcept {
    return folder_ >= 0 && ::unlinkat(folder_, name.c_str(), 0) == 0;
}

void TSessionFolder::empty() const noexcept {
    if (folder_ >= 0) removeFolderContentsAt(folder_);
}

void TSessionFolder::removeEndedSessions() const noexcept {
    // The sweep builds strings and lists and so may throw; an exception leaving a noexcept
    // function would end the process.
    try {
        if (parent_ >= 0) removeFoldersOfEndedSessions(parent_);
    } catch (...) {
    }
}

void TSessionFolder::remove() noexcept {
    if (folder_ >= 0) {
        // The order matters: the folder must be empty before it can be removed, and both parent_
        // and name_ are needed until then, so close comes last. On an object that is not open,
        // only close runs.
        removeFolderContentsAt(folder_);
        ::unlinkat(parent_, name_.c_str(), AT_REMOVEDIR);
    }
    close();
}

}  // namespace plexa::platform
