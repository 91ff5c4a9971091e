// The counter lock between two cash desks on the Firebird server on
// loopback: this process's library connection is one desk, a connection of
// the test's own the other. Busy and released, the release event that wakes
// a waiting desk, a rolled-back payment's own unlock, the operator question,
// and a lock connection that cannot be opened.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>

#include "data/ConnectionFactory.h"
#include "data/DbEventWaiter.h"
#include "data/SimpleQuery.h"
#include "payments/uDocCountLocker.h"
#include "payments/uInvoiceGenerator.h"
#include "platform/Confirmation.h"
#include "platform/ModuleState.h"
#include "session/SessionState.h"
#include "support/ErrorOf.h"
#include "support/ServerDatabase.h"
#include "support/TestDatabase.h"

namespace {

using namespace plexa;
using namespace plexa::payments;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kSet = 1, kType = 4;

class DocCountLockerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = test::ServerFromEnvironment();
        if (!server_) return;
        path_ = test::CreateServerSchemaDatabase(*server_, "counters_server", true);
        // Counter set 99 fails to lock for a reason that is not another desk.
        auto db = test::OpenDatabase(path_);
        for (const char* sql : {
                 "insert into DocCounts (DC_ID, DC_DOCTYPE, DC_COUNT, DC_LOCKED) values (99, 4, 0, 0)",
                 "create exception E_TEST_BROKEN 'the counter is broken'",
                 "create trigger DOCCOUNTS_BU_TEST for DOCCOUNTS active before update position 5 as begin "
                 "if (NEW.DC_ID = 99 and NEW.DC_LOCKED = 1) then exception E_TEST_BROKEN; end",
                 // Counts the refused attempts to lock a locked counter: a
                 // generator keeps its step although the attempt is undone.
                 "create generator G_TEST_REFUSED_LOCKS",
                 "create trigger DOCCOUNTS_BU_A_TEST for DOCCOUNTS active before update position 0 as begin "
                 "if (NEW.DC_LOCKED = 1 and OLD.DC_LOCKED = 1) then NEW.DC_COUNT = NEW.DC_COUNT + 0 * "
                 "gen_id(G_TEST_REFUSED_LOCKS, 1); end",
             })
            test::ExecuteDirect(*db, sql);
    }
    void SetUp() override {
        if (!server_) GTEST_SKIP() << "PLEXA_FB_SERVER is not set";
        data::OpenLibraryConnection(server_->host, server_->port, path_, server_->password, server_->user);
        other_ = std::make_unique<data::TSimpleDatabase>(data::dtFirebird);
        other_->copySettings(data::DataManager().database());
        ASSERT_TRUE(other_->connected()) << other_->lastError();
        otherExec("update DocCounts set DC_COUNT = 0, DC_LOCKED = 0 where DC_ID = 1");
        otherExec("delete from DOCCOUNT_WAITS");
        Session().userDocCounter = kSet;
        InstallationSettings().workMode = 4;
        TCounterWaitTiming& timing = CounterWaitTiming();
        // Long beside the other desk's steps, so that on a loaded machine no
        // wait runs out into an attempt of its own before they are done.
        timing.AttemptWait = 20s;
        timing.WaitsBeforeQuestion = 1000;
        timing.WaitsAfterNo = 1000;
        ticketTaken_ = triedWithTicket_ = false;
        attemptsWithTicket_ = 0;
        ObserveCounterWaits(&observeThisDesk);
    }
    void TearDown() override {
        other_.reset();
        ModuleState::Instance().Reset();
        data::SetDataManager(nullptr);
    }

    // The other desk's statements, each committed at once unless it has a
    // transaction open.
    void otherExec(const std::string& sql) { test::ExecuteDirect(*other_, sql); }
    double otherNumber(const std::string& sql) {
        data::TSimpleQuery q(other_.get());
        return q.run(sql, true)->field(0).asFloat();
    }
    int lockedSeenByOther() {
        return static_cast<int>(otherNumber("select DC_LOCKED from DocCounts where DC_ID = 1 and DC_DOCTYPE = 4"));
    }
    double waitingTickets() { return otherNumber("select count(*) from DOCCOUNT_WAITS"); }
    // Returns once this desk has taken its ticket and made its attempt with
    // it, from when on it waits, or after a few seconds without: on a loaded
    // machine the desk may come slowly.
    static void untilThisDeskWaits() {
        const auto deadline = Clock::now() + 10s;
        while (!triedWithTicket_ && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
    }
    static void observeThisDesk(TCounterWaitStep step, int32_t value) {
        if (step == TCounterWaitStep::TicketTaken) ticketTaken_ = true;
        if (step == TCounterWaitStep::Tried && ticketTaken_) triedWithTicket_ = true;
        if (step == TCounterWaitStep::Trying && value > 0) ++attemptsWithTicket_;
    }
    // A desk that began to wait for the counter before this one.
    void anEarlierDeskWaits() {
        otherExec("insert into DOCCOUNT_WAITS (DW_TICKET, DC_ID, DC_DOCTYPE) values (gen_id(DW_TICKET_GEN, 1), 1, 4)");
    }
    double refusedLocks() { return otherNumber("select gen_id(G_TEST_REFUSED_LOCKS, 0) from rdb$database"); }
    double countSeenByOther() { return otherNumber("select DC_COUNT from DocCounts where DC_ID = 1 and DC_DOCTYPE = 4"); }
    // The other desk takes a number the way every desk does and holds its
    // transaction open until told to commit.
    void otherLocksAndTakesANumber() {
        otherExec("update DocCounts set DC_LOCKED = 1 where DC_ID = 1 and DC_DOCTYPE = 4");
        other_->startTransaction();
        otherExec("update DocCounts set DC_COUNT = DC_COUNT + 1, DC_LOCKED = 0 where DC_ID = 1 and DC_DOCTYPE = 4");
    }
    void theCounterIsLockedAt(int count) {
        otherExec("update DocCounts set DC_COUNT = " + std::to_string(count) +
                  ", DC_LOCKED = 1 where DC_ID = 1 and DC_DOCTYPE = 4");
    }
    // The other desk commits its open transaction; returns the moment just
    // before the commit.
    Clock::time_point otherCommits() {
        const auto committing = Clock::now();
        other_->commit();
        return committing;
    }
    // The other desk's payment: the number written and the counter released
    // in one committed transaction.
    Clock::time_point otherReleasesAt(int count) {
        other_->startTransaction();
        otherExec("update DocCounts set DC_COUNT = " + std::to_string(count) +
                  ", DC_LOCKED = 0 where DC_ID = 1 and DC_DOCTYPE = 4");
        return otherCommits();
    }
    // The other desk runs `steps` a pause after this desk has begun to wait;
    // the future gives what they return (the moment of a commit).
    template <class Steps>
    std::future<Clock::time_point> otherDeskOnceThisWaits(Clock::duration pause, Steps steps) {
        return std::async(std::launch::async, [pause, steps] {
            untilThisDeskWaits();
            std::this_thread::sleep_for(pause);
            return steps();
        });
    }
    std::future<Clock::time_point> otherReleasesOnceThisWaits(Clock::duration pause, int count) {
        return otherDeskOnceThisWaits(pause, [this, count] { return otherReleasesAt(count); });
    }
    // The earlier desk's turn: its lock drops its ticket.
    void theEarlierDeskLocks() {
        other_->startTransaction();
        otherExec("update DocCounts set DC_LOCKED = 1 where DC_ID = 1 and DC_DOCTYPE = 4");
        otherExec("delete from DOCCOUNT_WAITS where DW_TICKET = (select min(DW_TICKET) from DOCCOUNT_WAITS)");
        other_->commit();
    }

    static inline std::atomic<bool> ticketTaken_{false}, triedWithTicket_{false};
    static inline std::atomic<int> attemptsWithTicket_{0};
    static inline std::optional<test::TServerLogin> server_;
    static inline std::string path_;
    std::unique_ptr<data::TSimpleDatabase> other_;
};

