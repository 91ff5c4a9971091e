#include "platform/ModuleState.h"

namespace plexa {

ModuleState& ModuleState::Instance() {
    // Destroyed when the library is unloaded, which closes its connection.
    static ModuleState state;
    return state;
}

ModuleState::~ModuleState() {
    loadSteps_.clear();
    Reset();
}

void ModuleState::Reset() {
    std::vector<std::unique_ptr<Base>> doomed;
    {
        std::lock_guard<std::mutex> guard(lock_);
        doomed.swap(slots_);
        index_.clear();
        ++generation_;
    }
    // Newest first: a later slot may refer to an earlier one.
    while (!doomed.empty()) doomed.pop_back();
    for (void (*step)() : loadSteps_) step();
}

void ModuleState::AddLoadStep(void (*step)()) {
    loadSteps_.push_back(step);
    step();
}

}  // namespace plexa
