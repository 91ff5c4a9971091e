#include "payments/uDocCountLocker.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include "data/ConnectionFactory.h"
#include "data/DbEventWaiter.h"
#include "data/SimpleQuery.h"
#include "data/TransactionScope.h"
#include "platform/Confirmation.h"
#include "platform/Cp1251.h"
#include "platform/DebugTrace.h"
#include "platform/ModuleState.h"

namespace plexa::payments {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kLockSql =
    "update DOCCOUNTS set DC_LOCKED = 1 where (DC_DOCTYPE = :DC_DOCTYPE) and (DC_ID = :DC_ID)";
constexpr const char* kUnlockSql =
    "update DOCCOUNTS set DC_LOCKED = 0 where (DC_DOCTYPE = :DC_DOCTYPE) and (DC_ID = :DC_ID)";
// The lock that leaves a free counter to the desks waiting before this one
// (tickets below DW_TICKET): then it changes no row, so that it never holds
// the counter's row while the desk whose turn it is locks. A locked counter
// it tries as the plain lock does, for the database to refuse. It returns
// DC_LOCKED, null when it changed nothing.
constexpr const char* kLockInLineSql =
    "update DOCCOUNTS c set DC_LOCKED = 1 where (DC_DOCTYPE = :DC_DOCTYPE) and (DC_ID = :DC_ID) and (c.DC_LOCKED = 1 "
    "or not exists (select 1 from DOCCOUNT_WAITS w where w.DC_ID = c.DC_ID and w.DC_DOCTYPE = c.DC_DOCTYPE and "
    "w.DW_TICKET < :DW_TICKET)) returning DC_LOCKED";
constexpr const char* kPeekSql =
    "select DC_LOCKED from DOCCOUNTS where (DC_DOCTYPE = :DC_DOCTYPE) and (DC_ID = :DC_ID)";
// The counter's lock and how many desks wait before the ticket DW_TICKET
// (its place in the line: 0 is first). Only the tickets before it are read,
// so that a look that waits for other desks' uncommitted changes waits for
// the desks ahead (a lock that drops its ticket), never for the tickets
// that newcomers are taking behind it.
constexpr const char* kPeekWithTurnSql =
    "select c.DC_LOCKED, (select count(*) from DOCCOUNT_WAITS w where w.DC_ID = c.DC_ID and "
    "w.DC_DOCTYPE = c.DC_DOCTYPE and w.DW_TICKET < :DW_TICKET) from DOCCOUNTS c where (c.DC_DOCTYPE = "
    ":DC_DOCTYPE) and (c.DC_ID = :DC_ID)";
constexpr const char* kTakeTicketSql =
    "insert into DOCCOUNT_WAITS (DW_TICKET, DC_ID, DC_DOCTYPE) values (gen_id(DW_TICKET_GEN, 1), :DC_ID, "
    ":DC_DOCTYPE) returning DW_TICKET";
// With the lock the desk's ticket goes, and those of any desks before it
// that did not take their turn (a desk that died while waiting).
constexpr const char* kDropTicketsSql =
    "delete from DOCCOUNT_WAITS where (DC_ID = :DC_ID) and (DC_DOCTYPE = :DC_DOCTYPE) and (DW_TICKET <= :DW_TICKET)";
constexpr const char* kDropTicketSql = "delete from DOCCOUNT_WAITS where DW_TICKET = :DW_TICKET";
// The database exception of the trigger that refuses to lock a locked counter.
constexpr const char* kLockRefusal = "E_DOCCOUNT_LOCKED";

// The connections of the counters, opened with the library connection's
// settings and kept while those stay the same.
struct TCounterConnections {
    std::unique_ptr<data::TSimpleDatabase> lock;
    std::string lockOf;
    std::unique_ptr<data::TSimpleDatabase> peek;
    std::string peekOf;
    std::unique_ptr<data::IDbEventWaiter> events;
    std::string eventsOf;
    // The settings of a lock connection whose database has no line of waiting desks.
    std::string noLineOf;
    std::vector<TDocCounterKey> held;
    std::minstd_rand turns{std::random_device{}()};
};

TCounterConnections& connections() { return ModuleSlot<TCounterConnections>(); }

struct TCounterWaitObserverSlot {
    TCounterWaitObserver observer = nullptr;
};

void note(TCounterWaitStep step, int32_t value) {
    if (const TCounterWaitObserver observer = ModuleSlot<TCounterWaitObserverSlot>().observer) observer(step, value);
}

// What identifies the database and login of the library connection.
std::string settingsKey(const data::TSimpleDatabase& db) {
    return std::to_string(db.dialect()) + '\n' + db.host() + '\n' + std::to_string(db.port()) + '\n' +
           db.database() + '\n' + db.userName() + '\n' + db.password();
}

// A connection of the counters with the library connection's settings,
// opened again when those changed or it was closed.
data::TSimpleDatabase& keptConnection(std::unique_ptr<data::TSimpleDatabase>& kept, std::string& keptOf) {
    data::TSimpleDatabase& library = data::DataManager().database();
    const std::string key = settingsKey(library);
    if (kept && (keptOf != key || !kept->connected())) kept.reset();
    if (!kept) {
        auto db = std::make_unique<data::TSimpleDatabase>(library.dialect());
        db->copySettings(library);
        if (!db->connected())
            throw Exception("Failed to establish new connection to the db." + std::string(1, '\x1e') +
                            db->lastError());
        kept = std::move(db);
        keptOf = key;
    }
    return *kept;
}

data::TSimpleDatabase& lockConnection() {
    TCounterConnections& c = connections();
    return keptConnection(c.lock, c.lockOf);
}

void dropLockConnection() noexcept {
    try {
        connections().lock.reset();
    } catch (...) {
    }
}

// A statement of the counter's row (or of its waiting desks), with the
// counter's key bound.
struct TCounterStatement {
    const char* sql;
    int32_t counterSet, docType;
    int32_t ticket = 0;  // bound as DW_TICKET where the statement has it

