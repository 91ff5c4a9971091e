/*
 * Builds the administrator's login from the environment, lets a password file override the
 * password, and tells a server database from an embedded one by the form of its name.
 */
#include "AdminLogin.h"

#include <cstdlib>
#include <regex>

#include "DeskSession.h"

namespace desk {

bool TakeAdminLogin(std::vector<std::string>& args, AdminLogin& login, std::string& error) {
    const char* user = std::getenv("ISC_USER");
    const char* password = std::getenv("ISC_PASSWORD");
    login.user = user && *user ? user : "SYSDBA";
    login.password = password ? password : "";
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--admin-password-file") {
            rest.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size()) {
            error = "the option --admin-password-file needs a value";
            return false;
        }
        if (!ReadPasswordFile(args[++i], login.password, error)) return false;
    }
    // Replaced only after a full pass: on an error return args still holds every word, though
    // login may already be changed.
    args = rest;
    return true;
}

bool IsServerDatabase(const std::string& target) {
    static const std::regex server("^[A-Za-z0-9._-]+(/[0-9]+)?:.+");
    return std::regex_match(target, server);
}

}  // namespace desk
