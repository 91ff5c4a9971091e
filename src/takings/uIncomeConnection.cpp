/*
 * Decides whether takings are kept and, if so, loads and prepares what they need. Initialise has
 * to run before Enabled, which only reports the stored flag and is false until then.
 */
#include "takings/uIncomeConnection.h"

#include "platform/ModuleState.h"
#include "reference/uCommonDBChecks.h"
#include "reference/uDDSValues.h"
#include "reference/uRegInfo.h"
#include "reference/uSystemString.h"
#include "session/TempFolder.h"

namespace plexa::takings {
namespace {

struct TIncomeConnectionState {
    bool decided = false;
    bool enabled = false;
};

TIncomeConnectionState& State() { return ModuleSlot<TIncomeConnectionState>(); }

std::string MessageOf(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Exception*>(&e)) return own->message();
    return e.what();
}

// Puts the step's name in front of the cause. Only the two reference loads go through here;
// exceptions of the clock check and the folder creation pass on unchanged.
template <typename Step>
void RunPrefixed(const char* prefix, Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        throw EIncomeInitException(prefix + MessageOf(e));
    }
}

}  // namespace

bool IncomeConnection::SwitchOn(const std::string& text) {
    int value = 0;
    if (!reference::SystemString::TextToInt(text, value)) return false;
    // Only the lowest byte counts: 256 is off, 257 and -1 are on. The cast to unsigned gives
    // negative numbers a defined bit pattern before masking.
    return (static_cast<unsigned>(value) & 0xFFu) != 0;
}

bool IncomeConnection::Enabled() { return State().enabled; }

void IncomeConnection::Initialise() {
    TIncomeConnectionState& state = State();
    if (state.decided) return;
    // The second switch is read only when the first is on.
    const bool enabled = SwitchOn(reference::SystemString::ReadStr(kIncomeSwitch)) &&
                         SwitchOn(reference::SystemString::ReadStr(kIncomeSwitchConfirm));
    if (enabled) GlobalInitProcedure();
    // Both fields are stored only after the procedure has returned. An exception from it skips
    // them, so Enabled stays false and the next Initialise reads the switches again.
    state.enabled = enabled;
    state.decided = true;
}

void IncomeConnection::GlobalInitProcedure() {
    RunPrefixed("uInitManager.GlobalInitProcedure.uDDSValues: ", [] { reference::InitDDS(); });
    RunPrefixed("uInitManager.GlobalInitProcedure.uRegInfo: ", [] { reference::ReadRegInfo(); });
    // Without windows to show the clock message in, a second difference
    // fails the initialisation with that message.
    reference::CommonDBChecks::CheckCorrectTime();
    session::TempFolder::Prepare("VisIncomes");
}

}  // namespace plexa::takings
