// The session folder on Windows. The user's private folder and the session
// folder are held open as handles that do not share deletion, so that neither
// can be renamed, removed or replaced while the session lives; files are
// created in it exclusively and never through a reparse point. The handles
// stand in the class's descriptor fields (a handle of the 32-bit DLL fits an
// int; -1 is INVALID_HANDLE_VALUE).
#include "platform/SessionFolder.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <random>
#include <string>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/Folders.h"
#include "platform/windows/SystemMessage.h"

namespace plexa::platform {
namespace {

// Stops the build where a handle is wider than an int, since fieldOf would cut off its upper half
// there.
static_assert(sizeof(HANDLE) == sizeof(int), "the session folder keeps its handles in int fields");

constexpr int kNameAttempts = 100;
constexpr int kRandomLetters = 6;

HANDLE handleOf(int field) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(field)); }
int fieldOf(HANDLE handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)); }

// Stops at one character, so "/" stays "/" while "a//" becomes "a".
std::string withoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

// A real folder (not a reparse point) held open without sharing deletion.
int holdFolder(const std::string& path) {
    // For a link these are the attributes of the link itself, not of its target, so the reparse
    // test below can see it.
    const DWORD kind = GetFileAttributesA(path.c_str());
    if (kind == INVALID_FILE_ATTRIBUTES)
        throw Exception("Cannot open folder " + path + ": " + windowsMessage(GetLastError()));
    if (kind & FILE_ATTRIBUTE_REPARSE_POINT)
        throw Exception(path + " is a symbolic link; the folder must be a real folder.");
    if (!(kind & FILE_ATTRIBUTE_DIRECTORY)) throw Exception(path + " is not a folder.");
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileA open a folder at all, and
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of following it.
    HANDLE handle = CreateFileA(path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw Exception("Cannot open folder " + path + ": " + windowsMessage(GetLastError()));
    return fieldOf(handle);
}

// Setting the field to -1 makes a second call do nothing, so remove() can close folder_ early and
// still finish with close().
void closeIfOpen(int& field) noexcept {
    if (field != -1) CloseHandle(handleOf(field));
    field = -1;
}

// The process a session folder's name belongs to ("<pid>-<letters>"); 0 for
// a name of another form, which is never touched.
DWORD ownerProcess(const std::string& name) {
    // For "1234-AbC9xZ" the dash is at 4 and the length is 4 + 1 + 6 = 11, so the digits are read
    // and 1234 is returned. After the dash only the number of characters counts, not which they
    // are.
    const auto dash = name.find('-');
    if (dash == 0 || dash == std::string::npos || name.size() != dash + 1 + kRandomLetters) return 0;
    unsigned long pid = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        // The bound is tested before a digit is appended, so pid cannot pass 999999999 and cannot
        // overflow; a larger number gives 0.
        if (name[i] < '0' || name[i] > '9' || pid > 99999999) return 0;
        pid = pid * 10 + static_cast<unsigned long>(name[i] - '0');
    }
    return pid;
}

bool processIsGone(DWORD pid) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    // Any other failure, such as denied access, leaves open that the process is alive, so it
    // counts as running and its folder stays.
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    // A process that has ended can still be opened while somebody holds a handle to it, so opening
    // it proves nothing. The zero timeout asks for its state without waiting.
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

void removeFoldersOfEndedSessions(const std::string& parent) {
    WIN32_FIND_DATAA entry{};
    HANDLE listing = FindFirstFileA((parent + "/*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = entry.cFileName;
        const DWORD pid = ownerProcess(name);
        // The entries "." and ".." have no dash and drop out here as 0. This process's own number
        // is skipped because its sessions may still be in use. In a do-while, continue goes on to
        // FindNextFileA, so the listing still advances.
        if (pid == 0 || pid == GetCurrentProcessId() || !processIsGone(pid)) continue;
        // A plain file or a link with a fitting name is left alone, so the removal starts only
        // from a real folder.
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        removeFolderTree(parent + "/" + name);
    } while (FindNextFileA(listing, &entry));
    FindClose(listing);
}

std::string newSessionName() {
    static std::mt19937 generator(std::random_device{}());
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // sizeof letters is 63 with the closing zero, so the highest index picked is 63 - 2 = 61, the
    // "9".
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof letters) - 2);
    std::string name = std::to_string(GetCurrentProcessId()) + "-";
    for (int i = 0; i < kRandomLetters; ++i) name += letters[pick(generator)];
    return name;
}

}  // namespace

