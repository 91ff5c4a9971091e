/*
 * Reads facts about the process and its computer from the system, with separate code for Windows
 * and for POSIX. The command line is the one item with shared state: an optional replacement
 * guarded by a mutex, looked at before the system is asked. The other functions keep nothing and
 * ask the system at each call. Failures come back as empty values, not as exceptions of their own.
 */
#include "platform/Environment.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

namespace plexa::platform {
namespace {

std::mutex& overrideMutex() {
    static std::mutex m;
    return m;
}

// Hold overrideMutex while using the returned reference; the lock is not taken here.
std::optional<TCommandLine>& commandLineOverride() {
    static std::optional<TCommandLine> value;
    return value;
}

#ifdef _WIN32
// Windows hands a program its command line as one text; the C runtime has
// already split it by the system's quoting rules.
TCommandLine readProcCommandLine() {
    TCommandLine result;
    char path[MAX_PATH * 4] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // A returned length equal to the buffer size means the path was cut off; programPath then
    // stays empty instead of holding half a path.
    if (length > 0 && length < sizeof path) result.programPath.assign(path, length);
    for (int i = 1; i < __argc && __argv; ++i) result.arguments.emplace_back(__argv[i]);
    return result;
}
#else
// The arguments of /proc/self/cmdline are separated (and ended) by zero bytes.
TCommandLine readProcCommandLine() {
    TCommandLine result;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    if (!in) return result;
    // Read to the end of the stream, because files under /proc do not report their size in
    // advance.
    const std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (start < raw.size()) {
        // Two zero bytes in a row yield an empty argument, which is kept: "p\0\0x\0" splits into
        // "p", "" and "x". The closing zero adds no part, since start then equals the size.
        std::string::size_type end = raw.find('\0', start);
        if (end == std::string::npos) end = raw.size();
        parts.emplace_back(raw, start, end - start);
        start = end + 1;
    }
    if (!parts.empty()) {
        result.programPath = parts.front();
        result.arguments.assign(parts.begin() + 1, parts.end());
    }
    return result;
}
#endif

}  // namespace

std::optional<std::string> findEnvironmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    // Copied at once, because a later change of the environment may invalidate the pointer from
    // getenv.
    return std::string(value);
}

std::string environmentVariable(const std::string& name) {
    return findEnvironmentVariable(name).value_or(std::string());
}

TCommandLine processCommandLine() {
    {
        std::lock_guard lock(overrideMutex());
        // The copy is made under the lock, so a concurrent setCommandLineOverride cannot change it
        // halfway. The lock is released before the system is read.
        if (commandLineOverride()) return *commandLineOverride();
    }
    return readProcCommandLine();
}

void setCommandLineOverride(std::optional<TCommandLine> commandLine) {
    std::lock_guard lock(overrideMutex());
    commandLineOverride() = std::move(commandLine);
}

#ifdef _WIN32
std::string computerName() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    return GetComputerNameA(name, &size) ? std::string(name, size) : std::string();
}

std::string userName() {
    if (auto user = findEnvironmentVariable("USERNAME"); user && !user->empty()) return *user;
    char name[257] = {};
    DWORD size = sizeof name;
    // GetUserNameA counts the closing zero in size, unlike GetComputerNameA above, hence the minus
    // 1.
    return GetUserNameA(name, &size) && size > 0 ? std::string(name, size - 1) : std::string();
}
#else
std::string computerName() {
    char name[HOST_NAME_MAX + 1] = {};
    // One byte less is offered than the array holds, so the last byte stays zero even if a long
    // name is cut off without a terminator.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string userName() {
    if (auto user = findEnvironmentVariable("USER"); user && !user->empty()) return *user;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no size; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is reported as success with found left null, so both are tested. The
    // name points into buffer and must be copied out before the function returns.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_name)
        return {};
    return found->pw_name;
}
#endif

}  // namespace plexa::platform
