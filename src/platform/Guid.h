#pragma once
#include <string>

namespace plexa {

// A new random identifier in the usual text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case hexadecimal).
std::string NewGuidText();

}  // namespace plexa
