/*
 * Reads the database server's clock and records in the database which computer a user logs in
 * from. For the record, the computer's names, addresses and volume are gathered into an identity,
 * flattened into one description line and stored through ADDCOMPDESCR, whose identifier then goes
 * into the ADDLOG entry. The overload that takes only a user does the whole chain; the other
 * starts from a finished description.
 */
#include "reference/CommonDBTasks.h"

#include "data/ConnectionFactory.h"
#include "platform/Environment.h"
#include "platform/NetworkIdentity.h"
#include "platform/VolumeInfo.h"

namespace plexa::reference {
namespace {

constexpr std::size_t kNameLimit = 100;

// Takes the first candidate that is not empty, cut to 100 bytes; the order of the list is
// therefore the order of preference. The placeholder is returned only when all candidates are
// empty.
std::string firstOf(std::initializer_list<std::string> candidates, const char* placeholder) {
    for (const std::string& value : candidates)
        if (!value.empty()) return value.substr(0, kNameLimit);
    return placeholder;
}

std::string joined(const std::vector<std::string>& items, char separator) {
    std::string text;
    for (const std::string& item : items) {
        // The separator depends on the text so far, not on the position: "a", "b" gives "a,b", but
        // an empty first item leaves no leading comma.
        if (!text.empty()) text += separator;
        text += item;
    }
    return text;
}

}  // namespace

dates::TDateTime CommonDBTasks::GetServerNow() {
    data::TSimpleManager& manager = data::DataManager();
    data::TPooledQuery query(manager, "GetServerNow");
    const bool postgres = query->database().dialect() == data::dtPostgre;
    // Firebird's select needs a from clause, and RDB$DATABASE is its system table with exactly one
    // row; PostgreSQL does without.
    query->run(postgres ? "select CURRENT_TIMESTAMP as CURRDATE"
                        : "select CURRENT_TIMESTAMP as CURRDATE from RDB$DATABASE",
               true);
    return query->fieldByName("CURRDATE").asDateTime();
}

TWorkstationIdentity CommonDBTasks::ReadWorkstationIdentity() {
    TWorkstationIdentity identity;
    // The names a Windows workstation keeps in its environment win; here the
    // host name and the login name are their usual stand-ins.
    identity.computerName = firstOf({platform::environmentVariable("ComputerName"), platform::computerName()},
                                    "UnkComputer");
    identity.userName = firstOf({platform::environmentVariable("UserName"), platform::userName()}, "UnkUser");
    identity.volume = platform::volumeIdentifier("/").substr(0, kNameLimit);
    const std::vector<std::string> addresses = platform::hostIpAddresses();
    identity.ipAddresses = joined(addresses, ',');
    // Only the first address is looked up, although all are listed in ipAddresses; without an
    // address hostName stays empty.
    if (!addresses.empty()) identity.hostName = platform::reverseLookup(addresses.front());
    const std::vector<std::string> adapters = platform::ethernetAdapterAddresses();
    if (!adapters.empty()) identity.macAddress = adapters.front();
    return identity;
}

std::string CommonDBTasks::WorkstationDescription(const TWorkstationIdentity& identity) {
    return identity.computerName + " :MAC=" + identity.macAddress + ";IP=" + identity.ipAddresses +
           ";WL:" + identity.userName + ";Vol=" + identity.volume + ";Host=" + identity.hostName;
}

int CommonDBTasks::RegisterWorkstation(int userId) {
    return RegisterWorkstation(userId, WorkstationDescription(ReadWorkstationIdentity()));
}

int CommonDBTasks::RegisterWorkstation(int userId, const std::string& description) {
    try {
        data::TSimpleManager& manager = data::DataManager();
        // Declared outside the block because the identifier outlives the describe procedure and is
        // needed for the log entry and as the result.
        int computerId = 0;
        {
            data::TPooledProc describe(manager, "ADDCOMPDESCR");
            describe->describeFromServer = false;
            describe->paramByName("CDESCR").setAsString(description);
            computerId = describe->selectFromProc().fieldByName("CDID").asInteger();
        }
        manager.releaseProc("ADDLOG");
        data::TPooledProc log(manager, "ADDLOG");
        log->describeFromServer = false;
        log->paramByName("USER_ID").setAsInteger(userId);
        log->paramByName("DOC_ID").setAsInteger(0);
        log->paramByName("RES_ID").setAsInteger(0);
        log->paramByName("CDESCR_ID").setAsInteger(computerId);
        log->paramByName("ACT").setAsString("login");
        log->paramByName("FLG").setAsString("");
        log->paramByName("LOGTXT").setAsString("");
        log->executeProc();
        return computerId;
    } catch (const std::exception&) {
        // A failure in either procedure ends here, so 0 can also mean that the description was
        // stored but the log entry was not.
        return 0;
    }
}

}  // namespace plexa::reference
