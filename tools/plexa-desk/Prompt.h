#pragma once
// Questions plexa-desk asks the person at the terminal before a step that
// cannot be undone.
#include <string>

namespace desk {

enum class Answer { Yes, No, NoTerminal };

// Asks on standard error and reads the answer from standard input when
// that is a terminal; "y", "yes", "д" or "да" is Yes, anything else No.
Answer AskOnTerminal(const std::string& question);

}  // namespace desk
