// A connection the server drops is recovered: outside a transaction the
// next statement opens it again with the same settings and goes on; inside
// a transaction the work fails cleanly and the next work reconnects. The
// server ends the library's attachment as its administrator would, through
// the monitoring table, between two statements and during one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "data/SimpleQuery.h"
#include "data/TransactionScope.h"
#include "support/ErrorOf.h"
#include "support/TestDatabase.h"

using namespace plexa;
using namespace plexa::data;

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The server administrator's password: PLEXA_FB_ADMIN_PASSWORD, else the
// one the server's package keeps.
std::string adminPassword() {
    if (std::string given = env("PLEXA_FB_ADMIN_PASSWORD"); !given.empty()) return given;
    std::ifstream in("/etc/firebird/3.0/SYSDBA.password");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("ISC_PASSWORD=", 0) != 0) continue;
        std::string value = line.substr(13);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

class LostConnectionTest : public ::testing::Test {
protected:
    // Each test has a database of its own on the server, so that other
    // tests' metadata changes in a shared database cannot meet its own.
    void SetUp() override {
        if (env("PLEXA_FB_SERVER").empty()) GTEST_SKIP() << "PLEXA_FB_SERVER is not set";
        const std::string password = adminPassword();
        if (password.empty()) GTEST_SKIP() << "no administrator password for the Firebird server";
        path_ = test::CreateEmptyDatabase("lost-connection");
        {
            auto local = test::OpenDatabase(path_);
            test::ExecuteDirect(*local, "create table " + table_ + " (ID integer not null primary key)");
            test::ExecuteDirect(*local, "grant all on " + table_ + " to PUBLIC");
        }
        // The server's own user opens the file.
        ::chmod(test::TestFolder().c_str(), 0755);
        ::chmod(path_.c_str(), 0666);
        admin_ = open("SYSDBA", password);
        ASSERT_TRUE(admin_->connect()) << admin_->lastError();
        db_ = open(env("PLEXA_FB_USER"), env("PLEXA_FB_PASSWORD"));
        ASSERT_TRUE(db_->connect()) << db_->lastError();
        db_->setSessionVariable("DESK", "7");
    }
    void TearDown() override {
        db_.reset();
        admin_.reset();
    }

