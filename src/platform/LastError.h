#pragma once
// The last error text of the library: the message of the most recently
// constructed EPlexaNoUIException.
#include <exception>
#include <string>

namespace plexa {

const std::string& LastErrorText();
void SetLastErrorText(const std::string& text);
void ClearLastErrorText();

// The class name and message of an exception applied to a "%s..%s" format;
// the class of an exception from outside the library is "Exception".
std::string WrappedText(const char* format, const std::exception& e);

}  // namespace plexa
