// Folders and files on Windows. The user's private folder is protected by an
// access list that grants the user alone, inherited by everything inside,
// where Linux uses mode 0700; reparse points (symbolic links, junctions) are
// never followed: they are refused as the private folder and removed as
// links when a folder is emptied.
#include "platform/Folders.h"

#include <windows.h>
#include <aclapi.h>

#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/windows/SystemMessage.h"

namespace fs = std::filesystem;

namespace plexa::platform {
namespace {

// The separator after a drive colon is kept, because "C:" alone means the current folder of that
// drive and not its root. "C:/Data//" becomes "C:/Data", while "C:/" stays.
std::string withoutTrailingSeparator(const std::string& path) {
    std::string out = path;
    while (out.size() > 1 && (out.back() == '/' || out.back() == '\\') && out[out.size() - 2] != ':') out.pop_back();
    return out;
}

// The security identifier of the process's user, copied out of its token.
std::vector<unsigned char> currentUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        throw Exception("Cannot read the user of the process: " + windowsMessage(GetLastError()));
    std::vector<unsigned char> buffer(256);
    DWORD needed = 0;
    BOOL ok = GetTokenInformation(token, TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()), &needed);
    // When 256 bytes are too few, the first call has put the required size in needed, and the
    // second call uses it.
    if (!ok && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        buffer.resize(needed);
        ok = GetTokenInformation(token, TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()), &needed);
    }
    // Read before CloseHandle, which could replace the error.
    const DWORD error = GetLastError();
    CloseHandle(token);
    if (!ok) throw Exception("Cannot read the user of the process: " + windowsMessage(error));
    // The identifier lies inside buffer and would vanish with it, so its bytes are copied into a
    // vector of their own.
    PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const DWORD length = GetLengthSid(sid);
    const auto* bytes = static_cast<const unsigned char*>(sid);
    return std::vector<unsigned char>(bytes, bytes + length);
}

bool isReparsePoint(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// An access list with one entry: everything for the user, inherited by the
// files and folders inside.
std::unique_ptr<ACL, decltype(&LocalFree)> userOnlyAcl(PSID user) {
    EXPLICIT_ACCESS_A access{};
    access.grfAccessPermissions = GENERIC_ALL;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_USER;
    // With TRUSTEE_IS_SID this field carries the identifier's address and not a name, in spite of
    // its type.
    access.Trustee.ptstrName = static_cast<LPSTR>(user);
    PACL acl = nullptr;
    const DWORD error = SetEntriesInAclA(1, &access, nullptr, &acl);
    if (error != ERROR_SUCCESS) throw Exception("Cannot make an access list: " + windowsMessage(error));
    // The system allocates the list with LocalAlloc, so it must be released with LocalFree.
    return {acl, &LocalFree};
}

// Removes one entry without following it: a reparse point goes as a link.
bool removeEntry(const fs::path& entry);

bool removeContents(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> entries;
    // All entries are collected before the first is deleted, so that deleting does not disturb the
    // running listing. If the listing fails, nothing is deleted and the result is false.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    if (ec) return false;
    bool all = true;
    // removeEntry stands on the left of && so that it still runs after an earlier failure: as much
    // as possible is removed, and the result is true only if every entry went.
    for (const fs::path& entry : entries) all = removeEntry(entry) && all;
    return all;
}

bool removeEntry(const fs::path& entry) {
    const std::string name = entry.string();
    const DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    // Windows refuses to delete a read-only file, so the attribute is cleared first.
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(name.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        // The contents of a reparse point belong to its target, so they are not entered;
        // RemoveDirectoryA then removes just the link. For a real folder, removeContents calls
        // back into this function and walks the tree depth first.
        const bool inner = isReparsePoint(attributes) || removeContents(entry);
        return RemoveDirectoryA(name.c_str()) && inner;
    }
    return DeleteFileA(name.c_str()) != 0;
}

}  // namespace

unsigned currentUserId() {
    // The relative identifier, the last part of the user's security identifier.
    std::vector<unsigned char> sid = currentUserSid();
    PSID user = sid.data();
    const UCHAR parts = *GetSidSubAuthorityCount(user);
    // For S-1-5-21-a-b-c-1001 there are five parts, and index 4 gives 1001.
    return parts == 0 ? 0u : static_cast<unsigned>(*GetSidSubAuthority(user, parts - 1));
}

std::string systemTempFolder() {
    char folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(sizeof folder, folder);
    // On success the length leaves out the terminator; a larger value is the size that would have
    // been needed, and the buffer then holds no usable path.
    if (length == 0 || length > MAX_PATH) return "C:/Windows/Temp/";
    return includeTrailingSeparator(std::string(folder, length));
}

