#pragma once
// The system's text of a Windows error code, without its line break.
#include <string>

namespace plexa::platform {

std::string windowsMessage(unsigned long errorCode);

}  // namespace plexa::platform
