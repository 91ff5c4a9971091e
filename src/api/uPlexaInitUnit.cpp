/*
 * Takes the library from loading to a usable session and down again. InitLibrary gathers login,
 * role and connection text in the shared session state, lets GlobalInit connect, compare versions
 * and read the settings, and then prepares payments, takings and the list of allowed users.
 * InitUser checks the user against that list and reads the user's data, so it has to come after
 * InitLibrary; it can be repeated to change the operator. Each of the two sets its session flag as
 * its last step, and the exports test these flags before they work.
 */
#include "api/uPlexaInitUnit.h"

#include <fstream>

#include "api/CallbackClass.h"
#include "api/LoginLibrary.h"
#include "api/VersionCheck.h"
#include "cashreg/uPlexaCashReg.h"
#include "data/ConnectionFactory.h"
#include "data/Variant.h"
#include "data/strAndcode.h"
#include "interest/Lixvpersent.h"
#include "payments/uDocCountLocker.h"
#include "payments/InvoiceAnnulment.h"
#include "payments/PaymentPosting.h"
#include "platform/Confirmation.h"
#include "platform/Cp1251.h"
#include "platform/Environment.h"
#include "platform/Folders.h"
#include "reference/uCommonDBChecks.h"
#include "reference/CommonDBTasks.h"
#include "reference/uDDSValues.h"
#include "reference/uObUnits.h"
#include "reference/uRegInfo.h"
#include "reference/uSystemString.h"
#include "reference/uUserManager.h"
#include "session/DBLocalSettings.h"
#include "session/OperatingDate.h"
#include "session/SessionState.h"
#include "session/TempFolder.h"
#include "payments/SettlementsDue.h"
#include "takings/uIncomeConnection.h"
#include "takings/PendingSettlements.h"
#include "takings/uTaxIncomes.h"
#include "taxorders/uTaxOrders.h"