std::string includeTrailingSeparator(const std::string& path) {
    // The empty path stays empty, since adding a separator would turn it into the root.
    if (path.empty() || path.back() == '/' || path.back() == '\\') return path;
    return path + '/';
}

bool removeEmptyFolder(const std::string& path) noexcept {
    try {
        const std::string folder = withoutTrailingSeparator(path);
        if (folderExists(folder) && !isReparsePoint(GetFileAttributesA(folder.c_str())))
            RemoveDirectoryA(folder.c_str());
        // The result tells the final state and not whether this call removed something: a folder
        // that was missing from the start gives true, one that still has contents gives false.
        return !folderExists(folder);
    } catch (...) {
        return false;
    }
}

// Creates the folder with the user-only list or takes an existing one, then verifies it and sets
// the list through an open handle. Missing parents are created first, without this protection. It
// throws when the path is a link, is not a folder or belongs to someone else.
void forcePrivateFolder(const std::string& path) {
    const std::string folder = withoutTrailingSeparator(path);
    const fs::path parent = fs::path(folder).parent_path();
    if (!parent.empty()) forceFolders(parent.string());
    std::vector<unsigned char> sid = currentUserSid();
    PSID user = sid.data();
    const auto acl = userOnlyAcl(user);

    SECURITY_DESCRIPTOR descriptor{};
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    // The descriptor only points to the list, so acl must live until the folder has been created.
    SetSecurityDescriptorDacl(&descriptor, TRUE, acl.get(), FALSE);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
    // A new folder is private from its first moment. An existing one does not receive these
    // attributes, which is why the list is set again below.
    if (!CreateDirectoryA(folder.c_str(), &attributes) && GetLastError() != ERROR_ALREADY_EXISTS)
        throw Exception("Cannot create folder " + folder + ": " + windowsMessage(GetLastError()));

    const DWORD kind = GetFileAttributesA(folder.c_str());
    if (kind == INVALID_FILE_ATTRIBUTES)
        throw Exception("Cannot read folder " + folder + ": " + windowsMessage(GetLastError()));
    if (isReparsePoint(kind)) throw Exception(folder + " is a symbolic link; the folder must be a real folder.");
    if (!(kind & FILE_ATTRIBUTE_DIRECTORY)) throw Exception(folder + " exists and is not a folder.");

    // The folder itself, never what a link put there meanwhile would lead to.
    HANDLE handle = CreateFileA(folder.c_str(), READ_CONTROL | WRITE_DAC,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw Exception("Cannot open folder " + folder + ": " + windowsMessage(GetLastError()));
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR ownerDescriptor = nullptr;
    DWORD error = GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                  nullptr, &ownerDescriptor);
    // owner points into ownerDescriptor, so the comparison must come before that is freed.
    const bool ours = error == ERROR_SUCCESS && owner && EqualSid(owner, user);
    if (ownerDescriptor) LocalFree(ownerDescriptor);
    // The list is changed only on a folder the user owns. The protected flag keeps entries of the
    // parent folder from being inherited into it.
    if (error == ERROR_SUCCESS && ours)
        error = SetSecurityInfo(handle, SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                acl.get(), nullptr);
    // The handle is closed before either throw. If the owner could not be read, ours is false too,
    // but the system error is reported first.
    CloseHandle(handle);
    if (error != ERROR_SUCCESS) throw Exception("Cannot make folder " + folder + " private: " + windowsMessage(error));
    if (!ours) throw Exception(folder + " belongs to another user; the folder must belong to the user of the process.");
}

// Removes the folder with everything in it; a link at the path is removed without touching its
// target. A missing path gives false.
bool removeFolderTree(const std::string& path) noexcept {
    try {
        if (path.empty()) return false;
        return removeEntry(fs::path(withoutTrailingSeparator(path)));
    } catch (...) {
        return false;
    }
}

void emptyFolder(const std::string& path) noexcept {
    try {
        if (path.empty()) return;
        const std::string folder = withoutTrailingSeparator(path);
        const DWORD kind = GetFileAttributesA(folder.c_str());
        // A missing path, a plain file or a link is left alone without a report; the folder itself
        // stays after its contents are gone.
        if (kind == INVALID_FILE_ATTRIBUTES || !(kind & FILE_ATTRIBUTE_DIRECTORY) || isReparsePoint(kind)) return;
        removeContents(fs::path(folder));
    } catch (...) {
    }
}

// Unlike removeEntry, this leaves the read-only attribute in place, so such a file gives false.
bool deleteFile(const std::string& path) noexcept {
    try {
        if (!fileExists(path)) return false;
        return DeleteFileA(path.c_str()) != 0;
    } catch (...) {
        return false;
    }
}

}  // namespace plexa::platform