TSessionFolder::~TSessionFolder() { close(); }

// The source is left with -1 and empty strings, so its destructor closes nothing and each handle
// keeps a single owner.
TSessionFolder::TSessionFolder(TSessionFolder&& other) noexcept
    : parent_(std::exchange(other.parent_, -1)),
      folder_(std::exchange(other.folder_, -1)),
      name_(std::exchange(other.name_, std::string())),
      path_(std::exchange(other.path_, std::string())) {}

TSessionFolder& TSessionFolder::operator=(TSessionFolder&& other) noexcept {
    // Without this test a self-assignment would close both handles and end up with an empty
    // session.
    if (this != &other) {
        close();
        parent_ = std::exchange(other.parent_, -1);
        folder_ = std::exchange(other.folder_, -1);
        name_ = std::exchange(other.name_, std::string());
        path_ = std::exchange(other.path_, std::string());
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
    // The user's folder: a real folder of the user whose access list grants
    // the user alone.
    forcePrivateFolder(parentPath);
    TSessionFolder session;
    // Held before anything below it is listed, removed or created, so that parentPath keeps naming
    // the same folder. If a later step throws, the destructor of session closes the handle.
    session.parent_ = holdFolder(parentPath);
    removeFoldersOfEndedSessions(parentPath);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = newSessionName();
        const std::string path = parentPath + "/" + name;
        // Inherits the user-only access list of the user's folder.
        if (!CreateDirectoryA(path.c_str(), nullptr)) {
            // Only a name already taken leads to another try; other errors end the creation at
            // once.
            if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
            throw Exception("Cannot create folder " + path + ": " + windowsMessage(GetLastError()));
        }
        session.folder_ = holdFolder(path);
        session.name_ = name;
        // The closing slash is relied on: createFile and deleteFile append the bare name to it,
        // and removeEndedSessions counts it when it cuts the parent out.
        session.path_ = path + "/";
        return session;
    }
    throw Exception("No free name for a session folder in " + parentPath + ".");
}

int TSessionFolder::createFile(const std::string& name) const {
    // A separator would lead into another folder and a colon can name a drive or an alternate
    // stream, so such names fail in the same way as a closed session.
    if (folder_ == -1 || name.find_first_of("/\\:") != std::string::npos) {
        errno = EBADF;
        return -1;
    }
    HANDLE file = CreateFileA((path_ + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        errno = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? EEXIST : EACCES;
        return -1;
    }
    // On success the descriptor owns the handle, and closing the descriptor closes both. On
    // failure the handle still belongs to this method.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) CloseHandle(file);
    return fd;
}

// False stands alike for a closed session, a refused name and a failed deletion. A file still open
// from createFile cannot be deleted, because it was opened without any sharing.
bool TSessionFolder::deleteFile(const std::string& name) const noexcept {
    return folder_ != -1 && name.find_first_of("/\\:") == std::string::npos &&
           DeleteFileA((path_ + name).c_str()) != 0;
}

void TSessionFolder::empty() const noexcept {
    if (folder_ != -1) emptyFolder(path_);
}

// With the path "C:/u/12-AbCdEf/" the cut keeps 15 - 9 - 1 = 5 characters, "C:/u/", which is
// trimmed to "C:/u". Exceptions stop here because one leaving a noexcept method would end the
// process.
void TSessionFolder::removeEndedSessions() const noexcept {
    try {
        // The path is "<parent>/<name>/".
        if (parent_ != -1)
            removeFoldersOfEndedSessions(withoutTrailingSeparator(path_.substr(0, path_.size() - name_.size() - 1)));
    } catch (...) {
    }
}

void TSessionFolder::remove() noexcept {
    if (folder_ == -1) return;
    // Copied now, because close() clears path_.
    const std::string folder = withoutTrailingSeparator(path_);
    emptyFolder(path_);
    // Our own handle would block the deletion, so it is closed just before RemoveDirectoryA, while
    // the parent stays held until close(). A folder that cannot be removed stays behind for a
    // cleanup after this process has ended.
    closeIfOpen(folder_);
    RemoveDirectoryA(folder.c_str());
    close();
}

}  // namespace plexa::platform
