#pragma once
// Initialisation of the library and of the user session.
#include <string>

#include "taxorders/TaxOrdersList.h"

namespace plexa::api {

struct TPrintFlags {
    bool printOrderVoucher = false;
    bool printInvVoucher = false;
};

struct TConnectionTarget {
    std::string host;
    std::string path;
    int port = 0;
};

struct PlexaInitUnit {
    // The whole of InitPlexaNoUI after its arguments are copied.
    static void InitLibrary(const std::string& user, const std::string& password, const std::string& connection,
                            const std::string& loginArg);
    static void InitUser(int userId, const std::string& operatorName);
    static void Deinit();
    static TPrintFlags PrintFlags();
    // The session's payment-preparation list; null before initialisation
    // and after deinitialisation.
    static taxorders::TTaxOrdersList* PaymentPreparation();

    // Connection, clock and version checks and the reference data, in their
    // order; false when the database's version does not agree with the
    // library's.
    static bool GlobalInit();
    static bool VersionsAgree();

    // Host, port and path of a connection text "host[/port]:path"; a text
    // without a colon (or of blanks only) leaves the previous values. A
    // port that is not a number means 3050; a number outside 1 to 65535 is
    // refused and leaves the previous values.
    static void ParseConnectionText(const std::string& text, TConnectionTarget& target);
    static int PortOfText(const std::string& text);
    static constexpr int kDefaultPort = 3050;
    // The default database login of the installation (never built in).
    static void DefaultLogin(std::string& user, std::string& password);
    // The SQL role of the installation's desks: $PLEXA_DB_ROLE, else the
    // db_role line of the settings file, else PLEXA_DESK; NONE (any case)
    // connects without a role, as Firebird calls it.
    static std::string DatabaseRole();
    static constexpr const char* kDefaultRole = "PLEXA_DESK";
};

}  // namespace plexa::api
