// The folder services that need nothing of a particular system.
#include <filesystem>
#include <system_error>

#include "platform/Exceptions.h"
#include "platform/Folders.h"

namespace fs = std::filesystem;

namespace plexa::platform {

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

}  // namespace plexa::platform
