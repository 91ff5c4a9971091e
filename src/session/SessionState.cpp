/*
 * Hands out mutable references to the session and the installation settings in their module slots.
 */
#include "session/SessionState.h"
#include "platform/ModuleState.h"

namespace plexa {

TSessionState& Session() {
    return ModuleSlot<TSessionState>();
}

TInstallationSettings& InstallationSettings() {
    return ModuleSlot<TInstallationSettings>();
}

}  // namespace plexa
