// The operator's Yes/No questions: the providers an installation can name,
// the default that never says Yes, and a provider installed by the host.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/Confirmation.h"

namespace {

using namespace plexa::platform;

TEST(Confirmation, TheSettingNamesAProvider) {
    struct {
        const char* name;
        bool known;
    } cases[] = {{"", true},          {"trace", true}, {"TRACE", true},  {"terminal", true},
                 {"Terminal", true},  {"yes", true},   {"YES", true},    {"no", false},
                 {"trace ", false},   {"always", false}};
    // The empty name gives a provider too. Letter case is ignored but blanks are not trimmed, so
    // "trace " gives null just as "always" does.
    for (const auto& c : cases) EXPECT_EQ(MakeConfirmationProvider(c.name) != nullptr, c.known) << c.name;
    EXPECT_TRUE(MakeConfirmationProvider("yes")->confirm("Unlock?"));
    EXPECT_FALSE(MakeConfirmationProvider("trace")->confirm("Unlock?"));
}

TEST(Confirmation, TheDefaultAnswersNo) {
    EXPECT_FALSE(AskConfirmation("Unlock?"));
    SetConfirmationProvider(MakeConfirmationProvider("yes"));
    EXPECT_TRUE(AskConfirmation("Unlock?"));
    // A null provider brings back the default, which answers No.
    SetConfirmationProvider(nullptr);
    EXPECT_FALSE(AskConfirmation("Unlock?"));
}

TEST(Confirmation, AnInstalledProviderGetsTheQuestion) {
    std::string asked;
    SetConfirmationProvider(std::make_unique<TFunctionConfirmation>([&](const std::string& q) {
        asked = q;
        return true;
    }));
    EXPECT_TRUE(AskConfirmation("Unlock the counter?"));
    EXPECT_EQ(asked, "Unlock the counter?");
}

TEST(Confirmation, TheTerminalAnswersNoWithoutATerminal) {
    // The check runs in a child because setsid would cut the test runner itself off from its
    // terminal.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setsid();  // a new session has no controlling terminal
        // The exit code carries the answer: 1 for Yes, 0 for No. _exit leaves without the exit
        // handlers the child inherited from the test process.
        _exit(MakeConfirmationProvider("terminal")->confirm("Unlock?") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code to read, so it fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
