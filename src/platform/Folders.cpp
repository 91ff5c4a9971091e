#include "platform/Folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/Exceptions.h"

namespace fs = std::filesystem;

namespace plexa::platform {

std::string systemTempFolder() {
    const char* dir = std::getenv("TMPDIR");
    return includeTrailingSeparator(dir && *dir ? std::string(dir) : std::string("/tmp"));
}

std::string includeTrailingSeparator(const std::string& path) {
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
        std::error_code ec;
        if (folderExists(path)) fs::remove(path, ec);
        return !folderExists(path);
    } catch (...) {
        return false;
    }
}

bool removeFolderTree(const std::string& path) noexcept {
    try {
        std::error_code ec;
        if (path.empty()) return false;
        fs::remove_all(path, ec);
        return !ec && !fs::exists(fs::symlink_status(path, ec));
    } catch (...) {
        return false;
    }
}

void emptyFolder(const std::string& path) noexcept {
    try {
        if (!folderExists(path)) return;
        // Collect first: deleting while the folder is being read may skip entries.
        std::vector<fs::path> entries;
        std::error_code ec;
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(it->path());
        for (const fs::path& entry : entries) {
            std::error_code removeError;
            // Deleting needs write permission on the folder only, so read-only
            // files go as well; an entry that still cannot be deleted is skipped.
            fs::remove_all(entry, removeError);
        }
    } catch (...) {
    }
}

bool deleteFile(const std::string& path) noexcept {
    try {
        std::error_code ec;
        if (!fileExists(path)) return false;
        return fs::remove(path, ec) && !ec;
    } catch (...) {
        return false;
    }
}

}  // namespace plexa::platform
