#include "session/SessionState.h"

namespace plexa {

TSessionState& Session() {
    static TSessionState state;
    return state;
}

TInstallationSettings& InstallationSettings() {
    static TInstallationSettings settings;
    return settings;
}

}  // namespace plexa