    // The rows when asked for them, else null.
    data::TDataSet* run(data::TSimpleQuery& query, bool withResult) const {
        query.paramByName("DC_DOCTYPE").setAsInteger(docType);
        query.paramByName("DC_ID").setAsInteger(counterSet);
        if (ticket > 0) query.paramByName("DW_TICKET").setAsInteger(ticket);
        return query.run(sql, withResult);
    }
};

// Whether the work of a transaction on the counter stands: given the rows
// of its last statement, false undoes it.
using TCounterCheck = std::function<bool(const data::TDataSet&)>;

// Ends the transaction of counter statements that its check refused.
struct TCounterWorkUndone {};

// The statements in one transaction of their own that never waits for
// another desk's transaction: a row that one holds is reported at once.
// The rows of the first one are kept in `result` when given; when `check`
// refuses them the transaction is rolled back before the others run, and
// the result is false.
bool runOn(data::TSimpleDatabase& db, const std::vector<TCounterStatement>& statements, data::TDataSet* result,
           const TCounterCheck& check) {
    try {
        data::RunInTransaction(db, data::TTransactionOptions::NoWait(), [&] {
            for (const TCounterStatement& statement : statements) {
                data::TSimpleQuery query(&db);
                const bool first = &statement == &statements.front();
                data::TDataSet* rows = statement.run(query, result && first);
                if (!first) continue;
                if (result && rows) *result = std::move(*rows);
                if (check && !check(*result)) throw TCounterWorkUndone{};
            }
        });
    } catch (const TCounterWorkUndone&) {
        return false;
    }
    return true;
}

// A kept connection that the server has dropped meanwhile (a restart, a
// network break while the desk was idle) is attached again once.
bool runCounterStatements(const std::vector<TCounterStatement>& statements, data::TDataSet* result = nullptr,
                          const TCounterCheck& check = {}) {
    const bool kept = connections().lock != nullptr;
    try {
        return runOn(lockConnection(), statements, result, check);
    } catch (const EDatabaseError& e) {
        if (!kept || !e.isConnectionLost()) throw;
        dropLockConnection();
        return runOn(lockConnection(), statements, result, check);
    }
}

void runCounterStatement(const char* sql, int32_t counterSet, int32_t docType) {
    runCounterStatements({{sql, counterSet, docType}});
}

// Whether a failure of a counter statement means that the counter is busy:
// the database's refusal to lock a locked counter, or a conflict with
// another desk's update of the row (two desks racing for a free counter:
// the loser gets an update conflict, not the refusal).
bool meansBusy(const EDatabaseError& e) {
    return e.isLockConflict() || e.isDeadlock() || e.exceptionName() == kLockRefusal;
}

// A failure that leaves the kept connection of no use.
void dropUnlessBusy(const EDatabaseError& e) noexcept {
    if (!meansBusy(e)) dropLockConnection();
}

data::IDbEventWaiter& eventWaiter() {
    TCounterConnections& c = connections();
    data::TSimpleDatabase& library = data::DataManager().database();
    const std::string key = settingsKey(library);
    if (c.events && c.eventsOf != key) c.events.reset();
    if (!c.events) {
        std::string why;
        c.events = data::OpenEventWaiter(library, &why);
        c.eventsOf = key;
        if (!c.events->deliversEvents())
            DebugTrace("Document counters: waiting without database events: " + why);
    }
    return *c.events;
}

void forgetHeld(const TDocCounterKey& key) {
    auto& held = connections().held;
    held.erase(std::remove(held.begin(), held.end(), key), held.end());
}

bool paymentTransactionOpen() {
    return data::HasDataManager() && data::DataManager().database().inTransaction();
}

void releaseFrom(std::size_t first) noexcept {
    try {
        auto& held = connections().held;
        if (first >= held.size()) return;
        if (paymentTransactionOpen()) {
            // The payment's own uncommitted release holds the row: unlocking
            // now would wait for this very desk. The counter stays locked.
            DebugTrace("Document counters: the payment's transaction is still open; its counters stay locked.");
            return;
        }
        const std::vector<TDocCounterKey> toRelease(held.begin() + static_cast<std::ptrdiff_t>(first), held.end());
        held.resize(first);
        for (const TDocCounterKey& key : toRelease) {
            try {
                TDocCountLocker::Unlock(key.CounterSet, key.DocType);
            } catch (const std::exception& e) {
                DebugTrace("Document counter " + std::to_string(key.CounterSet) + "/" + std::to_string(key.DocType) +
                           " could not be unlocked after the roll back: " + e.what());
            }
        }
    } catch (...) {
    }
}

// The operator's Yes: an unlock that meets another desk's update finds the
// counter in use by a live desk, so the waiting simply goes on.
void unlockAsked(int32_t counterSet, int32_t docType) {
    try {
        TDocCountLocker::Unlock(counterSet, docType);
    } catch (const EDatabaseError& e) {
        if (!meansBusy(e)) throw;
        DebugTrace(std::string("Document counter in use by another desk, not unlocked: ") + e.what());
    }
}

// How an attempt to lock the counter went.
enum class TLockOutcome : uint8_t {
    Locked,
    Refused,    // the counter is locked
    InUse,      // its row is in another desk's open transaction: a lock or a release on its way
    NotInTurn,  // free, but desks that began to wait earlier stand in the line
};

// Which waiting desks an attempt leaves the counter to.
enum class TLineRule : uint8_t {
    None,     // the line is not looked at
    Keep,     // every desk that began to wait before this one (every waiting desk, without a ticket)
    Overdue,  // none: no release came for a whole attempt's wait, so the desks
              // before this one are gone, and their tickets go with this desk's
};

TLockOutcome busyOutcome(const EDatabaseError& e) {
    return e.exceptionName() == kLockRefusal ? TLockOutcome::Refused : TLockOutcome::InUse;
}

// The lock that leaves the counter to the desks before this one (every
// waiting desk, for a desk without a ticket). With a ticket, the desk's own
// goes with the lock, in its transaction.
bool lockKeepingTheLine(int32_t counterSet, int32_t docType, int32_t ticket) {
    std::vector<TCounterStatement> statements{{kLockInLineSql, counterSet, docType, ticket > 0 ? ticket : INT32_MAX}};
    if (ticket > 0) statements.push_back({kDropTicketSql, counterSet, docType, ticket});
    data::TDataSet locked;
    return runCounterStatements(statements, &locked, [](const data::TDataSet& rows) {
        return !rows.isEmpty() && !rows.field(0).isNull();
    });
}

void lockIgnoringTheLine(int32_t counterSet, int32_t docType, int32_t ticket) {
    if (ticket > 0)
        runCounterStatements({{kLockSql, counterSet, docType}, {kDropTicketsSql, counterSet, docType, ticket}});
    else
        runCounterStatement(kLockSql, counterSet, docType);
}

// Whether this database has the line of waiting desks (an older one, or a
// login without rights to it, has not: its desks lock as before the line).
bool lineMissing() {
    const TCounterConnections& c = connections();
    return !c.noLineOf.empty() && c.noLineOf == c.lockOf;
}

bool lockUnder(int32_t counterSet, int32_t docType, int32_t ticket, TLineRule rule) {
    if (rule == TLineRule::Keep && !lineMissing()) {
        try {
            return lockKeepingTheLine(counterSet, docType, ticket);
        } catch (const EDatabaseError& e) {
            if (meansBusy(e) || e.isConnectionLost()) throw;
        }
        // Without the line the plain lock decides; its failure is the one reported.
        try {
            lockIgnoringTheLine(counterSet, docType, 0);
        } catch (const EDatabaseError& e) {
            if (meansBusy(e)) connections().noLineOf = connections().lockOf;
            throw;
        }
        connections().noLineOf = connections().lockOf;
        return true;
    }
    lockIgnoringTheLine(counterSet, docType, rule == TLineRule::Overdue ? ticket : 0);
    return true;
}

// The lock, and with it (in its transaction) the end of the desk's wait
// when it holds a ticket.
TLockOutcome lockInTurn(int32_t counterSet, int32_t docType, int32_t ticket, TLineRule rule) {
    note(TCounterWaitStep::Trying, ticket);
    TLockOutcome outcome = TLockOutcome::Locked;
    try {
        if (!lockUnder(counterSet, docType, ticket, rule)) outcome = TLockOutcome::NotInTurn;
    } catch (const EDatabaseError& e) {
        if (!meansBusy(e)) {
            // Anything else ends the waiting; the next lock attaches again.
            dropLockConnection();
            throw;
        }
        outcome = busyOutcome(e);
    }
    note(TCounterWaitStep::Tried, static_cast<int32_t>(outcome));
    if (outcome == TLockOutcome::Locked) connections().held.push_back({counterSet, docType});
    return outcome;
}

}  // namespace

