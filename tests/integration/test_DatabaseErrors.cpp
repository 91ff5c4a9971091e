// Server errors carry the server's codes and their meaning, and
// transactions start with the options asked for: read-only or read-write,
// waiting for a lock, not waiting, or waiting at most a few seconds.
#include <gtest/gtest.h>
#include <ibase.h>

#include <chrono>
#include <functional>
#include <thread>

#include "data/SimpleQuery.h"
#include "data/TransactionScope.h"
#include "support/ErrorOf.h"
#include "support/TestDatabase.h"

using namespace plexa;
using namespace plexa::data;

namespace {

using Clock = std::chrono::steady_clock;

// Provokes errors and lock conflicts on a real database and checks how the library reports them.
// Two connections share one file: db_ does the work under test, while other_ holds a row locked by
// an uncommitted update. The tables are made once for the suite, but the rows are put back before
// each test, so every test starts from row 1 with V = 10 and row 2 with V = 20. Results are read
// through a third connection, which shows only what was really committed.
class DatabaseErrorsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        path_ = test::CreateEmptyDatabase("dberrors");
        auto db = test::OpenDatabase(path_);
        test::ExecuteDirect(*db, "create table K (ID integer not null primary key, V integer)");
        test::ExecuteDirect(*db, "create table F (ID integer not null, KID integer references K (ID))");
        test::ExecuteDirect(*db, "create exception E_SECTION_LOCKED 'Fail to lock section'");
    }
    void SetUp() override {
        db_ = test::OpenDatabase(path_);
        other_ = test::OpenDatabase(path_);
        // F goes first because its KID refers to K: a row left there would make the server refuse
        // to delete its parent.
        test::ExecuteDirect(*db_, "delete from F");
        test::ExecuteDirect(*db_, "delete from K");
        test::ExecuteDirect(*db_, "insert into K (ID, V) values (1, 10)");
        test::ExecuteDirect(*db_, "insert into K (ID, V) values (2, 20)");
    }

    static void run(TSimpleDatabase& db, const std::string& sql) {
        TSimpleQuery q(&db);
        q.run(sql, false);
    }
    // Opens a connection of its own, so it sees only committed values. A change still pending on
    // db_ or other_ does not show, and the read joins none of their transactions.
    int valueOf(int id) {
        auto reader = test::OpenDatabase(path_);
        TSimpleQuery q(reader.get());
        q.paramByName("ID").setAsInteger(id);
        return q.run("select V from K where ID = :ID", true)->field(0).asInteger();
    }

    static std::string path_;
    std::unique_ptr<TSimpleDatabase> db_, other_;
};
std::string DatabaseErrorsTest::path_;

TEST_F(DatabaseErrorsTest, ServerErrorsCarryTheirCodesAndMeaning) {
    struct Case {
        const char* what;
        std::function<void(TSimpleDatabase&)> work;
        TDbErrorKind kind;
        ISC_STATUS code;
        const char* sqlState;
    } cases[] = {
        {"duplicate key", [](TSimpleDatabase& db) { run(db, "insert into K (ID, V) values (1, 0)"); },
         TDbErrorKind::UniqueViolation, isc_unique_key_violation, "23000"},
        {"missing parent", [](TSimpleDatabase& db) { run(db, "insert into F (ID, KID) values (1, 99)"); },
         TDbErrorKind::ForeignKeyViolation, isc_foreign_key, "23000"},
        {"write in a read-only transaction",
         [](TSimpleDatabase& db) {
             // The update has no where clause: had the server let it through, both rows would hold
             // 0 and the check of row 1 at the end would fail.
             RunInTransaction(db, TTransactionOptions::ReadOnly(), [&] { run(db, "update K set V = 0"); });
         },
         TDbErrorKind::ReadOnlyRefusal, isc_read_only_trans, "42000"},
        {"unknown column", [](TSimpleDatabase& db) { run(db, "update K set NO_SUCH_COLUMN = 0"); },
         TDbErrorKind::Other, isc_dsql_field_err, "42S22"},
    };
    // The cases run one after another on the same connection, so each also shows that the error
    // before it left the connection usable.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ExpectRaised<EDatabaseError>([&] { c.work(*db_); }, [&](const EDatabaseError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_TRUE(e.hasErrorCode(c.code));
            EXPECT_EQ(e.sqlState(), c.sqlState);
            EXPECT_FALSE(e.message().empty());
            // These errors come from the statement itself; the flag is for those raised while
            // committing.
            EXPECT_FALSE(e.duringCommit());
        });
    }
    EXPECT_EQ(valueOf(1), 10);
}

// The failing text is kept as it was written, with :ID and :V in place of values. 424242 is a
// number that occurs nowhere else in it, so finding it would mean that a bound value had leaked
// into the error.
TEST_F(DatabaseErrorsTest, TheErrorKeepsTheStatementThatFailedButNoneOfItsValues) {
    // A duplicate key: the row 1 is there already.
    const std::string sql = "insert into K (ID, V) values (:ID, :V)";
    test::ExpectRaised<EDatabaseError>(
        [&] {
            TSimpleQuery q(db_.get());
            q.paramByName("ID").setAsInteger(1);
            q.paramByName("V").setAsInteger(424242);
            q.run(sql, false);
        },
        [&](const EDatabaseError& e) {
            EXPECT_TRUE(e.isUniqueViolation());
            EXPECT_EQ(e.statement(), sql);
            EXPECT_EQ(e.statement().find("424242"), std::string::npos);
        });
    EXPECT_EQ(valueOf(1), 10);
    // An error raised without the server has no statement to carry, and the text is then empty.
    EXPECT_TRUE(EDatabaseError("client side").statement().empty());
}

