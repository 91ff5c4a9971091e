/*
 * Turns messages into UTF-8 lines and appends them to a file or to standard error, as long as an
 * atomic switch is on. The switch gets its first value from the environment and can be changed
 * later from any thread. A message is converted before the lock is taken, and written while it is
 * held, so lines of different threads do not mix.
 */
#include "platform/DebugTrace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/Cp1251.h"

namespace plexa {

namespace {

// Being a local static, the switch is ready even for a static initialiser in another source file
// that traces first.
std::atomic<bool>& TraceSwitch() {
    static std::atomic<bool> enabled{IsDebugSwitchOn(std::getenv("VistrelDebug"))};
    return enabled;
}

// Read the switch while the library loads, as a host expects, not only at
// the first message.
[[maybe_unused]] const bool kSwitchReadAtLoad = TraceSwitch().load();

std::mutex& TraceLock() {
    static std::mutex lock;
    return lock;
}

// Only line ends at the end are dropped: "a\r\n" becomes "a\n", while a break inside the text
// stays.
std::string AsOneLine(const std::string& text) {
    std::string line = cp1251::toUtf8(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    line += '\n';
    return line;
}

}  // namespace

bool IsDebugSwitchOn(const char* value) noexcept {
    if (value == nullptr) return false;
    // The tests run left to right and stop at the first mismatch, so a shorter value is not read
    // past its zero byte.
    return (value[0] == 'o' || value[0] == 'O') && (value[1] == 'n' || value[1] == 'N') &&
           value[2] == '\0';
}

bool DebugTraceEnabled() noexcept { return TraceSwitch().load(); }

void SetDebugTraceEnabled(bool enabled) noexcept { TraceSwitch().store(enabled); }

void DebugTrace(const std::string& text) {
    if (!DebugTraceEnabled()) return;
    const std::string line = AsOneLine(text);
    std::lock_guard guard(TraceLock());
    const char* fileName = std::getenv("PLEXA_TRACE_FILE");
    if (fileName != nullptr && *fileName != '\0') {
        // The file is opened anew for each message, in append mode; when it cannot be opened, the
        // line goes to standard error below.
        if (std::FILE* file = std::fopen(fileName, "ab")) {
            std::fwrite(line.data(), 1, line.size(), file);
            std::fclose(file);
            return;
        }
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace plexa