namespace plexa::api {
namespace {

using reference::SystemString;

std::string settingsFilePath() {
    const std::string path = platform::environmentVariable("PLEXA_CONFIG");
    return path.empty() ? "/etc/plexa/plexanoui.conf" : path;
}

// "key = value" lines of the installation's settings file; '#' starts a comment.
std::string settingOfFile(const std::string& key) {
    std::ifstream in(settingsFilePath());
    std::string line;
    while (std::getline(in, line)) {
        // A comment mark counts only in the first column; a '#' further on in a line belongs to
        // the value.
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        // Only the first '=' divides the line, so a value may contain more of them: "key = a=b"
        // gives "a=b". The first line with a matching key wins.
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = strAndcode::trimBySet(line.substr(0, eq), strAndcode::kBlankSet);
        if (cp1251::equalIgnoringAsciiCase(name, key))
            return strAndcode::trimBySet(line.substr(eq + 1), strAndcode::kBlankSet);
    }
    // A missing settings file, one that cannot be opened and an absent key all end here with the
    // empty text.
    return {};
}

std::string installationSetting(const std::string& environmentName, const std::string& fileKey) {
    // The environment goes before the file, which is read only when the variable is not found.
    if (auto fromEnvironment = platform::findEnvironmentVariable(environmentName)) return *fromEnvironment;
    return settingOfFile(fileKey);
}

// The operator question about a document counter that stays locked goes to
// the provider the installation names; the default never unlocks.
void selectConfirmationProvider() {
    const std::string name = installationSetting("PLEXA_CONFIRMATION", "confirmation");
    auto provider = platform::MakeConfirmationProvider(name);
    // A mistyped name stops the initialisation with the list of known names instead of quietly
    // choosing another provider.
    if (!provider)
        throw Exception("Unknown confirmation provider '" + name + "' in the setting PLEXA_CONFIRMATION (" +
                        platform::ConfirmationProviderNames() + ").");
    platform::SetConfirmationProvider(std::move(provider));
}

}  // namespace

void PlexaInitUnit::DefaultLogin(std::string& user, std::string& password) {
    user = installationSetting("PLEXA_DB_USER", "db_user");
    password = installationSetting("PLEXA_DB_PASSWORD", "db_password");
}

std::string PlexaInitUnit::DatabaseRole() {
    // An absent or blank setting already means kDefaultRole, so connecting without a role needs a
    // word of its own: NONE, in any letter case, gives the empty role.
    const std::string role = strAndcode::trimBySet(installationSetting("PLEXA_DB_ROLE", "db_role"), strAndcode::kBlankSet);
    if (role.empty()) return kDefaultRole;
    return cp1251::equalIgnoringAsciiCase(role, "NONE") ? std::string() : role;
}

// Reads "host/port:path" into the target: "dbhost/3051:plexa" gives host dbhost, port 3051 and
// path plexa, and without the slash the port is kDefaultPort. A blank text or one without a colon
// changes nothing, so the values the caller put in stay.
void PlexaInitUnit::ParseConnectionText(const std::string& text, TConnectionTarget& target) {
    if (strAndcode::trimBySet(text, strAndcode::kBlankSet).empty()) return;
    const strAndcode::TSplitResult database = strAndcode::splitAtSeparators(text, {":"});
    if (!database.found) return;
    const strAndcode::TSplitResult server = strAndcode::splitAtSeparators(database.before, {"/"});
    // The port is worked out before the target is touched, so one that is out of range throws with
    // the target unchanged.
    const int port = server.found ? PortOfText(server.after) : kDefaultPort;
    target.path = database.after;
    target.host = server.before;
    target.port = port;
}

// Text that is no number gives kDefaultPort, while a number outside the range throws: "3051" gives
// 3051, "abc" the default, and "70000" an exception.
int PlexaInitUnit::PortOfText(const std::string& text) {
    int64_t port = 0;
    if (!data::TryStrToInt64(text, port)) {
        // Digits too many for any integer are a number out of range too.
        const std::string digits = strAndcode::trimBySet(text, strAndcode::kBlankSet);
        const std::size_t first = !digits.empty() && (digits[0] == '+' || digits[0] == '-') ? 1 : 0;
        // What remains after an optional sign must be digits only. An empty text, a lone sign or
        // "12x" is no number and gets the default, but "99999999999999999999" is one that 64 bits
        // cannot hold.
        if (digits.size() == first || digits.find_first_not_of("0123456789", first) != std::string::npos)
            return kDefaultPort;
        // Any value outside the range will do here, so that the check below throws for the
        // oversized number.
        port = -1;
    }
    if (port < 1 || port > 65535)
        throw Exception("The port \"" + text + "\" of the connection text is out of range: a port is a number from 1 "
                        "to 65535.");
    return static_cast<int>(port);
}

namespace {

// These ids are the keys under which SystemString finds the settings in the database; changing one
// makes the library read a different setting.
constexpr int16_t kDatabaseVersion = 1401;
constexpr int16_t kWorkMode = 3000;
constexpr int16_t kVatOnInterest = 14021;
constexpr int16_t kSinglePriceDecimals = 14022;
constexpr int16_t kIssueInUnitName = 14023;
// Integer settings whose text must stay an integer for the programs that
// share the database.
constexpr int16_t kIntegerSettings[] = {14003, 14016, 14017, 14019, 14030};

void readInstallationSettings() {
    TInstallationSettings& settings = InstallationSettings();
    settings.workMode = SystemString::ReadInt(kWorkMode, -1);
    settings.singlePriceDecimals = SystemString::ReadInt(kSinglePriceDecimals, 4);
    settings.issueInUnitName = SystemString::ReadBool(kIssueInUnitName, false);
    taxorders::SetVATOnInterest(SystemString::ReadBool(kVatOnInterest, false));
    for (int16_t id : kIntegerSettings) {
        int value = 0;
        // A text that is no integer is replaced in the database by "0"; a valid one is not
        // rewritten. Initialisation can therefore write to the database.
        if (!SystemString::TextToInt(SystemString::ReadStr(id), value)) SystemString::WriteStr(id, "0");
    }
}

// The session's own host, path and port are the starting values, and the connection text replaces
// them only when it names a database. The result goes back into the session, so that it shows the
// target actually used.
void connect(TSessionState& session) {
    TConnectionTarget target{session.serverHost, session.databasePath, session.serverPort};
    PlexaInitUnit::ParseConnectionText(session.connectionText, target);
    session.serverHost = target.host;
    session.databasePath = target.path;
    session.serverPort = target.port;
    data::OpenLibraryConnection(session.serverHost, session.serverPort, session.databasePath, session.dbPassword,
                                session.dbUserName, session.dbRole);
}

}  // namespace

bool PlexaInitUnit::VersionsAgree() {
    return TVersion(SystemString::ReadStr(kDatabaseVersion), LibraryFileVersion()).Agree();
}

namespace {

// After their commit, payments and annulments tell the takings; the slots
// trace a failure and never undo the work.
void InstallIncomeHandlers() {
    // The takings need one record made from the document and the designation, so a lambda joins
    // the two; the annulment function fits its slot as it is.
    payments::SetPaymentPostedHandler(
        [](const payments::TPaymentResult& payment, const taxorders::TInvoiceHeader& document) {
            takings::PendingSettlements::SettlePaymentAfterCommit(
                takings::TaxIncomes::PostedPaymentOf(document, payment.Designation));
        });
    payments::InvoiceAnnulment::SetPostedHandler(takings::PendingSettlements::SettleAnnulmentAfterCommit);
}

}  // namespace

bool PlexaInitUnit::GlobalInit() {
    TSessionState& session = Session();
    connect(session);
    reference::CommonDBChecks::CheckCorrectTime();
    // Tested before readInstallationSettings, which may write settings, and before the workstation
    // is registered, so a library of another version does neither. A false result stands for
    // disagreeing versions alone; other failures leave as exceptions.
    if (!VersionsAgree()) return false;
    reference::ReadRegInfo();
    readInstallationSettings();
    PlexaCashReg::LoadLocalSettings(platform::userFolder());
    reference::InitDDS();
    FillLihPercent();
    taxorders::ReadAddOnRate();
    session.computerId = reference::CommonDBTasks::RegisterWorkstation(session.currentUserId);
    reference::ReadObUnits();
    takings::IncomeConnection::Initialise();
    session::OperatingDate::Compute();
    return true;
}

void PlexaInitUnit::InitLibrary(const std::string& user, const std::string& password,
                                const std::string& connection, const std::string& loginArg) {
    TSessionState& session = Session();
    session.dbUserName = user;
    session.dbPassword = password;
    // When either part is missing both are replaced, so a user name from the host is never paired
    // with a password from the settings.
    if (user.empty() || password.empty()) DefaultLogin(session.dbUserName, session.dbPassword);
    session.dbRole = DatabaseRole();
    session.connectionText = connection;
    // Chosen before the database is opened, so that a wrong name fails without a connection.
    selectConfirmationProvider();

    // The message says in Bulgarian that the versions of the database and the program are
    // incompatible.
    if (!GlobalInit()) throw Exception(std::string("Несъвместими версии на БД и програма."_w));
    // Settlements are recorded as due where the installation keeps takings
    // and has the table for it; an older installation settles as before.
    payments::SettlementsDue::SetRecording(takings::IncomeConnection::Enabled() &&
                                           payments::SettlementsDue::TableExists());
    InstallIncomeHandlers();
    taxorders::CreateTaxOrdersList(TCallbackClass::PreparePaymentError);
    session::TempFolder::Prepare("PlexaNoUI");
    // A library that cannot be loaded or a refused login argument throws here, and the exports
    // behind SessionGuard stay closed.
    session.allowedUsers = TLoginLibrary().GetAllowedUsers(TLoginLibrary::kApplicationCode, loginArg);
    session::DBLocalSettings::ReadPrintSettings();
    // What a desk that died or lost its connection left due is applied now.
    takings::PendingSettlements::ApplyAtInitialisation();
    // Set last, so that after a failure in any step above another InitPlexaNoUI runs them all
    // again instead of returning at once.
    session.initialised = true;
}

void PlexaInitUnit::InitUser(int userId, const std::string& operatorName) {
    TSessionState& session = Session();
    // Cleared first, so that a refused or failed login leaves nobody logged in, not even the
    // operator before.
    session.userLoggedIn = false;
    session.tempFolder.empty();
    session.tempFolder.removeEndedSessions();
    bool allowed = false;
    for (int id : session.allowedUsers) allowed = allowed || id == userId;
    if (!allowed) throw EPlexaNoUIException("User with id %d cannot logon to Vistrel Plexa!", userId);
    session.currentUserId = userId;
    session.operatorName = operatorName;
    const reference::TUserData user = reference::ReadUserData(userId, session.unitPrefix);
    session.userUnit = user.unit;
    session.unitPrefix = user.prefix;
    session.userDocCounter = user.counter;
    session::OperatingDate::ComputeForLoggedInUser();
    // From here on SessionGuard lets the exports work, so the user's data and the operating date
    // must be in place already.
    session.userLoggedIn = true;
}

// Gives back what InitLibrary prepared, the temporary folder and the tax orders list, and closes
// the connections of the document counter locker.
void PlexaInitUnit::Deinit() {
    session::TempFolder::Remove();
    taxorders::ReleaseTaxOrdersList();
    payments::TDocCountLocker::CloseConnections();
}

// The list is created in InitLibrary and released in Deinit, so the caller does not own the
// pointer and must not use it after Deinit.
taxorders::TTaxOrdersList* PlexaInitUnit::PaymentPreparation() { return taxorders::TaxOrdersList(); }

TPrintFlags PlexaInitUnit::PrintFlags() {
    const TPrintSettings& settings = session::DBLocalSettings::PrintSettings();
    return TPrintFlags{settings.PrintOrderVoucher, settings.PrintInvVoucher};
}

}  // namespace plexa::api
