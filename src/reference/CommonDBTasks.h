#pragma once
// Small database tasks of the reference data: the server's clock and the
// registration of this workstation in the action log.
#include <string>

#include "data/DateUtils.h"

namespace plexa::reference {

struct TWorkstationIdentity {
    std::string computerName;
    std::string macAddress;
    std::string ipAddresses;
    std::string userName;
    std::string volume;
    std::string hostName;
};

struct CommonDBTasks {
    // The server's current date and time.
    static dates::TDateTime GetServerNow();

    // What this computer tells about itself; a value that cannot be
    // obtained falls back to its placeholder or the empty text.
    static TWorkstationIdentity ReadWorkstationIdentity();
    // "<computer> :MAC=<mac>;IP=<ips>;WL:<user>;Vol=<volume>;Host=<host>".
    static std::string WorkstationDescription(const TWorkstationIdentity& identity);

    // Registers the workstation and writes its "login" entry in the action
    // log; returns the computer identifier, 0 when anything failed. Never
    // raises.
    static int RegisterWorkstation(int userId);
    static int RegisterWorkstation(int userId, const std::string& description);
};

}  // namespace plexa::reference
