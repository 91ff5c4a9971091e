#pragma once
// Administrative commands that need the library's own code beyond the 15
// exports (applying a settlement, showing a document as the library reads
// it) run it from the static core that plexa-desk carries, initialised and
// logged in as the exports do it. The loaded library is not used for them.
#include <functional>

#include "DeskSession.h"

namespace desk {

// Initialises the core with the session, logs the operator in, runs the
// work and deinitialises. Prints the failure of any step (as "plexa-desk:
// <what> failed: ...") and returns the exit code: 0; 3 when the session
// cannot be opened; 4 for a document that is not there; else 1.
int RunInCore(const SessionOptions& session, const char* what, const std::function<void()>& work);

}  // namespace desk
