#pragma once
// Questions plexa-desk asks the person at the terminal before a step that
// cannot be undone.
#include <string>

namespace desk {

enum class Answer { Yes, No, NoTerminal };

// Asks on standard error and reads the answer from standard input when
// that is a terminal; "y", "yes", "д" or "да" is Yes, anything else No.
Answer AskOnTerminal(const std::string& question);

// Asks before a step: -1 to go on (yes given, or answered Yes); else the
// exit code to stop with after saying "nothing was <undone>" (1 for a No, 2
// without a terminal, where --yes agrees).
int AgreeOrStop(const std::string& question, bool yes, const char* undone);

}  // namespace desk
