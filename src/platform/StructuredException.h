#pragma once
// Windows: how a failure leaves the DLL. No C++ exception may cross into a
// host (it kills the host, and a host of another compiler can never catch
// it); a structured exception is what every Windows host can catch.

namespace plexa::platform {

// Raises a non-continuable structured exception with the given code and the
// message as its one argument. The message must outlive the raise: the host
// reads it after this frame is gone.
[[noreturn]] void RaiseStructuredException(unsigned long code, const char* message);

}  // namespace plexa::platform
