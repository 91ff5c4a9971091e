#pragma once
// The process environment: variables, the command line, computer and user name.
#include <optional>
#include <string>
#include <vector>

namespace plexa::platform {

// The value of an environment variable; empty when it is not set.
std::string environmentVariable(const std::string& name);
// nullopt when the variable is not set (an empty value is a value).
std::optional<std::string> findEnvironmentVariable(const std::string& name);

struct TCommandLine {
    std::string programPath;
    std::vector<std::string> arguments;
};

// The command line of this process as the system reports it (Linux:
// /proc/self/cmdline), unless a test has set one with setCommandLineOverride.
TCommandLine processCommandLine();
// Replaces the command line that processCommandLine reports; nullopt goes
// back to the real one.
void setCommandLineOverride(std::optional<TCommandLine> commandLine);

// The host name of this computer; empty when it cannot be read.
std::string computerName();
// The login name of the user running the process: $USER, else the password
// database entry of the real user id (Windows: %USERNAME%, else the account
// name); empty when neither is known.
std::string userName();

}  // namespace plexa::platform
