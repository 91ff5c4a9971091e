#include "platform/StructuredException.h"

#include <windows.h>

namespace plexa::platform {

void RaiseStructuredException(unsigned long code, const char* message) {
    const ULONG_PTR arguments[1] = {reinterpret_cast<ULONG_PTR>(message)};
    RaiseException(code, EXCEPTION_NONCONTINUABLE, 1, arguments);
    // A non-continuable exception never comes back here; should a handler
    // try, the system raises another exception instead.
    ExitProcess(static_cast<UINT>(code));
}

}  // namespace plexa::platform
