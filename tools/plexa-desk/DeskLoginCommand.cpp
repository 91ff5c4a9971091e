/*
 * Adds a desk's login to a database server and grants it the desks' role, or revokes the role and
 * drops the login. The command first checks its words and options, then add or remove opens a
 * connection as the administrator, asks whether the login exists and builds its statements from
 * the answer. The statements go to a single execute call, so they take effect together or not at
 * all. Name and password become part of the statement text, which is why both must pass their
 * checks before a statement is built.
 */
#include "DeskLoginCommand.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "AdminLogin.h"
#include "DeskCommand.h"
#include "DeskDatabase.h"
#include "DeskSession.h"

namespace desk {
namespace {

constexpr const char* kDeskRole = "PLEXA_DESK";

// A login name is pasted into the statements (user management takes no
// parameters), so only a plain identifier is accepted, upper-cased as the
// server keeps it.
bool loginName(const std::string& word, std::string& name) {
    // The first character must be a letter and 31 characters is the limit, so the name can stand
    // unquoted in a statement.
    if (word.empty() || word.size() > 31 || !std::isalpha(static_cast<unsigned char>(word[0]))) return false;
    name.clear();
    for (char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (!std::isalnum(byte) && c != '_' && c != '$') return false;
        name += static_cast<char>(std::toupper(byte));
    }
    // Compared after upper-casing, so "sysdba" is refused like "SYSDBA". By now name has been
    // overwritten even when the answer is false.
    return name != "SYSDBA" && name != "PUBLIC" && name != kDeskRole;
}

// The password as a quoted literal, its quotes doubled; control characters
// have no place in it.
bool passwordLiteral(const std::string& password, std::string& literal, std::string& error) {
    if (password.empty()) {
        error = "the desk's password is empty";
        return false;
    }
    literal = "'";
    for (char c : password) {
        // The cast matters where char is signed: without it the bytes from 0x80 up, as in UTF-8
        // letters, would be negative and count as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            error = "the desk's password holds a control character";
            return false;
        }
        // A quote inside the password would end the literal early; a'b becomes 'a''b'.
        literal += c == '\'' ? std::string("''") : std::string(1, c);
    }
    literal += "'";
    return true;
}

bool loginExists(DeskDatabase& db, const std::string& name) {
    const std::vector<ShownRow> rows =
        db.rows("select count(*) from SEC$USERS where SEC$USER_NAME = cast(? as varchar(63))", {name});
    // An integer arrives as digits in ShownValue, so a count of none is the text "0".
    return !rows.empty() && !rows[0][0].null && rows[0][0].text != "0";
}

DeskDatabase adminConnection(const std::string& connection, const AdminLogin& admin) {
    SessionOptions session;
    session.connection = connection;
    session.dbUser = admin.user;
    session.dbPassword = admin.password;
    // NONE is the server's word for connecting without a role, so the administrator does not work
    // under the desks' role.
    session.dbRole = "NONE";
    // DeskDatabase cannot be copied; returning the temporary builds it directly in the caller's
    // variable.
    return DeskDatabase(session);
}

int add(const std::string& connection, const AdminLogin& admin, const std::string& name,
        const std::string& passwordFile) {
    std::string password, literal, error;
    // The password is read and checked before connecting, so a bad file ends the command with the
    // server untouched. This holds for an existing login too, although its password is then not
    // used.
    if (!ReadPasswordFile(passwordFile, password, error) || !passwordLiteral(password, literal, error)) {
        std::fprintf(stderr, "plexa-desk: %s\n", error.c_str());
        return 1;
    }
    DeskDatabase db = adminConnection(connection, admin);
    // A login of the server that exists already keeps its password; it
    // gets the role in this database.
    const bool existed = loginExists(db, name);
    std::vector<std::string> statements;
    if (!existed) statements.push_back("create user " + name + " password " + literal + " using plugin Srp");
    statements.push_back(std::string("grant ") + kDeskRole + " to " + name);
    db.execute(statements);
    // Both formats take the same two arguments in the same order, the login and the role; keep
    // them alike when changing either.
    std::printf(existed ? "The login %s existed already (its password is unchanged); it holds the role %s now.\n"
                        : "Added the login %s; it holds the role %s.\n",
                name.c_str(), kDeskRole);
    return 0;
}

int remove(const std::string& connection, const AdminLogin& admin, const std::string& name) {
    DeskDatabase db = adminConnection(connection, admin);
    // The revoke is issued whether or not the login still exists, since the role is granted in
    // this database while the login belongs to the server. It stands before the drop, while the
    // name still denotes a login.
    std::vector<std::string> statements{std::string("revoke ") + kDeskRole + " from " + name};
    if (loginExists(db, name)) statements.push_back("drop user " + name + " using plugin Srp");
    db.execute(statements);
    std::printf("Removed the login %s and its role.\n", name.c_str());
    return 0;
}

}  // namespace

int DeskLoginCommand(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    AdminLogin admin;
    std::string error;
    // Must come first: it takes the administrator's options out of args, and the action and the
    // name are then found by position at 0 and 1.
    if (!TakeAdminLogin(args, admin, error)) return UsageError("desk-login", error);
    if (args.size() < 2) return UsageError("desk-login", "the action (add or remove) and the login NAME are missing");
    const std::string action = args[0];
    std::string name;
    if (!loginName(args[1], name))
        return UsageError("desk-login", "a login NAME is a letter followed by at most 30 letters, digits, _ or $ "
                                        "(not SYSDBA, PUBLIC or PLEXA_DESK): " + args[1]);
    NamedValues values;
    if (!TakeNamedValues(std::vector<std::string>(args.begin() + 2, args.end()), values, error))
        return UsageError("desk-login", error);
    const std::string connection = values.count("connection") ? values.at("connection") : "";
    if (!IsServerDatabase(connection))
        return UsageError("desk-login", "--connection HOST[/PORT]:PATH of a database on a server is missing");
    if (admin.password.empty())
        return UsageError("desk-login", "the administrator's password is missing: $ISC_PASSWORD or "
                                        "--admin-password-file FILE");
    // The password file belongs to add alone, so remove with --password-file is reported as an
    // unknown option before anything connects.
    for (const auto& [option, value] : values) {
        if (option == "connection" || (action == "add" && option == "password-file")) continue;
        return UsageError("desk-login", "unknown option --" + option);
    }
    try {
        if (action == "add") {
            if (!values.count("password-file")) return UsageError("desk-login", "--password-file FILE is missing");
            return add(connection, admin, name, values.at("password-file"));
        }
        if (action == "remove") return remove(connection, admin, name);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "plexa-desk: desk-login %s %s failed: %s\n", action.c_str(), name.c_str(), e.what());
        return 1;
    }
    return UsageError("desk-login", "unknown action " + action);
}

}  // namespace desk