TEST_F(DocCountLockerTest, ALockedCounterIsBusyForTheOtherDeskUntilUnlocked) {
    ASSERT_TRUE(TDocCountLocker::Lock(kSet, kType));
    EXPECT_EQ(lockedSeenByOther(), 1);  // committed at once
    // The other desk is refused by the database.
    EXPECT_THROW(otherExec("update DocCounts set DC_LOCKED = 1 where DC_ID = 1 and DC_DOCTYPE = 4"), EDatabaseError);
    TDocCountLocker::Unlock(kSet, kType);
    EXPECT_EQ(lockedSeenByOther(), 0);

    otherExec("update DocCounts set DC_LOCKED = 1 where DC_ID = 1 and DC_DOCTYPE = 4");
    EXPECT_FALSE(TDocCountLocker::Lock(kSet, kType));
    otherExec("update DocCounts set DC_LOCKED = 0 where DC_ID = 1 and DC_DOCTYPE = 4");
    EXPECT_TRUE(TDocCountLocker::Lock(kSet, kType));
    TDocCountLocker::Unlock(kSet, kType);
}

// A counter that an operator unlocked while a live desk is in the middle of
// its payment: the row is free in the database but held by that desk.
TEST_F(DocCountLockerTest, ALockAttemptDoesNotWaitBehindAnotherDesksOpenPayment) {
    // The lock connection attached beforehand: only the attempt is timed.
    ASSERT_TRUE(TDocCountLocker::Lock(kSet, kType));
    TDocCountLocker::Unlock(kSet, kType);
    other_->startTransaction();
    otherExec("update DocCounts set DC_COUNT = DC_COUNT + 1 where DC_ID = 1 and DC_DOCTYPE = 4");
    auto payment = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(3s);
        other_->commit();
    });
    const auto started = Clock::now();
    EXPECT_FALSE(TDocCountLocker::Lock(kSet, kType));
    EXPECT_LT(Clock::now() - started, 2s);
    payment.get();
    EXPECT_TRUE(TDocCountLocker::Lock(kSet, kType));
    TDocCountLocker::Unlock(kSet, kType);
}

