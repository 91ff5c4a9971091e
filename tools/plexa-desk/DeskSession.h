#pragma once
// How plexa-desk opens a cash-desk session: the connection, the database
// login, the allowed-users file and the operator, from options or from a
// settings file of name=value lines.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Library.h"

namespace desk {

struct SessionOptions {
    std::string connection;  // host[/port]:path, or :path for an embedded file
    std::string dbUser;      // empty: the installation's default login
    std::string dbPassword;
    // A file whose first line is the password: a password on the command
    // line is visible to every local user. Used when no password is given;
    // else $PLEXA_DESK_DB_PASSWORD.
    std::string dbPasswordFile;
    // The SQL role the desk connects with; empty: the installation's
    // ($PLEXA_DB_ROLE, db_role in its settings file, else PLEXA_DESK).
    std::string dbRole;
    std::string usersFile;   // handed to the login library
    int userId = 0;
    std::string operatorName;  // UTF-8, as typed
};

// Takes the session options out of the arguments ("--name value"), first
// filling them from $PLEXA_DESK_CONFIG and --config FILE (the command line
// wins); leaves the other arguments. Returns false with a message for an
// option without its value, a user id that is no integer and a settings file
// that cannot be read.
bool TakeSessionOptions(std::vector<std::string>& args, SessionOptions& options, std::string& error);
// The first line of a password file (without its line end); false with a
// message when the file cannot be read or its first line is too long.
bool ReadPasswordFile(const std::string& path, std::string& password, std::string& error);
// "--name value" pairs of the remaining arguments; a word without "--" and
// a name without its value are errors.
bool TakeNamedValues(const std::vector<std::string>& args, std::map<std::string, std::string>& values,
                     std::string& error);

// Hands a role given to plexa-desk to the library, which reads it as the
// installation's setting $PLEXA_DB_ROLE.
void HandRoleToLibrary(const SessionOptions& options);

// True for the name (without "--") of a session option or --config.
bool IsSessionOptionName(const std::string& name);
// Removes every word equal to flag; true when there was one.
bool TakeFlag(std::vector<std::string>& args, const char* flag);

// Whether the options name an operator; false with the message for the
// person when --user is missing.
bool HasOperator(const SessionOptions& options, std::string& error);

// Initialises the library and logs the operator in; prints the library's
// message (with what plexa-desk can tell about a refused login) and returns
// false when either fails.
bool OpenSession(Library& lib, const SessionOptions& options);
// A login the library refused, said with what plexa-desk can tell: no
// users file given, or one that is not there.
void PrintLoginFailure(const SessionOptions& options, const EPlexaNoUIException& e);

// A subcommand that works in a session: takes the session options and the
// --name value pairs, lets parse read the values, opens the session and runs
// the work. A usage error is reported with the usage of command. Returns the
// exit code: 2 for a usage error, 3 when the session cannot be opened, 1 for
// a failure of the library, or what the work returns.
using NamedValues = std::map<std::string, std::string>;
using SessionWork = std::function<int(Library&, const SessionOptions&)>;
int RunSessionCommand(std::vector<std::string> args, const char* command, const char* what,
                      const std::function<bool(const NamedValues&, std::string&)>& parse,
                      const SessionWork& work);
// The same after the action word "add".
int RunAddCommand(const std::vector<std::string>& arguments, const char* command, const char* what,
                  const std::function<bool(const NamedValues&, std::string&)>& parse,
                  const SessionWork& work);

// A decimal identifier from 1 to 2147483647; false for anything else.
bool PositiveId(const std::string& word, int& id);

// UTF-8 on the command line and the terminal, Windows-1251 inside.
std::string ToLibrary(const std::string& utf8);
std::string FromLibrary(const std::string& cp1251);
void PrintFailure(const char* what, const EPlexaNoUIException& e);

}  // namespace desk
