/*
 * Gives the whole program one session state, created on first use.
 */
#include "data/SessionState.h"

namespace plexa {

TSessionState& Session() {
    static TSessionState state;
    return state;
}

}  // namespace plexa
