// The server's clock as the library reads it, on both kinds of server.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "data/ConnectionFactory.h"
#include "reference/CommonDBTasks.h"
#include "support/TestDatabase.h"

using namespace plexa;

namespace {

// TDateTime counts in days, so two seconds are 2/86400, about 0.000023. The margin covers the time
// that passes between the server's reading and the host's own.
constexpr dates::TDateTime kTwoSeconds = 2.0 / 86400;

// A variable that is set but empty counts as unset: both give the fallback, so an empty
// PLEXA_PG_HOST skips the PostgreSQL test just as a missing one does.
std::string env(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

class ServerClock : public ::testing::Test {
protected:
    // The manager is global to the process; dropping it here keeps the next test from running on
    // this one's connection.
    void TearDown() override { data::SetDataManager(nullptr); }
};

}  // namespace

TEST_F(ServerClock, FirebirdGivesItsCurrentMoment) {
    data::OpenLibraryConnection("", 3050, test::CreateEmptyDatabase("clock"), "", "SYSDBA");
    EXPECT_NEAR(reference::CommonDBTasks::GetServerNow(), dates::systemNow(), kTwoSeconds);
}

TEST_F(ServerClock, PostgresAsksWithoutAFromClause) {
    if (env("PLEXA_PG_HOST", "").empty()) GTEST_SKIP() << "no PostgreSQL server named";
    auto manager = std::make_unique<data::TSimpleManager>(data::dtPostgre);
    data::TSimpleDatabase& db = manager->database();
    db.setHost(env("PLEXA_PG_HOST", "127.0.0.1"));
    db.setPort(std::atoi(env("PLEXA_PG_PORT", "5432").c_str()));
    db.setDatabase(env("PLEXA_PG_DATABASE", "plexa_test"));
    db.setUserName(env("PLEXA_PG_USER", "plexa"));
    db.setPassword(env("PLEXA_PG_PASSWORD", "plexa"));
    // ASSERT leaves the test at once, so a manager that failed to connect is never installed as
    // the global one.
    ASSERT_TRUE(db.connect()) << db.lastError();
    data::SetDataManager(std::move(manager));
    // A Firebird-style "from RDB$DATABASE" would fail on this server.
    EXPECT_NEAR(reference::CommonDBTasks::GetServerNow(), dates::systemNow(), kTwoSeconds);
}
