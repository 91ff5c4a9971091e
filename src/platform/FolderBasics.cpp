// The folder services that need nothing of a particular system.
#include <filesystem>
#include <system_error>

#include "platform/Environment.h"
#include "platform/Exceptions.h"
#include "platform/Folders.h"

namespace fs = std::filesystem;

namespace plexa::platform {
namespace {

// The text without blanks and control characters (codes 1 to 32) at its ends.
std::string withoutBlanksAround(std::string text) {
    // Bytes from 0x80 up are kept whether char is signed (they are below 1) or not (they are above
    // 32). A zero byte is kept too.
    const auto blank = [](char c) { return c >= 1 && c <= 32; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && blank(text[first])) ++first;
    return text.substr(first);
}

}  // namespace

// A variable made of blanks alone counts as missing, because it is trimmed before the test; the
// next source is then tried.
std::string userFolder() {
    std::string folder = withoutBlanksAround(environmentVariable("USERPROFILE"));
    if (folder.empty()) folder = withoutBlanksAround(environmentVariable("HOME"));
    if (folder.empty()) folder = systemTempFolder();
    return includeTrailingSeparator(folder);
}

bool folderExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    if (path.empty()) return false;
    const auto status = fs::status(path, ec);
    // Whatever exists and is not a folder counts as a file, devices and sockets included. The
    // status follows symbolic links, so a link to nothing gives false.
    return !ec && fs::exists(status) && !fs::is_directory(status);
}

void forceFolders(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // An error is ignored when the folder is there after all, for instance because another process
    // made it at the same moment.
    if (ec && !folderExists(path)) throw Exception(ec.message());
    if (!folderExists(path)) throw Exception("Cannot create folder " + path);
}

bool tryForceFolders(const std::string& path) noexcept {
    try {
        std::error_code ec;
        fs::create_directories(path, ec);
        // The error code is left unread: what counts is whether the folder exists afterwards.
        return folderExists(path);
    } catch (...) {
        return false;
    }
}

}  // namespace plexa::platform