TEST_F(DocCountLockerTest, AFailureThatIsNotABusyCounterEndsTheWaiting) {
    EXPECT_THROW(TDocCountLocker::Lock(99, kType), EDatabaseError);
    EXPECT_THROW(LockWaiting(99, kType), EDatabaseError);
    EXPECT_TRUE(TDocCountLocker::HeldLocks().empty());
}

TEST_F(DocCountLockerTest, TheKeptLockConnectionIsAttachedAgainAfterTheServerDroppedIt) {
    ASSERT_TRUE(TDocCountLocker::Lock(kSet, kType));
    TDocCountLocker::Unlock(kSet, kType);
    data::TSimpleQuery own(&data::DataManager().database());
    const int library = own.run("select current_connection from rdb$database", true)->field(0).asInteger();
    const std::string others = "from mon$attachments where mon$attachment_id <> current_connection and "
                               "mon$attachment_id <> " + std::to_string(library) + " and mon$user = current_user";
    ASSERT_EQ(otherNumber("select count(*) " + others), 1) << "the kept lock connection";
    // The owner may end its own attachments.
    otherExec("delete " + others);
    ASSERT_EQ(otherNumber("select count(*) " + others), 0);
    EXPECT_TRUE(TDocCountLocker::Lock(kSet, kType));
    EXPECT_EQ(lockedSeenByOther(), 1);
    TDocCountLocker::Unlock(kSet, kType);
}

TEST_F(DocCountLockerTest, TheEventOfAReleaseComesAtTheCommitAndNotAtARollBack) {
    std::string why;
    auto waiter = data::OpenEventWaiter(data::DataManager().database(), &why);
    ASSERT_TRUE(waiter->deliversEvents()) << why;
    const std::string name = TDocCountLocker::ReleaseEventName(kSet, kType);
    otherExec("update DocCounts set DC_LOCKED = 1 where DC_ID = 1 and DC_DOCTYPE = 4");
    waiter->arm(name);
    // The first delivery only reports the count so far: no wake-up.
    EXPECT_FALSE(waiter->wait(300ms));

    other_->startTransaction();
    otherExec("update DocCounts set DC_LOCKED = 0 where DC_ID = 1 and DC_DOCTYPE = 4");
    other_->rollback();
    waiter->arm(name);
    EXPECT_FALSE(waiter->wait(300ms)) << "a rolled-back release woke the waiter";

    auto release = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(200ms);
        otherExec("update DocCounts set DC_LOCKED = 0 where DC_ID = 1 and DC_DOCTYPE = 4");
    });
    waiter->arm(name);
    const auto started = Clock::now();
    EXPECT_TRUE(waiter->wait(5s));
    EXPECT_LT(Clock::now() - started, 2s);
    release.get();
}

TEST_F(DocCountLockerTest, AWaitingDeskWakesAtTheReleaseOfTheOtherDesk) {
    theCounterIsLockedAt(4);
    auto payment = otherReleasesOnceThisWaits(300ms, 5);
    const double number = InvoiceNumberer::GetNextNumber(kType, kSet);
    const auto woke = Clock::now();
    const auto committed = payment.get();
    EXPECT_EQ(number, 6);
    // A blind wait would try again only 20 s after the first attempt.
    EXPECT_LT(woke - committed, 5s);
    std::printf("the waiting desk had its number %.1f ms after the other desk's commit\n",
                std::chrono::duration<double, std::milli>(woke - committed).count());
    EXPECT_EQ(lockedSeenByOther(), 0);
}

