// Two cash desks (separate processes on the Firebird server on loopback)
// add payment rows to the same taking at the same time: every row is
// written, and the rows of the taking are numbered 0..N, each number once.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "data/ConnectionFactory.h"
#include "data/TransactionScope.h"
#include "platform/ModuleState.h"
#include "support/TestDatabase.h"
#include "takings/uTakingManager.h"

extern char** environ;

namespace {

using namespace plexa;

constexpr const char* kDeskDatabase = "PLEXA_TAKINGS_DESK_DB";
constexpr int kRoundsPerDesk = 60;
constexpr int kTaking = 1;

std::string Env(const char* name, const char* fallback = "") {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

void OpenServerConnection(const std::string& path) {
    data::OpenLibraryConnection(Env("PLEXA_FB_SERVER"), std::atoi(Env("PLEXA_FB_PORT", "3050").c_str()), path,
                                Env("PLEXA_FB_PASSWORD"), Env("PLEXA_FB_USER"));
}

// One desk: each row in a transaction of its own, kept open a moment so
// that the other desk's insert of the same taking comes in between.
TEST(TakingNumberingDesk, Desk) {
    const std::string path = Env(kDeskDatabase);
    if (path.empty()) GTEST_SKIP() << "run by TwoDesksNumberTheRowsOfOneTakingEachOnce";
    OpenServerConnection(path);
    takings::TNewPayment payment;
    payment.PaySum = 1;
    payment.Text = "desk " + std::to_string(getpid());
    for (int round = 0; round < kRoundsPerDesk; ++round) {
        data::RunInTransaction(data::DataManager().database(), [&] {
            const int16_t number = takings::TTaking::InsertPayment(kTaking, payment);
            EXPECT_GT(number, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        });
    }
    data::SetDataManager(nullptr);
}

pid_t StartDesk(const std::string& path) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(kDeskDatabase) + "=" + path);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", filter = "--gtest_filter=TakingNumberingDesk.Desk";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    return pid;
}

TEST(TakingNumberingDesks, TwoDesksNumberTheRowsOfOneTakingEachOnce) {
    if (Env("PLEXA_FB_SERVER").empty()) GTEST_SKIP() << "PLEXA_FB_SERVER is not set";
    // The file is made here and handed to the server's user, which the
    // test login may not do itself.
    const std::string path = test::CreateSchemaDatabase("numbering", false);
    {
        auto db = test::OpenDatabase(path);
        for (const char* sql : {"grant all on TAKING to public", "grant all on PAYTAKING to public",
                                "insert into TAKING (T_ID, T_TTID, T_APPCODE) values (1, 1, 'P')",
                                "insert into PAYTAKING (PT_ID, PT_EXPECTEDSUM) values (1, 60)"})
            test::ExecuteDirect(*db, sql);
    }
    chmod(test::TestFolder().c_str(), 0755);
    ASSERT_EQ(std::system(("chown firebird:firebird '" + path + "' 2>/dev/null || chmod 0666 '" + path + "'").c_str()),
              0);

    const pid_t desks[] = {StartDesk(path), StartDesk(path)};
    for (pid_t desk : desks) {
        ASSERT_GT(desk, 0);
        int status = 0;
        ASSERT_EQ(waitpid(desk, &status, 0), desk);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a desk failed, status " << status;
    }

    OpenServerConnection(path);
    {
    data::TSimpleQuery q(&data::DataManager().database());
    data::TDataSet& numbers =
        *q.run("select count(*), count(distinct PT_NUM), min(PT_NUM), max(PT_NUM) from PAYTAKING where PT_ID = 1",
               true);
    EXPECT_EQ(numbers.field(0).asInteger(), 2 * kRoundsPerDesk + 1) << "every row written";
    EXPECT_EQ(numbers.field(1).asInteger(), 2 * kRoundsPerDesk + 1) << "each number once";
    EXPECT_EQ(numbers.field(2).asInteger(), 0);
    EXPECT_EQ(numbers.field(3).asInteger(), 2 * kRoundsPerDesk) << "without a gap";
    data::TSimpleQuery both(&data::DataManager().database());
    EXPECT_EQ(both.run("select count(distinct PT_TEXT) from PAYTAKING where PT_NUM > 0", true)->field(0).asInteger(),
              2)
        << "both desks wrote";
    }
    ModuleState::Instance().Reset();
    data::SetDataManager(nullptr);
}

}  // namespace
