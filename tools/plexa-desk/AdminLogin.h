#pragma once
// The database administrator's login for the commands that set up a
// database or its desk logins, taken as Firebird's own tools take it:
// $ISC_USER (default SYSDBA) and $ISC_PASSWORD, or the first line of a
// password file, never the command line.
#include <string>
#include <vector>

namespace desk {

struct AdminLogin {
    std::string user;
    std::string password;  // empty: none given (an embedded file needs none)
};

// Takes "--admin-password-file FILE" out of the arguments and reads the
// login; false with a message when the option has no value or the file
// cannot be read.
bool TakeAdminLogin(std::vector<std::string>& args, AdminLogin& login, std::string& error);

// HOST[/PORT]:PATH names a database on a server; a plain path (or :PATH)
// an embedded file.
bool IsServerDatabase(const std::string& target);

}  // namespace desk
