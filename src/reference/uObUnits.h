#pragma once
// Organisational units: the switch for working by units, kept in the
// variable registry as "ObUnitWork" so that payment preparation reads it by
// name.
namespace plexa::reference {

inline constexpr int kObUnitWorkId = 12002;
inline constexpr const char* kObUnitWorkName = "ObUnitWork";

// Registers "ObUnitWork" (boolean, false) unless the registry has it. Runs
// when the library is loaded; safe to call again.
void RegisterObUnitWork();

// Reads the work-by-units switch from the system strings into "ObUnitWork".
void ReadObUnits();

// The value of "ObUnitWork".
bool ObUnitWork();

}  // namespace plexa::reference
