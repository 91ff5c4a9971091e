// The pause of a desk that a counter's release woke, before it tries the
// counter: a random share of the spread, whose ceiling falls with the
// waiting to a least share that long waiters keep.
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
        double shareOfSpread;
    };
    const milliseconds until = kTurnSpreadUntil;
    const Case cases[] = {
        {milliseconds{0}, 0.0, 0.0},
        {milliseconds{0}, 0.5, 0.5},
        {milliseconds{0}, 0.999999, 0.999999},
        {until / 2, 1.0, 0.5},
        {until / 2, 0.5, 0.25},
        {until, 1.0, kLeastTurnShare},
        {until * 10, 1.0, kLeastTurnShare},
        {until * 10, 0.5, kLeastTurnShare / 2},
        {until * 10, 0.0, 0.0},
        // Out of range draws stay within the spread.
        {milliseconds{0}, -1.0, 0.0},
        {milliseconds{0}, 7.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.waited.count()) + " ms waited, draw " + std::to_string(c.draw));
        EXPECT_NEAR(static_cast<double>(TurnPause(c.waited, c.draw).count()),
                    c.shareOfSpread * static_cast<double>(kTurnSpread.count()), 1.0);
    }
}

TEST(CounterTurnPause, ALongerWaiterNeverPausesLongerForTheSameDraw) {
    for (double draw : {0.1, 0.5, 0.9})
        for (milliseconds waited{0}; waited < kTurnSpreadUntil + milliseconds{50}; waited += milliseconds{25})
            EXPECT_LE(TurnPause(waited + milliseconds{25}, draw), TurnPause(waited, draw)) << waited.count() << " ms";
}

TEST(CounterTurnPause, TwoLongWaitersStillDrawTheirTurns) {
    const milliseconds longWait = kTurnSpreadUntil * 5;
    EXPECT_GT(TurnPause(longWait, 0.9), TurnPause(longWait, 0.1));
    EXPECT_GT(TurnPause(longWait, 0.1), microseconds{0});
}

}  // namespace
