#pragma once
// The session of the library: what initialisation and the user login set
// and what the domain reads. The export layer writes it.
#include <string>
#include <vector>

#include "data/DateUtils.h"
#include "platform/SessionFolder.h"

namespace plexa {

struct TSessionState {
    bool initialised = false;
    bool userLoggedIn = false;
    std::string dbUserName;
    std::string dbPassword;
    // The SQL role the connections ask for; empty: none.
    std::string dbRole;
    std::string connectionText;
    std::string serverHost;
    std::string databasePath;
    int serverPort = 0;
    std::vector<int> allowedUsers;
    int currentUserId = 0;
    std::string operatorName;
    int userUnit = 0;
    std::string unitPrefix;
    int userDocCounter = 0;
    int computerId = 0;
    dates::TDateTime operatingDate = 0;
    bool operatingDateInUse = false;
    // The session's own folder for the files of rendered documents.
    platform::TSessionFolder tempFolder;
};

// Installation settings read once at initialisation.
struct TInstallationSettings {
    int workMode = -1;                 // how documents are numbered and kinded
    int singlePriceDecimals = 4;       // decimals of single prices in document lines
    bool issueInUnitName = false;      // documents in the name of the operator's unit
};

TInstallationSettings& InstallationSettings();

// The one session of the loaded library.
TSessionState& Session();

}  // namespace plexa