    std::unique_ptr<TSimpleDatabase> open(const std::string& user, const std::string& password) {
        auto db = std::make_unique<TSimpleDatabase>(dtFirebird);
        db->setUserName(user);
        db->setPassword(password);
        db->setDatabase(path_);
        db->setHost(env("PLEXA_FB_SERVER"));
        db->setPort(std::atoi(env("PLEXA_FB_PORT").c_str()));
        return db;
    }
    void insert(int id) {
        TSimpleQuery q(db_.get());
        q.paramByName("ID").setAsInteger(id);
        q.run("insert into " + table_ + " (ID) values (:ID)", false);
    }
    std::set<int> rows() {
        TSimpleQuery q(admin_.get());
        std::set<int> ids;
        TDataSet& r = *q.run("select ID from " + table_, true);
        for (r.first(); !r.eof(); r.next()) ids.insert(r.field(0).asInteger());
        return ids;
    }
    // The library connection's attachment, and the session variable it sees.
    std::pair<int64_t, std::string> attachment() {
        TSimpleQuery q(db_.get());
        TDataSet& r = *q.run(
            "select current_connection as ID, rdb$get_context('USER_SESSION', 'DESK') as DESK from rdb$database",
            true);
        return {r.fieldByName("ID").asLargeInt(), r.fieldByName("DESK").asString()};
    }
    // Waits (ten seconds at the most) until a statement of the attachment
    // is running on the server.
    bool waitForRunningStatement(int64_t id) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            TSimpleQuery q(admin_.get());
            q.paramByName("ID").setAsLargeInt(id);
            TDataSet& r = *q.run(
                "select count(*) from mon$statements where mon$attachment_id = :ID and mon$state = 1", true);
            if (r.field(0).asInteger() > 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void endAttachment(int64_t id) {
        TSimpleQuery q(admin_.get());
        q.paramByName("ID").setAsLargeInt(id);
        q.run("delete from mon$attachments where mon$attachment_id = :ID", false);
    }

    std::unique_ptr<TSimpleDatabase> admin_, db_;
    std::string path_;
    const std::string table_ = "LOST_ROWS";
};

TEST_F(LostConnectionTest, BetweenTwoStatementsTheNextOneReconnectsAndGoesOn) {
    const auto [first, desk] = attachment();
    EXPECT_EQ(desk, "7");

    endAttachment(first);
    const auto [second, deskAgain] = attachment();
    EXPECT_NE(second, first);
    EXPECT_EQ(deskAgain, "7") << "the session variables are set again";

    endAttachment(second);
    insert(1);  // a write outside a transaction, exactly once
    EXPECT_EQ(rows(), std::set<int>({1}));

    // A transaction started on a dropped connection starts on a new one.
    endAttachment(attachment().first);
    RunInTransaction(*db_, [&] { insert(2); });
    EXPECT_EQ(rows(), std::set<int>({1, 2}));
    EXPECT_EQ(db_->transactionDepth(), 0);
}

TEST_F(LostConnectionTest, InsideATransactionTheWorkFailsCleanlyAndTheNextReconnects) {
    const int64_t first = attachment().first;
    const auto lost = [](const EDatabaseError& e) { EXPECT_TRUE(e.isConnectionLost()) << e.message(); };
    // The lost transaction is no success.
    test::ExpectRaised<EDatabaseError>(
        [&] {
            RunInTransaction(*db_, [&] {
                insert(1);
                endAttachment(first);
                insert(2);
            });
        },
        lost);
    EXPECT_EQ(db_->transactionDepth(), 0);
    EXPECT_FALSE(db_->transactionLost());
    EXPECT_TRUE(rows().empty());

    // Nested work: everything up to the outermost end fails, and that end
    // reports the loss instead of a commit.
    const int64_t second = attachment().first;
    EXPECT_NE(second, first);
    db_->startTransaction();
    insert(3);
    endAttachment(second);
    db_->startTransaction();
    // No statement runs outside the lost transaction.
    test::ExpectRaised<EDatabaseError>([&] { insert(4); }, lost);
    EXPECT_TRUE(db_->transactionLost());
    test::ExpectRaised<EDatabaseError>([&] { insert(5); }, lost);
    db_->commit();  // the inner level only counts
    // The outermost commit reports the loss, not a commit.
    test::ExpectRaised<EDatabaseError>([&] { db_->commit(); }, lost);
    EXPECT_EQ(db_->transactionDepth(), 0);
    EXPECT_TRUE(rows().empty());

    RunInTransaction(*db_, [&] { insert(6); });
    EXPECT_EQ(rows(), std::set<int>({6}));
    EXPECT_EQ(attachment().second, "7");
}

TEST_F(LostConnectionTest, DuringAStatementOutsideATransactionItRunsOnceMore) {
    const int64_t first = attachment().first;
    // The attachment ends while the statement runs: as soon as the server
    // shows it running, however slow this machine is.
    bool seenRunning = false;
    std::thread ender([&] {
        seenRunning = waitForRunningStatement(first);
        endAttachment(first);
    });
    TSimpleQuery q(db_.get());
    TDataSet* r = nullptr;
    // About a second of work on the server, then one row.
    EXPECT_NO_THROW(r = q.run("execute block returns (ID integer, N integer) as begin ID = current_connection; "
                              "N = 0; while (N < 6000000) do N = N + 1; suspend; end",
                              true));
    ender.join();
    EXPECT_TRUE(seenRunning) << "the statement was never seen running";
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r->fieldByName("ID").asLargeInt(), first) << "the statement ended before the attachment did";
    EXPECT_GT(r->fieldByName("N").asLargeInt(), 0);
}

}  // namespace
