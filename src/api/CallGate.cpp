/*
 * Admits one thread at a time: constructing a TCallGate claims the shared gate or throws, and
 * destroying the outermost one frees it.
 */
#include "api/CallGate.h"

#include <atomic>
#include <string>
#include <thread>

#include "platform/ModuleState.h"
#include "plexanoui.h"

namespace plexa::api {

const char* const kConcurrentCallMessage =
    "PlexaNoUI: Another thread is inside the library; call it from one thread at a time.";

namespace {

struct TGateState {
    std::atomic<std::thread::id> owner{};
    int depth = 0;  // touched only by the owner
};

TGateState& Gate() { return ModuleSlot<TGateState>(); }

// Raised without storing its message as the last error text.
class EConcurrentCall final : public EPlexaNoUIException {
public:
    EConcurrentCall() : EPlexaNoUIException(Stored{}, kConcurrentCallMessage) {}
};

}  // namespace

TCallGate::TCallGate() {
    TGateState& gate = Gate();
    const std::thread::id self = std::this_thread::get_id();
    // Only this thread ever stores its own id, so a match means a nested call.
    if (gate.owner.load(std::memory_order_acquire) == self) {
        ++gate.depth;
        return;
    }
    std::thread::id nobody{};
    // A second thread fails at once instead of waiting; since the constructor throws, no
    // destructor runs to lower depth.
    if (!gate.owner.compare_exchange_strong(nobody, self, std::memory_order_acquire)) throw EConcurrentCall();
    gate.depth = 1;
}

TCallGate::~TCallGate() {
    TGateState& gate = Gate();
    // A nested exit, depth 2 to 1, keeps the owner.
    if (--gate.depth == 0) gate.owner.store(std::thread::id{}, std::memory_order_release);
}

}  // namespace plexa::api
