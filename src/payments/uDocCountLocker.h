#pragma once
// The lock of a document counter, shared by every cash desk of the
// database: DC_LOCKED of the counter's row in DocCounts, set and cleared on
// a connection of its own so that the change is committed at once and seen
// by every desk. The database refuses to lock a locked row.
//
// The connection is opened with the settings of the library connection at
// the first lock and kept for the session (each attach costs an
// authentication round); it is opened again when the library connection
// changes or the kept one fails.
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/Exceptions.h"

namespace plexa::payments {

// A counter: its counter set (DC_ID) and document type (DC_DOCTYPE).
struct TDocCounterKey {
    int32_t CounterSet = 0;
    int32_t DocType = 0;
    bool operator==(const TDocCounterKey&) const = default;
};

struct TDocCountLocker {
    // True when this desk has locked the counter; false when it is busy
    // (locked by another desk, or in the middle of another desk's update).
    // Raises "Failed to establish new connection to the db." + character 30
    // + the server's text when the connection cannot be opened, and passes
    // on any other failure.
    static bool Lock(int32_t counterSet, int32_t docType);
    // Clears the lock; any failure is passed on.
    static void Unlock(int32_t counterSet, int32_t docType);

    // The counters this desk locked whose release has not been committed
    // yet. Numbering releases a counter inside the payment's transaction,
    // so the release lands with the payment's commit; when the payment is
    // rolled back the counter stays locked in the database and the desk
    // must unlock it itself (the count went back with the rollback, so no
    // number repeats).
    static const std::vector<TDocCounterKey>& HeldLocks();
    // After the payment's commit: the releases landed.
    static void ForgetHeldLocks();
    // After the payment's roll back: unlocks every held counter. Failures
    // are traced, not raised (the failure that ended the payment matters).
    static void ReleaseHeldLocks() noexcept;

    // The event that a counter's release (DC_LOCKED from 1 to 0) posts.
    static std::string ReleaseEventName(int32_t counterSet, int32_t docType);

    // Closes the kept lock connection and the event attachment (end of the
    // session; the next lock opens them again).
    static void CloseConnections() noexcept;
};

// Keeps the counters locked during a payment's transaction honest: create
// it before the transaction starts, call Committed() right after the
// commit; destroyed without that (after the roll back), it unlocks the
// counters locked since it was created. Destroyed while the transaction is
// still open it unlocks nothing, since the payment's own uncommitted
// release holds the row.
class TDocCountLockScope {
public:
    TDocCountLockScope();
    ~TDocCountLockScope();
    TDocCountLockScope(const TDocCountLockScope&) = delete;
    TDocCountLockScope& operator=(const TDocCountLockScope&) = delete;
    void Committed() noexcept;

private:
    std::size_t heldBefore_ = 0;
    bool committed_ = false;
};

// The timing of waiting for a locked counter: attempts at most AttemptWait
// apart; the operator is asked after WaitsBeforeQuestion waits, and a No
// buys WaitsAfterNo waits more. Tests shorten it.
struct TCounterWaitTiming {
    std::chrono::milliseconds AttemptWait{2250};
    int WaitsBeforeQuestion = 20;
    int WaitsAfterNo = 8;
};
TCounterWaitTiming& CounterWaitTiming();

// The question asked when a counter stays locked.
std::string CounterLockedQuestion();

// Every desk waiting for a counter is woken by the same release, and the
// first attempt to reach the database wins. Left to the order in which the
// server delivers the event, the same desks win again and again and one
// desk can wait for a hundred payments of the others. So waiting desks
// stand in a line (DOCCOUNT_WAITS, a ticket each, in the order they began
// to wait) and at a release only the first tries. A desk that could not
// take a ticket pauses a random share of kTurnSpread instead, the share's
// ceiling falling from all of it to kLeastTurnShare over the first
// kTurnSpreadUntil of its waiting: such desks take their turns in a random
// order, the longer waiters first. `draw` is uniform in [0, 1).
inline constexpr std::chrono::microseconds kTurnSpread{1500};
inline constexpr std::chrono::milliseconds kTurnSpreadUntil{500};
inline constexpr double kLeastTurnShare = 0.25;
std::chrono::microseconds TurnPause(std::chrono::milliseconds waited, double draw);

// Locks the counter, waiting while it is busy. A desk that comes while
// others wait, or finds the counter locked, takes its place in the line and
// wakes as soon as the counter is released (a database event); it looks
// whether the counter is free and whether it is first in the line and, if
// so, tries again. Every attempt but one leaves the counter to the desks
// that wait longer: without a release for AttemptWait a desk tries out of
// turn (a desk before it that died leaves its ticket; that lock drops every
// ticket before the locking desk's). After the waits of the timing the
// operator is asked whether to unlock; Yes unlocks and tries again (and
// asks again after the next failure), No waits WaitsAfterNo more. Returns
// only once locked; failures other than "busy" are passed on.
void LockWaiting(int32_t counterSet, int32_t docType);

// The steps of waiting for a counter, for a trace kept outside the library
// (a benchmark that looks at why a desk waited): nothing is noted unless an
// observer is set. `value` is the step's figure: how an attempt went (0
// locked, 1 refused: locked by another desk, 2 its row in another desk's
// open transaction, 3 left to desks that wait longer), the ticket taken,
// whether a release woke the wait (1) or the time ran out (0), the desk's
// place in the line a look found (0: first; -1 when the counter was
// locked), the ticket
// of a desk that begins an attempt (0 without one).
enum class TCounterWaitStep : uint8_t { Tried, TicketTaken, WaitEnded, Looked, Trying };
using TCounterWaitObserver = void (*)(TCounterWaitStep step, int32_t value);
void ObserveCounterWaits(TCounterWaitObserver observer);

}  // namespace plexa::payments
