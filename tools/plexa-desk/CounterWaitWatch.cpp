/*
 * Runs a background thread for the length of a payment and reports locked counters of the
 * operator's set on standard error. The constructor starts the thread, watch sleeps and looks in
 * turn, and the destructor wakes and joins it. The mutex guards done_, the one flag that both
 * threads use; each look opens its own database connection.
 */
#include "CounterWaitWatch.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "DeskDatabase.h"
#include "ReadCommand.h"

namespace desk {
namespace {

using namespace std::chrono_literals;

// A payment takes its number in far less; a longer payment is waiting.
constexpr auto kGrace = 2s;
constexpr auto kRepeat = 10s;

// The counter set a user numbers from, as the library chooses it: the
// user's own, else the unit's, else the municipality's (1).
constexpr const char* kUserCounterSetSql =
    "select coalesce(u.USER_DC_ID, iif(coalesce(u.USER_UNITID, 0) <= 0, 1, "
    "(select o.UNIT_DC_ID from OBUnits o where o.UNIT_PERID = u.USER_UNITID)), 0) from Users u "
    "where u.USER_ID = ?";

}  // namespace

CounterWaitWatch::CounterWaitWatch(const SessionOptions& session) : session_(session) {
    thread_ = std::thread([this] { watch(); });
}

CounterWaitWatch::~CounterWaitWatch() {
    {
        // Setting the flag under the mutex keeps the wake-up from falling between watch's test of
        // done_ and its going to sleep, which would delay the join by up to kRepeat.
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    stop_.notify_all();
    thread_.join();
}

void CounterWaitWatch::watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stop_.wait_for(lock, kGrace, [this] { return done_; })) return;
    int reported = 0;
    // The grace has already passed, so it is counted in: the second look, ten seconds after the
    // first, reports about 12 s.
    const auto started = std::chrono::steady_clock::now() - kGrace;
    for (;;) {
        // The lock is released during the database look so that the destructor can set done_
        // meanwhile; the wait below tests the flag before it sleeps.
        lock.unlock();
        const bool locked = report(reported);
        if (locked && reported > 1) {
            const auto waited =
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
            std::fprintf(stderr, "plexa-desk: still waiting for the counter (%lld s)\n",
                         static_cast<long long>(waited.count()));
        }
        lock.lock();
        if (stop_.wait_for(lock, kRepeat, [this] { return done_; })) return;
    }
}

bool CounterWaitWatch::report(int& reported) {
    try {
        DeskDatabase db(session_);
        const std::vector<ShownRow> sets = db.rows(kUserCounterSetSql, {session_.userId});
        const int set = sets.empty() || sets[0][0].null ? 0 : std::stoi(sets[0][0].text);
        bool any = false;
        for (const CounterRow& counter : db.counters()) {
            if (!counter.locked || counter.set != set) continue;
            any = true;
            // reported rises once per look, after the loop, so the first look that finds something
            // names every locked counter of the set and later looks stay silent here.
            if (reported > 0) continue;
            std::fprintf(stderr,
                         "plexa-desk: waiting for document counter set %d, type %d (%s, %s), locked %s%s by "
                         "another desk.\n"
                         "plexa-desk: the payment goes on once it is released; if the desk that locked it has "
                         "died, see 'plexa-desk counters show'.\n",
                         counter.set, counter.type, DocumentOfCounterType(counter.type), counter.text.c_str(),
                         counter.lockedAt.empty() ? "" : "since ", counter.lockedAt.c_str());
        }
        if (any) ++reported;
        return any;
    } catch (const std::runtime_error&) {
        // Looking is a courtesy; the payment decides.
        return false;
    }
}

}  // namespace desk