bool TDocCountLocker::Lock(int32_t counterSet, int32_t docType) {
    return lockInTurn(counterSet, docType, 0, TLineRule::None) == TLockOutcome::Locked;
}

void TDocCountLocker::Unlock(int32_t counterSet, int32_t docType) {
    try {
        runCounterStatement(kUnlockSql, counterSet, docType);
    } catch (const EDatabaseError& e) {
        dropUnlessBusy(e);
        throw;
    }
    forgetHeld({counterSet, docType});
}

const std::vector<TDocCounterKey>& TDocCountLocker::HeldLocks() { return connections().held; }

void TDocCountLocker::ForgetHeldLocks() { connections().held.clear(); }

void TDocCountLocker::ReleaseHeldLocks() noexcept { releaseFrom(0); }

std::string TDocCountLocker::ReleaseEventName(int32_t counterSet, int32_t docType) {
    return "DOCCOUNT_RELEASED_" + std::to_string(counterSet) + "_" + std::to_string(docType);
}

void TDocCountLocker::CloseConnections() noexcept {
    try {
        TCounterConnections& c = connections();
        c.events.reset();
        c.lock.reset();
        c.peek.reset();
    } catch (...) {
    }
}

TDocCountLockScope::TDocCountLockScope() {
    // Outside a transaction whatever is still held belongs to payments that
    // ended long ago without a scope: it must never be unlocked later.
    if (!paymentTransactionOpen()) TDocCountLocker::ForgetHeldLocks();
    heldBefore_ = TDocCountLocker::HeldLocks().size();
}

