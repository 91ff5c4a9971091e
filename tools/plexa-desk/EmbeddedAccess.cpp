#include "EmbeddedAccess.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace desk {
namespace {

std::string groupOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return "?";
    const group* entry = getgrgid(info.st_gid);
    return entry ? entry->gr_name : std::to_string(info.st_gid);
}

std::string userName() {
    const passwd* entry = getpwuid(geteuid());
    return entry ? entry->pw_name : std::to_string(geteuid());
}

std::string refusal(const std::string& what, const std::string& folder) {
    const std::string group = groupOf(folder);
    return "user " + userName() + " may not use " + what + ": the folder " + folder + " is for the group " + group +
           "; the administrator adds the cashier to it (adduser " + userName() + " " + group +
           ") and the cashier logs in again";
}

// The first folder on the way to path that this user may not enter, or the
// folder of the file when the file itself may not be read and written.
std::string deniedFolder(const std::filesystem::path& file) {
    std::filesystem::path walked;
    for (const std::filesystem::path& part : file.parent_path()) {
        walked /= part;
        if (access(walked.c_str(), X_OK) != 0 && errno == EACCES) return walked.string();
    }
    if (access(file.c_str(), R_OK | W_OK) != 0 && errno == EACCES) return file.parent_path().string();
    return {};
}

}  // namespace

std::string EmbeddedAccessProblem(const std::string& connection) {
    if (connection.empty() || connection[0] != ':') return {};
    const std::filesystem::path file = std::filesystem::absolute(connection.substr(1));
    if (const std::string folder = deniedFolder(file); !folder.empty())
        return refusal("the database " + file.string(), folder);
    // The engine keeps its locks in this folder; whoever may not enter it
    // cannot open any embedded file.
    const char* configured = std::getenv("FIREBIRD_LOCK");
    const std::string locks = configured && *configured ? configured : "/tmp/firebird";
    if (access(locks.c_str(), F_OK) == 0 && access(locks.c_str(), R_OK | W_OK | X_OK) != 0 && errno == EACCES)
        return refusal("the embedded engine, whose lock folder", locks);
    return {};
}

}  // namespace desk
