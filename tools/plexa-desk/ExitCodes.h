#pragma once
// The exit codes of plexa-desk, one per kind of outcome, so that a script
// can tell a refusal from a typing mistake or a database that is down.
namespace desk {

inline constexpr int kExitDone = 0;         // the command did its work
inline constexpr int kExitRefused = 1;      // the library (or a rule it keeps) refused
inline constexpr int kExitUsage = 2;        // a wrong call or wrong input
inline constexpr int kExitUnreachable = 3;  // the database unreachable or the login refused
inline constexpr int kExitNotFound = 4;     // what the command names does not exist
inline constexpr int kExitInterrupted = 130;  // Ctrl-C (128 + SIGINT)

}  // namespace desk
