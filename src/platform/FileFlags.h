#pragma once
// Flags of open() that every file of the library takes: not inherited by a
// child process, and on Windows in binary mode (text mode would write each
// "\n" as "\r\n" and stop reading at a Ctrl-Z byte).
#include <fcntl.h>

namespace plexa::platform {

#ifdef _WIN32
inline constexpr int kOpenFlags = O_BINARY | O_NOINHERIT;
#else
inline constexpr int kOpenFlags = O_CLOEXEC;
#endif

}  // namespace plexa::platform
