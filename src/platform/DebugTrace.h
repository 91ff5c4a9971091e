#pragma once
// Debug messages. With the environment variable VistrelDebug set to "on" (in
// any letter case) when the library is loaded, each message becomes one line
// on standard error, or in the file named by PLEXA_TRACE_FILE when that is
// set. Otherwise messages are dropped. Never pass passwords or other secrets.
#include <string>
#include <string_view>

namespace plexa {

// True for exactly "on" in any letter case, the value that turns tracing on.
bool IsDebugSwitchOn(const char* value) noexcept;

// Whether messages are written; initially from VistrelDebug at load time.
bool DebugTraceEnabled() noexcept;
// Turns tracing on or off for the rest of the process (tests, hosts).
void SetDebugTraceEnabled(bool enabled) noexcept;

// Writes the Windows-1251 text as one UTF-8 line when tracing is on.
void DebugTrace(const std::string& text);

}  // namespace plexa
