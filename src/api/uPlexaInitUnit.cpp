#include "api/uPlexaInitUnit.h"

#include <fstream>

#include "data/ConnectionFactory.h"
#include "data/SessionState.h"
#include "data/Variant.h"
#include "data/strAndcode.h"
#include "platform/Environment.h"
#include "platform/Folders.h"

namespace plexa::api {
namespace {

std::string settingsFilePath() {
    const std::string path = platform::environmentVariable("PLEXA_CONFIG");
    return path.empty() ? "/etc/plexa/plexanoui.conf" : path;
}

// "key = value" lines of the installation's settings file; '#' starts a comment.
std::string settingOfFile(const std::string& key) {
    std::ifstream in(settingsFilePath());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = strAndcode::trimBySet(line.substr(0, eq), strAndcode::kBlankSet);
        if (data::SameText(name, key))
            return strAndcode::trimBySet(line.substr(eq + 1), strAndcode::kBlankSet);
    }
    return {};
}

std::string installationSetting(const std::string& environmentName, const std::string& fileKey) {
    if (auto fromEnvironment = platform::findEnvironmentVariable(environmentName)) return *fromEnvironment;
    return settingOfFile(fileKey);
}

}  // namespace

void PlexaInitUnit::DefaultLogin(std::string& user, std::string& password) {
    user = installationSetting("PLEXA_DB_USER", "db_user");
    password = installationSetting("PLEXA_DB_PASSWORD", "db_password");
}

void PlexaInitUnit::ParseConnectionText(const std::string& text, TConnectionTarget& target) {
    if (strAndcode::trimBySet(text, strAndcode::kBlankSet).empty()) return;
    const auto colon = text.find(':');
    if (colon == std::string::npos) return;
    const std::string head = text.substr(0, colon);
    target.path = text.substr(colon + 1);
    const auto slash = head.find('/');
    target.host = slash == std::string::npos ? head : head.substr(0, slash);
    target.port = 3050;
    int64_t port = 0;
    if (slash != std::string::npos && data::TryStrToInt64(head.substr(slash + 1), port) && port >= 0 &&
        port <= 65535)
        target.port = static_cast<int>(port);
}

void PlexaInitUnit::InitLibrary(const std::string& user, const std::string& password,
                                const std::string& connection, const std::string& /*loginArg*/) {
    TSessionState& session = Session();
    session.dbUserName = user;
    session.dbPassword = password;
    if (user.empty() || password.empty()) DefaultLogin(session.dbUserName, session.dbPassword);
    session.connectionText = connection;

    TConnectionTarget target{session.serverHost, session.databasePath, session.serverPort};
    ParseConnectionText(connection, target);
    session.serverHost = target.host;
    session.databasePath = target.path;
    session.serverPort = target.port;
    data::OpenLibraryConnection(session.serverHost, session.serverPort, session.databasePath, session.dbPassword,
                                session.dbUserName);
    // The reference data, settings and login steps follow the connection.
    throw Exception("InitPlexaNoUI: loading the reference data is not available in this build of the library.");
}

void PlexaInitUnit::InitUser(int userId, const std::string& operatorName) {
    TSessionState& session = Session();
    session.userLoggedIn = false;
    if (!session.tempFolder.empty()) platform::emptyFolder(session.tempFolder);
    bool allowed = false;
    for (int id : session.allowedUsers) allowed = allowed || id == userId;
    if (!allowed) throw EPlexaNoUIException("User with id %d cannot logon to Vistrel Plexa!", userId);
    session.currentUserId = userId;
    session.operatorName = operatorName;
    session.userLoggedIn = true;
}

void PlexaInitUnit::Deinit() {
    if (!Session().tempFolder.empty()) platform::removeFolderTree(Session().tempFolder);
}

TPrintFlags PlexaInitUnit::PrintFlags() { return TPrintFlags{}; }

}  // namespace plexa::api