// Of the desks that one release wakes, one takes the counter; the others
// look, see it locked again and wait for the next release without an
// attempt the server would have to refuse.
TEST_F(DocCountLockerTest, ADeskWokenWhileTheCounterIsLockedAgainWaitsWithoutTryingIt) {
    theCounterIsLockedAt(4);
    const double refusedBefore = refusedLocks();
    auto otherDesks = otherDeskOnceThisWaits(200ms, [this] {
        // A release that another desk has already followed with its lock.
        otherExec("execute block as begin post_event 'DOCCOUNT_RELEASED_1_4'; end");
        std::this_thread::sleep_for(400ms);
        return otherReleasesAt(5);
    });
    const double number = InvoiceNumberer::GetNextNumber(kType, kSet);
    otherDesks.get();
    EXPECT_EQ(number, 6);
    EXPECT_EQ(refusedLocks() - refusedBefore, 2) << "the two attempts before the wait, none at the first event";
    EXPECT_EQ(lockedSeenByOther(), 0);
}

TEST_F(DocCountLockerTest, AWaitingDeskWakesAtTheOtherDesksCommit) {
    otherLocksAndTakesANumber();
    auto payment = otherDeskOnceThisWaits(300ms, [this] { return otherCommits(); });
    const double number = InvoiceNumberer::GetNextNumber(kType, kSet);
    const auto woke = Clock::now();
    const auto committed = payment.get();
    EXPECT_EQ(number, 2);
    // A blind wait would try again only after 20 s.
    EXPECT_LT(woke - committed, 5s);
    EXPECT_EQ(countSeenByOther(), 2);
    EXPECT_EQ(lockedSeenByOther(), 0);
}

TEST_F(DocCountLockerTest, ARolledBackPaymentUnlocksForTheOtherDesks) {
    otherExec("update DocCounts set DC_COUNT = 10 where DC_ID = 1 and DC_DOCTYPE = 4");
    data::TSimpleDatabase& db = data::DataManager().database();
    {
        TDocCountLockScope locks;
        db.startTransaction();
        EXPECT_EQ(InvoiceNumberer::GetNextNumber(kType, kSet), 11);
        db.rollback();
    }
    EXPECT_EQ(lockedSeenByOther(), 0);
    EXPECT_EQ(countSeenByOther(), 10);
    otherExec("update DocCounts set DC_LOCKED = 1 where DC_ID = 1 and DC_DOCTYPE = 4");
}

TEST_F(DocCountLockerTest, TheOperatorsNoWaitsMoreAndYesUnlocksACounterOfADeadDesk) {
    CounterWaitTiming().AttemptWait = 50ms;
    CounterWaitTiming().WaitsBeforeQuestion = 4;
    CounterWaitTiming().WaitsAfterNo = 2;
    theCounterIsLockedAt(5);
    int questions = 0;
    platform::SetConfirmationProvider(std::make_unique<platform::TFunctionConfirmation>(
        [&](const std::string&) { return ++questions == 2; }));
    EXPECT_EQ(InvoiceNumberer::GetNextNumber(kType, kSet), 6);
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(lockedSeenByOther(), 0);
}

// The desks take their turns in the order they began to wait: at the
// release the desk that came later leaves the counter to the earlier one,
// and takes it at the next release.
TEST_F(DocCountLockerTest, AWaitingDeskLeavesTheCounterToTheDeskThatBeganToWaitBeforeIt) {
    theCounterIsLockedAt(4);
    anEarlierDeskWaits();
    const double refusedBefore = refusedLocks();
    int lockedAfterTheFirstRelease = -1;
    double ticketsWhileWaiting = -1;
    auto otherDesks = otherDeskOnceThisWaits(0ms, [&] {
        ticketsWhileWaiting = waitingTickets();
        otherReleasesAt(5);
        std::this_thread::sleep_for(400ms);
        lockedAfterTheFirstRelease = lockedSeenByOther();
        theEarlierDeskLocks();
        std::this_thread::sleep_for(300ms);
        return otherReleasesAt(6);
    });
    const double number = InvoiceNumberer::GetNextNumber(kType, kSet);
    otherDesks.get();
    EXPECT_EQ(number, 7);
    EXPECT_EQ(ticketsWhileWaiting, 2) << "the earlier desk's ticket and this desk's";
    EXPECT_EQ(lockedAfterTheFirstRelease, 0) << "the first release was the earlier desk's turn";
    EXPECT_EQ(refusedLocks() - refusedBefore, 2) << "the two attempts before the wait, none out of turn";
    EXPECT_EQ(waitingTickets(), 0);
}