TDocCountLockScope::~TDocCountLockScope() {
    if (!committed_) releaseFrom(heldBefore_);
}

void TDocCountLockScope::Committed() noexcept {
    committed_ = true;
    auto& held = connections().held;
    if (heldBefore_ < held.size()) held.resize(heldBefore_);
}

TCounterWaitTiming& CounterWaitTiming() { return ModuleSlot<TCounterWaitTiming>(); }

void ObserveCounterWaits(TCounterWaitObserver observer) { ModuleSlot<TCounterWaitObserverSlot>().observer = observer; }

std::string CounterLockedQuestion() {
    return std::string("Брояча на документи е заключен. Желаете ли да го отключите?"_w) + "\r\n" +
           std::string("ВНИМАНИЕ: това може да доведе до доблиране на номерата на платежните документи !!!"_w);
}

std::chrono::microseconds TurnPause(milliseconds waited, double draw) {
    const double waitedShare = static_cast<double>(waited.count()) / static_cast<double>(kTurnSpreadUntil.count());
    const double ceiling = std::max(kLeastTurnShare, 1.0 - waitedShare);
    const double pause = ceiling * std::clamp(draw, 0.0, 1.0) * static_cast<double>(kTurnSpread.count());
    return std::chrono::microseconds{static_cast<int64_t>(pause)};
}

