/*
 * Stops with an error that shows both times when the workstation's clock is too far from the
 * server's.
 */
#include "reference/uCommonDBChecks.h"

#include <cmath>

#include "platform/Cp1251.h"
#include "reference/CommonDBTasks.h"

namespace plexa::reference {

void CommonDBChecks::CheckCorrectTime() { CheckTimes(CommonDBTasks::GetServerNow(), dates::workstationNow()); }

void CommonDBChecks::CheckTimes(dates::TDateTime server, dates::TDateTime local) {
    // The times count in days, so 0.0125 is 0.0125 * 1440 = 18 minutes. Being ahead or behind
    // counts alike, and exactly the limit still passes.
    if (std::fabs(server - local) <= kAllowedDifference) return;
    std::string message{"Датата и часът на вашият компютър се различават от датата и часът на сървъра."_w};
    message += '\r';
    message += std::string("Сървър: "_w) + dates::formatDateTimeSeconds(server);
    message += '\r';
    message += std::string("Лок. комп.: "_w) + dates::formatDateTimeSeconds(local);
    throw EVisDatabaseTimeDifference(message);
}

}  // namespace plexa::reference
