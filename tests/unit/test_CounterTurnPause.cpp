// The pause of a desk that a counter's release woke, before it tries the
// counter: a random share of the spread for a desk that has just started
// waiting, less the longer it has waited, none once it has waited long.
#include <gtest/gtest.h>

#include <chrono>

#include "payments/uDocCountLocker.h"

namespace {

using namespace plexa::payments;
using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(CounterTurnPause, ShrinksWithTheWaitingAndFollowsTheDraw) {
    struct Case {
        milliseconds waited;
        double draw;
        microseconds pause;
    };
    const microseconds spread = kTurnSpread;
    const milliseconds until = kTurnSpreadUntil;
    const Case cases[] = {
        {milliseconds{0}, 0.0, microseconds{0}},
        {milliseconds{0}, 0.5, spread / 2},
        {milliseconds{0}, 0.999999, spread - microseconds{1}},
        {until / 2, 1.0, spread / 2},
        {until / 2, 0.5, spread / 4},
        {until, 0.999, microseconds{0}},
        {until * 10, 0.999, microseconds{0}},
        // Out of range draws stay within the spread.
        {milliseconds{0}, -1.0, microseconds{0}},
        {milliseconds{0}, 7.0, spread},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.waited.count()) + " ms waited, draw " + std::to_string(c.draw));
        EXPECT_NEAR(static_cast<double>(TurnPause(c.waited, c.draw).count()), static_cast<double>(c.pause.count()), 1.0);
    }
}

TEST(CounterTurnPause, ALongerWaiterNeverPausesLongerForTheSameDraw) {
    for (double draw : {0.1, 0.5, 0.9})
        for (milliseconds waited{0}; waited < kTurnSpreadUntil + milliseconds{20}; waited += milliseconds{10})
            EXPECT_LE(TurnPause(waited + milliseconds{10}, draw), TurnPause(waited, draw)) << waited.count() << " ms";
}

}  // namespace
