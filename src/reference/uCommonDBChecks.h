#pragma once
// Checks of the database environment that initialisation runs.
#include "data/DateUtils.h"
#include "platform/Exceptions.h"

namespace plexa::reference {

PLEXA_DECLARE_EXCEPTION(EVisDatabaseTimeDifference, Exception);

struct CommonDBChecks {
    // The largest difference between the workstation's and the server's
    // clock that is accepted: 18 minutes.
    static constexpr dates::TDateTime kAllowedDifference = 0.0125;

    // Raises EVisDatabaseTimeDifference when the workstation's clock is more
    // than 18 minutes away from the server's.
    static void CheckCorrectTime();
    // The same comparison for two given moments.
    static void CheckTimes(dates::TDateTime server, dates::TDateTime local);
};

}  // namespace plexa::reference
