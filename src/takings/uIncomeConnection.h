#pragma once
// IncomeConnection: whether this cash desk keeps the takings of the sibling
// applications in step with its tax orders and payments. The switch is
// decided once per process from system strings 14001 and 14002.
#include <cstdint>
#include <string>

#include "platform/Exceptions.h"

namespace plexa::takings {

// A failure of the reference data loads of the global init procedure; the
// message names the step in front of the cause.
PLEXA_DECLARE_EXCEPTION(EIncomeInitException, Exception);

struct IncomeConnection {
    static constexpr int16_t kIncomeSwitch = 14001;
    static constexpr int16_t kIncomeSwitchConfirm = 14002;

    // The first call of the process reads the two switches and, when both
    // are on, runs the global init procedure; later calls do nothing.
    // A failing procedure leaves the switch undecided, so that the next
    // initialisation tries again.
    static void Initialise();
    static bool Enabled();
    // Whether a setting's text turns a switch on: a number whose lowest
    // byte is not 0 (a missing or non-numeric text is 0).
    static bool SwitchOn(const std::string& text);

    // Reloads the VAT groups and the registration data, checks the clock
    // against the server again and prepares the "VisIncomes" temporary
    // folder.
    static void GlobalInitProcedure();
};

}  // namespace plexa::takings