// A desk that comes for a free counter while another desk waits for it (the
// other desk's turn has come, its lock is on its way) stands in the line
// behind it instead of taking the counter first, and takes it at the next
// release.
TEST_F(DocCountLockerTest, ADeskThatComesWhileAnotherWaitsTakesItsPlaceBehindIt) {
    anEarlierDeskWaits();
    double ticketsWhileWaiting = -1;
    int lockedWhileWaiting = -1;
    auto earlierDesk = otherDeskOnceThisWaits(0ms, [&] {
        ticketsWhileWaiting = waitingTickets();
        lockedWhileWaiting = lockedSeenByOther();
        theEarlierDeskLocks();
        std::this_thread::sleep_for(300ms);
        return otherReleasesAt(1);
    });
    const double number = InvoiceNumberer::GetNextNumber(kType, kSet);
    earlierDesk.get();
    EXPECT_EQ(number, 2) << "the number after the earlier desk's";
    EXPECT_EQ(ticketsWhileWaiting, 2) << "the earlier desk's ticket and this desk's";
    EXPECT_EQ(lockedWhileWaiting, 0) << "the counter left free for the earlier desk";
    EXPECT_EQ(waitingTickets(), 0);
    EXPECT_EQ(lockedSeenByOther(), 0);
}

// A desk that died while waiting leaves its ticket: the desks after it take
// the counter after one attempt's wait without a release, and the lock
// drops the dead desk's ticket.
TEST_F(DocCountLockerTest, TheTicketOfADeskThatDiedWhileWaitingHoldsTheLineForOneWaitAtMost) {
    CounterWaitTiming().AttemptWait = 1s;
    // A line held by the dead ticket would last until the question.
    CounterWaitTiming().WaitsBeforeQuestion = 60;
    platform::SetConfirmationProvider(std::make_unique<platform::TFunctionConfirmation>(
        [](const std::string&) -> bool { throw Exception("the operator was asked"); }));
    theCounterIsLockedAt(4);
    anEarlierDeskWaits();
    auto otherDesk = otherReleasesOnceThisWaits(0ms, 5);
    const double number = InvoiceNumberer::GetNextNumber(kType, kSet);
    otherDesk.get();
    EXPECT_EQ(number, 6);
    EXPECT_EQ(attemptsWithTicket_, 2) << "the attempt that found the counter locked, and one after a wait "
                                         "without a release";
    EXPECT_EQ(waitingTickets(), 0);
}

// A wait that ends without the lock (here the operator's question fails)
// leaves no ticket behind.
TEST_F(DocCountLockerTest, AWaitThatFailsLeavesNoTicket) {
    CounterWaitTiming().AttemptWait = 50ms;
    CounterWaitTiming().WaitsBeforeQuestion = 2;
    otherExec("update DocCounts set DC_LOCKED = 1 where DC_ID = 1 and DC_DOCTYPE = 4");
    platform::SetConfirmationProvider(std::make_unique<platform::TFunctionConfirmation>(
        [&](const std::string&) -> bool { throw Exception("no operator at the desk"); }));
    EXPECT_THROW(LockWaiting(kSet, kType), Exception);
    EXPECT_EQ(waitingTickets(), 0);
}

TEST_F(DocCountLockerTest, ALockConnectionThatCannotBeOpenedIsNoBusyCounter) {
    data::DataManager().database().setPassword(server_->password + "-wrong");
    test::ExpectRaised<Exception>([] { TDocCountLocker::Lock(kSet, kType); }, [](const Exception& e) {
        EXPECT_EQ(dynamic_cast<const EDatabaseError*>(&e), nullptr)
            << "a database error instead of the connection failure: " << e.what();
        const std::string message = e.what();
        const std::string prefix = std::string("Failed to establish new connection to the db.") + '\x1e';
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
        EXPECT_GT(message.size(), prefix.size());
    });
    EXPECT_EQ(lockedSeenByOther(), 0);
}

}  // namespace
