#include "support/ServerDatabase.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/TestDatabase.h"

namespace plexa::test {
namespace {

std::string environment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

bool isPlainName(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

}  // namespace

std::optional<TServerLogin> ServerFromEnvironment() {
    const std::string host = environment("PLEXA_FB_SERVER", "");
    if (host.empty()) return std::nullopt;
    TServerLogin login;
    login.host = host;
    login.port = std::atoi(environment("PLEXA_FB_PORT", "3050").c_str());
    login.user = environment("PLEXA_FB_USER", "SYSDBA");
    login.password = environment("PLEXA_FB_PASSWORD", "");
    return login;
}

std::string CreateServerSchemaDatabase(const TServerLogin& server, const std::string& name, bool withSample) {
    if (!isPlainName(server.user) || !isPlainName(name))
        throw std::runtime_error("a server test database needs plain names");
    std::string path = TestFolder() + "/" + name + ".fdb";
    // Created with the embedded engine under the test login's name, so that
    // the login owns every object when the server opens the file.
    MakeSchemaDatabase(path, withSample, server.user);
    // The server runs as its own user and must read and write the file.
    const passwd* account = getpwnam("firebird");
    if (!account || ::chown(path.c_str(), account->pw_uid, account->pw_gid) != 0) {
        using std::filesystem::perms;
        std::filesystem::permissions(path, perms::owner_read | perms::owner_write | perms::group_read |
                                               perms::group_write | perms::others_read | perms::others_write);
    }
    return path;
}

}  // namespace plexa::test
