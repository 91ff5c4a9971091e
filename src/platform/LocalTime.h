#pragma once
// Calendar time in the workstation's time zone.
#include <ctime>

namespace plexa::platform {

// The local calendar time of a moment; a moment the system cannot convert
// gives the zero calendar.
std::tm localTimeOf(std::time_t seconds);

}  // namespace plexa::platform