namespace {

// A look at the counter for a waiting desk: whether it reads locked, and
// the desk's place in the line. Of the desks woken together one takes it,
// and the others would each cost the server a refused attempt, a
// transaction that writes. The look reads in one read-only
// transaction kept open for the whole wait, on a connection of its own, and
// costs the server no write. A release that a payment has written but not
// yet committed holds the look until the commit: the server wakes the desk
// at that moment, sooner than the event reaches it. A look still held after
// kLookHeldAtMost reads locked; any other failure only means "try".
struct TCounterLook {
    bool locked = false;
    int32_t place = 0;  // how many waiting desks are before this one
};

// Seconds; a payment holds the counter's row for milliseconds.
constexpr int kLookHeldAtMost = 1;

class TCounterPeek {
public:
    TCounterPeek(int32_t counterSet, int32_t docType) : counterSet_(counterSet), docType_(docType) {}
    TCounterPeek(const TCounterPeek&) = delete;
    TCounterPeek& operator=(const TCounterPeek&) = delete;
    ~TCounterPeek() {
        if (!db_) return;
        try {
            db_->commit();
        } catch (...) {
            connections().peek.reset();
        }
    }

    // With the desk's ticket (above 0) the look finds its place in the line.
    TCounterLook Look(int32_t ticket) noexcept {
        try {
            if (!db_) {
                TCounterConnections& c = connections();
                db_ = &keptConnection(c.peek, c.peekOf);
                db_->startTransaction(data::TTransactionOptions::ReadingBehindWriters(kLookHeldAtMost));
            }
            data::TSimpleQuery query(db_);
            const bool withTurn = ticket > 0;
            data::TDataSet* found =
                TCounterStatement{withTurn ? kPeekWithTurnSql : kPeekSql, counterSet_, docType_, ticket}.run(query,
                                                                                                            true);
            if (!found || found->isEmpty()) return {};
            data::TDataSet& rows = *found;
            const bool locked = rows.field(0).asInteger() != 0;
            return {locked, withTurn && !rows.field(1).isNull() ? rows.field(1).asInteger() : 0};
        } catch (const EDatabaseError& e) {
            if (e.isLockConflict()) return {true, 0};  // a payment that holds the counter's row for long
            forget(e);
            return {};
        } catch (const std::exception& e) {
            forget(e);
            return {};
        }
    }

private:
    void forget(const std::exception& e) noexcept {
        try {
            DebugTrace(std::string("Document counters: could not look at the counter: ") + e.what());
        } catch (...) {
        }
        db_ = nullptr;
        connections().peek.reset();
    }

    int32_t counterSet_, docType_;
    data::TSimpleDatabase* db_ = nullptr;
};

// A waiting desk's place in the line: the ticket it took when it found the
// counter locked, on the lock connection, committed at once so that every
// desk sees it. Its lock drops it; a wait that ends otherwise (a failure,
// the operator's unlock) drops it here. Without a ticket (the database
// refused one) the desk waits as before the line existed: after a release
// a random turn pause, then it tries.
class TCounterTurn {
public:
    TCounterTurn(int32_t counterSet, int32_t docType) : counterSet_(counterSet), docType_(docType) {
        try {
            data::TDataSet ticket;
            runCounterStatements({{kTakeTicketSql, counterSet, docType}}, &ticket);
            if (!ticket.isEmpty()) ticket_ = ticket.field(0).asInteger();
            note(TCounterWaitStep::TicketTaken, ticket_);
        } catch (const std::exception& e) {
            DebugTrace(std::string("Document counters: waiting without a place in the line: ") + e.what());
        }
    }
    TCounterTurn(const TCounterTurn&) = delete;
    TCounterTurn& operator=(const TCounterTurn&) = delete;
    ~TCounterTurn() {
        if (ticket_ <= 0) return;
        try {
            runCounterStatements({{kDropTicketSql, counterSet_, docType_, ticket_}});
        } catch (const std::exception& e) {
            DebugTrace(std::string("Document counters: a waiting desk's ticket stays: ") + e.what());
        }
    }

    bool HasTicket() const { return ticket_ > 0; }
    int32_t Ticket() const { return ticket_; }
    // Tries to lock the counter; the desk's ticket goes with the lock. A
    // desk without a ticket waits as before the line existed and ignores it.
    TLockOutcome Lock(TLineRule rule) {
        const TLockOutcome outcome =
            lockInTurn(counterSet_, docType_, ticket_, ticket_ > 0 ? rule : TLineRule::None);
        if (outcome == TLockOutcome::Locked) ticket_ = 0;
        return outcome;
    }

private:
    int32_t counterSet_, docType_;
    int32_t ticket_ = 0;
};

}  // namespace

