#pragma once
// plexa-desk day-report: what a cashier hands over at closing, read from
// the documents and lines of the day.
#include <string>
#include <vector>

namespace desk {

int DayReportCommand(const std::vector<std::string>& args);

}  // namespace desk
