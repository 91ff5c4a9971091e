/*
 * Turns a subcommand's words into settings, opens a library session with them and runs the
 * subcommand's work in it. RunSessionCommand is the main path: session options are taken out of
 * the words, the remaining pairs go to the caller's parse function, and only when everything is
 * accepted is the library initialised and the operator logged in. Settings come from files, the
 * command line and the environment, and the role and the way of confirming are passed to the
 * library through environment variables. Texts are UTF-8 on this side and Windows-1251 on the
 * library's.
 */
#include "DeskSession.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "DeskCommand.h"
#include "EmbeddedAccess.h"
#include "DeskInput.h"
#include "ExitCodes.h"

#include "platform/Cp1251.h"

namespace desk {
namespace {

std::string trimmed(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r\n");
    // A text of blanks alone has no first character; going on would make substr throw for a start
    // of npos.
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

bool isInteger(const std::string& text) {
    char* end = nullptr;
    std::strtol(text.c_str(), &end, 10);
    // The whole text must be used: "12a" stops at the a. The empty text needs its own test,
    // because strtol stops at its end too.
    return !text.empty() && end && *end == '\0';
}

// The one table of setting names, used for settings files and the command line alike, hence the
// spellings with a dash and with an underscore. A db path is stored as a connection without a
// host: "/data/x" becomes ":/data/x". An unknown name returns false and changes nothing.
bool apply(SessionOptions& options, const std::string& name, const std::string& value) {
    if (name == "connection") options.connection = value;
    else if (name == "db") options.connection = ":" + value;
    else if (name == "db-user" || name == "db_user") options.dbUser = value;
    else if (name == "db-password" || name == "db_password") options.dbPassword = value;
    else if (name == "db-password-file" || name == "db_password_file") options.dbPasswordFile = value;
    else if (name == "db-role" || name == "db_role") options.dbRole = value;
    else if (name == "users-file" || name == "users_file") options.usersFile = value;
    else if (name == "user" || name == "user_id") options.userId = std::atoi(value.c_str());
    else if (name == "operator") options.operatorName = value;
    else return false;
    return true;
}

bool isSessionOption(const std::string& name) {
    SessionOptions probe;
    // Tries the name on a throwaway object, so an option added to apply is recognised on the
    // command line without a second list.
    return apply(probe, name, "0");
}

bool readable(const std::string& path) { return std::ifstream(path).good(); }

bool readConfig(const std::string& path, SessionOptions& options) {
    std::ifstream in(path);
    if (!in) return false;
    for (std::string line; std::getline(in, line);) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find('=');
        // Only the first = separates, so a value may contain more of them. Names that apply does
        // not know are passed over, and a later line replaces an earlier one.
        if (eq != std::string::npos) apply(options, trimmed(line.substr(0, eq)), trimmed(line.substr(eq + 1)));
    }
    return true;
}

// The password when none was given: the first line of the password file,
// else $PLEXA_DESK_DB_PASSWORD.
bool resolvePassword(SessionOptions& options, std::string& error) {
    // A password already set, from a settings file or the command line, wins over the password
    // file, and the file over the environment variable.
    if (!options.dbPassword.empty()) return true;
    if (options.dbPasswordFile.empty()) {
        if (const char* password = std::getenv("PLEXA_DESK_DB_PASSWORD")) options.dbPassword = password;
        return true;
    }
    return ReadPasswordFile(options.dbPasswordFile, options.dbPassword, error);
}

}  // namespace

// A password has no business being longer than a line of 4096 bytes.
bool ReadPasswordFile(const std::string& path, std::string& password, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    constexpr std::size_t kMaxLine = 4096;
    // One byte more than the limit is read, so that a line of exactly 4096 bytes can be told from
    // a longer one.
    std::string bytes(kMaxLine + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Reaching the end of a short file also sets the fail state, so only a failure without end of
    // file, such as a file that did not open, is an error.
    if (!in && !in.eof()) {
        error = "cannot read the password file " + path;
        return false;
    }
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t end = bytes.find('\n');
    if (end == std::string::npos && bytes.size() > kMaxLine) {
        error = "the first line of the password file " + path + " is longer than 4096 bytes";
        return false;
    }
    // Without a line break end is npos and substr takes everything. A carriage return left by a
    // Windows line end is dropped below, as it would otherwise count as part of the password.
    std::string line = bytes.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    password = line;
    return true;
}

bool TakeSessionOptions(std::vector<std::string>& args, SessionOptions& options, std::string& error) {
    // The settings files first, so that the command line wins wherever
    // --config stands.
    if (const char* config = std::getenv("PLEXA_DESK_CONFIG"); config && *config) readConfig(config, options);
    // Options from the command line wait here until the settings files are read: "--user 7
    // --config f" gives 7 even if f says user=3. They are applied in order, so the last of a
    // repeated option wins.
    std::vector<std::pair<std::string, std::string>> given;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // A word without leading dashes gets the empty name, which no option has, and so goes to
        // rest with the subcommand's own words.
        const std::string name = word.rfind("--", 0) == 0 ? word.substr(2) : std::string();
        if (name != "config" && !isSessionOption(name)) {
            rest.push_back(word);
            continue;
        }
        if (i + 1 >= args.size()) {
            error = "the option " + word + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        if (name == "config") {
            if (!readConfig(value, options)) {
                error = "cannot read the settings file " + value;
                return false;
            }
        } else if (name == "user" && !isInteger(value)) {
            error = "--user needs a user id, not " + value;
            return false;
        } else {
            given.emplace_back(name, value);
        }
    }
    for (const auto& [name, value] : given) apply(options, name, value);
    // Checked on the final value, wherever it came from, because OpenSession later converts it
    // with ToLibrary and has no message for a letter that does not fit.
    if (!CheckLibraryText("--operator", options.operatorName, error)) return false;
    args = rest;
    // Comes last because it needs the final password and password file, whichever source set them.
    return resolvePassword(options, error);
}

bool TakeNamedValues(const std::vector<std::string>& args, std::map<std::string, std::string>& values,
                     std::string& error) {
    // Each option is a pair of words: the name, then its value.
    for (std::size_t i = 0; i < args.size(); i += 2) {
        if (args[i].rfind("--", 0) != 0) {
            error = "unexpected argument " + args[i];
            return false;
        }
        if (i + 1 >= args.size()) {
            error = "the option " + args[i] + " needs a value";
            return false;
        }
        // A repeated option keeps its last value. Names are not judged here; that is left to the
        // caller.
        values[args[i].substr(2)] = args[i + 1];
    }
    return true;
}

std::string ToLibrary(const std::string& utf8) { return plexa::cp1251::fromUtf8(utf8); }
std::string FromLibrary(const std::string& cp1251) { return plexa::cp1251::toUtf8(cp1251); }

bool IsSessionOptionName(const std::string& name) { return name == "config" || isSessionOption(name); }

bool TakeFlag(std::vector<std::string>& args, const char* flag) {
    // std::remove moves the kept words forward in their order and erase cuts off the tail, so
    // every repetition of the flag disappears.
    const auto end = std::remove(args.begin(), args.end(), std::string(flag));
    const bool found = end != args.end();
    args.erase(end, args.end());
    return found;
}

bool HasOperator(const SessionOptions& options, std::string& error) {
    // User id 0 counts as none given, so --user 0 is refused as well.
    if (options.userId != 0) return true;
    error = "the operator is missing: --user ID (the operator's user id) logs in";
    return false;
}

void PrintLoginFailure(const SessionOptions& options, const EPlexaNoUIException& e) {
    // The library's own message comes first; a hint follows only when the users file is not named
    // or cannot be opened, as that alone can explain the refusal.
    PrintFailure("login", e);
    if (options.usersFile.empty())
        std::fprintf(stderr, "plexa-desk: no --users-file was given: without the file of allowed users nobody may "
                             "log in\n");
    else if (!readable(options.usersFile))
        std::fprintf(stderr, "plexa-desk: the users file %s cannot be read, so nobody may log in; the user may "
                             "well be allowed\n",
                     options.usersFile.c_str());
}

void PrintFailure(const char* what, const EPlexaNoUIException& e) {
    std::fprintf(stderr, "plexa-desk: %s failed: %s\n", what, FromLibrary(e.what()).c_str());
}

void HandRoleToLibrary(const SessionOptions& options) {
    // An empty role leaves the variable as the installation set it; a given one replaces it.
    if (!options.dbRole.empty()) setenv("PLEXA_DB_ROLE", options.dbRole.c_str(), 1);
}

// The order is fixed: the environment is set before the first library call, and the operator logs
// in only after the initialisation succeeded. A failure is printed here, so the caller only has to
// choose the exit code.
bool OpenSession(Library& lib, const SessionOptions& options) {
    if (const std::string problem = EmbeddedAccessProblem(options.connection); !problem.empty()) {
        std::fprintf(stderr, "plexa-desk: %s\n", problem.c_str());
        return false;
    }
    HandRoleToLibrary(options);
    // The question about a document counter that stays locked is asked on
    // the terminal, unless the installation chose otherwise.
    setenv("PLEXA_CONFIRMATION", "terminal", 0);
    try {
        lib.fn<decltype(InitPlexaNoUI)>("InitPlexaNoUI")(0, options.dbUser.c_str(), options.dbPassword.c_str(),
                                                         options.connection.c_str(), options.usersFile.c_str());
    } catch (const EPlexaNoUIException& e) {
        PrintFailure("initialisation", e);
        return false;
    }
    try {
        lib.fn<decltype(InitPlexaNoUIUser)>("InitPlexaNoUIUser")(options.userId,
                                                                 ToLibrary(options.operatorName).c_str(), "");
    } catch (const EPlexaNoUIException& e) {
        PrintLoginFailure(options, e);
        return false;
    }
    return true;
}

int RunAddCommand(const std::vector<std::string>& arguments, const char* command, const char* what,
                  const std::function<bool(const NamedValues&, std::string&)>& parse,
                  const SessionWork& work) {
    if (arguments.empty() || arguments[0] != "add")
        return UsageError(command, arguments.empty() ? std::string("the action add is missing") : "unknown action " + arguments[0]);
    // The word add is dropped, so that the rest reads as options.
    return RunSessionCommand(std::vector<std::string>(arguments.begin() + 1, arguments.end()), command, what, parse,
                             work);
}

int RunSessionCommand(std::vector<std::string> args, const char* command, const char* what,
                      const std::function<bool(const NamedValues&, std::string&)>& parse,
                      const SessionWork& work) {
    SessionOptions session;
    NamedValues values;
    std::string error;
    // The order matters: TakeSessionOptions leaves in args only the words it does not know, and
    // TakeNamedValues needs those to be clean pairs. The first step that fails ends the chain, and
    // its message is the one shown.
    if (!TakeSessionOptions(args, session, error) || !TakeNamedValues(args, values, error) ||
        !parse(values, error) || !HasOperator(session, error))
        return UsageError(command, error);
    Library lib;
    if (!OpenSession(lib, session)) return kExitUnreachable;
    // lib is declared outside the try block, so it still exists while the handler reads the
    // exception that the library raised.
    try {
        return work(lib, session);
    } catch (const EPlexaNoUIException& e) {
        PrintFailure(what, e);
        return kExitRefused;
    }
}

bool PositiveId(const std::string& word, int& id) {
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    // The upper bound is the largest 32-bit int, which keeps the cast below from changing the
    // number. Zero, negative numbers and trailing characters are refused, and id is then left as
    // it was.
    if (word.empty() || !end || *end != '\0' || value <= 0 || value > 2147483647L) return false;
    id = static_cast<int>(value);
    return true;
}

}  // namespace desk