// How long a desk near the head of the line (first or next), finding the
// counter locked, waits at most before it looks again, and how many times:
// the holder writes its release a moment after its lock, and from then on
// the look waits in the server for the holder's commit; the next desk's
// look waits likewise for the lock of the desk before it, which drops that
// desk's ticket. After that the desk waits for the release event as the
// others do.
constexpr milliseconds kNearLooksAgain{3};
constexpr int kNearQuickLooks = 30;

void LockWaiting(int32_t counterSet, int32_t docType) {
    // A desk that comes while others wait joins the line behind them.
    if (lockInTurn(counterSet, docType, 0, TLineRule::Keep) == TLockOutcome::Locked) return;
    const TCounterWaitTiming timing = CounterWaitTiming();
    data::IDbEventWaiter& waiter = eventWaiter();
    const std::string eventName = TDocCountLocker::ReleaseEventName(counterSet, docType);
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    milliseconds waited{0};
    milliseconds askAt = timing.AttemptWait * timing.WaitsBeforeQuestion;
    // Armed before the next attempt: a release committed after a failed
    // attempt wakes the wait below. After a delivered release the desk tries
    // at once and arms afterwards: the waiter queues again with the count
    // it was delivered, so a release in between still wakes it at once.
    waiter.arm(eventName);
    TCounterTurn turn(counterSet, docType);
    TCounterPeek peek(counterSet, docType);
    if (turn.Lock(TLineRule::Keep) == TLockOutcome::Locked) return;
    // The first desk in the line and the one after it look often, so that
    // each is waiting in its look for the commit of the desk before it by
    // the time that desk's payment ends.
    bool near = false;
    int quickLooks = kNearQuickLooks;
    // The first look comes before any wait: it tells the desk its place.
    bool lookNow = true;
    // An attempt that met another desk's open transaction on the counter's
    // row: the look soon after waits for that transaction to end.
    bool inUse = false;
    for (;;) {
        if (waited >= askAt) {
            if (platform::AskConfirmation(CounterLockedQuestion())) {
                unlockAsked(counterSet, docType);
                if (turn.Lock(TLineRule::Overdue) == TLockOutcome::Locked) return;
                askAt = waited;  // asked again after the next failure
            } else {
                askAt = waited + timing.AttemptWait * timing.WaitsAfterNo;
            }
        }
        bool released = false, recheck = lookNow;
        if (!lookNow) {
            // At most one attempt's wait, and not past the question's moment.
            const milliseconds untilQuestion = askAt - waited;
            milliseconds longest =
                untilQuestion > milliseconds{0} ? std::min(timing.AttemptWait, untilQuestion) : timing.AttemptWait;
            const bool quickLook = (near && quickLooks > 0) || inUse;
            if (quickLook && longest > kNearLooksAgain) {
                longest = kNearLooksAgain;
                recheck = true;
                if (!inUse) --quickLooks;
            }
            const auto started = Clock::now();
            released = waiter.wait(longest);
            waited += std::chrono::duration_cast<milliseconds>(Clock::now() - started);
            note(TCounterWaitStep::WaitEnded, released ? 1 : 0);
        }
        lookNow = false;
        // The rule of the attempt the wait ends with; none: no attempt.
        std::optional<TLineRule> attempt;
        if (released) quickLooks = kNearQuickLooks;
        if (released || recheck) {
            // In the line the desks take their turns in the order they began
            // to wait; without a ticket a random pause spreads them.
            if (!turn.HasTicket()) std::this_thread::sleep_for(TurnPause(waited, draw(connections().turns)));
            const TCounterLook look = peek.Look(turn.Ticket());
            note(TCounterWaitStep::Looked, look.locked ? -1 : look.place);
            near = turn.HasTicket() && look.place <= 1;
            if (!look.locked && look.place == 0) attempt = TLineRule::Keep;
        } else {
            // Without a release for a whole attempt's wait the desk tries in
            // any case: a desk before it in the line may have died.
            attempt = TLineRule::Overdue;
        }
        inUse = false;
        if (attempt) {
            const TLockOutcome outcome = turn.Lock(*attempt);
            if (outcome == TLockOutcome::Locked) return;
            inUse = outcome == TLockOutcome::InUse;
        }
        waiter.arm(eventName);
    }
}

}  // namespace plexa::payments