TEST_F(DatabaseErrorsTest, ADatabaseExceptionIsKnownByItsName) {
    // An execute block raises the exception directly, with no procedure to create first.
    test::ExpectRaised<EDatabaseError>([&] { run(*db_, "execute block as begin exception E_SECTION_LOCKED; end"); },
                                       [](const EDatabaseError& e) {
                                           EXPECT_EQ(e.exceptionName(), "E_SECTION_LOCKED");
                                           EXPECT_TRUE(e.hasErrorCode(isc_except));
                                           // An exception declared in the database has no kind of
                                           // its own, so callers have to tell it by its name; an
                                           // ordinary server error, like the duplicate key below,
                                           // leaves that name empty.
                                           EXPECT_EQ(e.kind(), TDbErrorKind::Other);
                                       });
    test::ExpectRaised<EDatabaseError>([&] { run(*db_, "insert into K (ID, V) values (1, 0)"); },
                                       [](const EDatabaseError& plain) { EXPECT_EQ(plain.exceptionName(), ""); });
}

TEST_F(DatabaseErrorsTest, NoWaitReportsALockConflictAtOnce) {
    other_->startTransaction();
    // The update stays uncommitted, so other_ holds row 1 until its rollback further down.
    run(*other_, "update K set V = 11 where ID = 1");
    const auto start = Clock::now();
    test::ExpectRaised<EDatabaseError>(
        [&] {
            RunInTransaction(*db_, TTransactionOptions::NoWait(),
                             [&] { run(*db_, "update K set V = 12 where ID = 1"); });
        },
        [](const EDatabaseError& e) { EXPECT_TRUE(e.isLockConflict()) << e.message(); });
    // The limit lies below one second, the shortest timeout in whole seconds, so a short wait
    // cannot pass for no wait.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(900));
    // The failed work must have closed its transaction. Were it still open, the next
    // RunInTransaction would join it instead of starting one with its own options.
    EXPECT_FALSE(db_->inTransaction());
    // Another row is free.
    RunInTransaction(*db_, TTransactionOptions::NoWait(), [&] { run(*db_, "update K set V = 21 where ID = 2"); });
    other_->rollback();
    // Neither 11 nor 12 survives: the first was rolled back and the second refused. Row 2 keeps
    // its 21, committed while row 1 was still locked.
    EXPECT_EQ(valueOf(1), 10);
    EXPECT_EQ(valueOf(2), 21);
}

TEST_F(DatabaseErrorsTest, LockTimeoutWaitsThatLongThenReportsAConflict) {
    other_->startTransaction();
    run(*other_, "update K set V = 11 where ID = 1");
    const auto start = Clock::now();
    test::ExpectRaised<EDatabaseError>(
        [&] {
            RunInTransaction(*db_, TTransactionOptions::LockTimeout(2),
                             [&] { run(*db_, "update K set V = 12 where ID = 1"); });
        },
        [](const EDatabaseError& e) { EXPECT_TRUE(e.isLockConflict()) << e.message(); });
    // The server counts the timeout in whole ticks of a second.
    const auto waited = Clock::now() - start;
    // With whole ticks, a timeout of 2 may begin just before a tick and end after little more than
    // one second, hence a lower limit of 900 ms and not 2000.
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::seconds(5));
    other_->rollback();
    // A timeout of zero seconds is refused rather than taken as no wait, and the refusal leaves no
    // transaction open.
    EXPECT_THROW(db_->startTransaction(TTransactionOptions::LockTimeout(0)), EDatabaseError);
    EXPECT_FALSE(db_->inTransaction());
}

TEST_F(DatabaseErrorsTest, ByDefaultATransactionWaitsForTheOtherToEnd) {
    other_->startTransaction();
    run(*other_, "update K set V = 11 where ID = 1");
    // The lock has to be released from another thread, because this one is blocked inside its
    // update. Until the join, only that thread touches other_. It rolls back rather than commits,
    // so the row is again as the waiting update found it.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        other_->rollback();
    });
    const auto start = Clock::now();
    // An exception escaping here would skip the join, and destroying a thread that can still be
    // joined ends the whole process.
    EXPECT_NO_THROW(RunInTransaction(*db_, [&] { run(*db_, "update K set V = 12 where ID = 1"); }));
    releaser.join();
    // The clock starts after the thread does, so part of the 400 ms sleep may already be over; 350
    // leaves room for that.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(350));
    EXPECT_EQ(valueOf(1), 12);
}

TEST_F(DatabaseErrorsTest, ANestedStartJoinsTheOpenTransactionWhateverItAsks) {
    db_->startTransaction();
    // The inner start asks for read-only, yet the update after it succeeds: the options of the
    // outermost start hold.
    db_->startTransaction(TTransactionOptions::ReadOnly());
    run(*db_, "update K set V = 13 where ID = 1");
    db_->commit();
    // The first commit only closes the inner level, so other connections still read 10. The second
    // one ends the real transaction and makes 13 visible.
    EXPECT_EQ(valueOf(1), 10);
    db_->commit();
    EXPECT_EQ(valueOf(1), 13);
}

}  // namespace
