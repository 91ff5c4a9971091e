#pragma once
// The last error text of the library: the message of the most recently
// constructed EPlexaNoUIException.
#include <string>

namespace plexa::api {

const std::string& LastErrorText();
void SetLastErrorText(const std::string& text);
void ClearLastErrorText();

}  // namespace plexa::api
