// The session's own folder for document files: private, held open, never
// redirected by a later change of its path, and removed alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/SessionFolder.h"
#include "rendering/DocumentFile.h"
#include "session/SessionState.h"
#include "session/TempFolder.h"
#include "support/ErrorOf.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;
using plexa::platform::TSessionFolder;

namespace {

constexpr uid_t kNobody = 65534;

class SessionFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() /
                ("plexa-session-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base_);
        fs::create_directories(base_);
        user_ = (base_ / "user").string();
        fs::create_directory(user_);
        chmod(user_.c_str(), 0700);
    }
    void TearDown() override { fs::remove_all(base_); }

    static unsigned Mode(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }
    static std::string Write(const TSessionFolder& folder, const std::string& name, const std::string& bytes) {
        const int fd = folder.createFile(name);
        if (fd < 0) return std::string("error ") + std::to_string(errno);
        const bool all = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        close(fd);
        return all ? "" : "short write";
    }
    // Every file below the folder with its mode and every folder's mode.
    static std::vector<std::string> WrongModes(const fs::path& root) {
        std::vector<std::string> wrong;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const unsigned mode = Mode(entry.path().string());
            const bool folder = entry.is_directory() && !entry.is_symlink();
            if (entry.is_symlink() || mode != (folder ? 0700u : 0600u))
                wrong.push_back(entry.path().string() + " " + std::to_string(mode));
        }
        return wrong;
    }

    fs::path base_;
    std::string user_;
};

TEST_F(SessionFolderTest, ASessionFolderIsPrivateAndItsFilesAreTheUsersAlone) {
    TSessionFolder folder = TSessionFolder::Create(user_ + "/");
    ASSERT_TRUE(folder.isOpen());
    const std::string name = fs::path(folder.path()).parent_path().filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex(std::to_string(getpid()) + "-[A-Za-z0-9]{6}"))) << name;
    EXPECT_EQ(Mode(folder.path()), 0700u);
    const mode_t before = umask(0);  // even with nothing masked
    EXPECT_EQ(Write(folder, "a.txt", "abc"), "");
    umask(before);
    EXPECT_EQ(Mode(folder.path() + "a.txt"), 0600u);
    EXPECT_EQ(Write(folder, "a.txt", "again"), "error " + std::to_string(EEXIST)) << "never replaced";
    EXPECT_EQ(plexa::test::ReadBytes(folder.path() + "a.txt"), "abc");

    // A link planted at a file's name is not followed.
    const std::string target = (base_ / "target.txt").string();
    plexa::test::WriteBytes(target, "keep");
    ASSERT_EQ(symlink(target.c_str(), (folder.path() + "b.txt").c_str()), 0);
    EXPECT_EQ(Write(folder, "b.txt", "x"), "error " + std::to_string(EEXIST));
    EXPECT_EQ(plexa::test::ReadBytes(target), "keep");
}

// The fault this guards against: the folder's path taken over after the
// session started, and the session's files written wherever it now leads.
TEST_F(SessionFolderTest, FilesFollowTheHeldFolderNotItsPath) {
    TSessionFolder folder = TSessionFolder::Create(user_);
    const std::string elsewhere = (base_ / "elsewhere").string();
    fs::create_directory(elsewhere);
    const std::string moved = (base_ / "moved").string();
    fs::rename(user_, moved);
    ASSERT_EQ(symlink(elsewhere.c_str(), user_.c_str()), 0);
    // The same name made at the old path would now land in "elsewhere".
    fs::create_directory(fs::path(elsewhere) / fs::path(folder.path()).parent_path().filename());

    EXPECT_EQ(Write(folder, "doc.txt", "payer data"), "");
    EXPECT_TRUE(fs::is_empty(fs::path(elsewhere) / fs::path(folder.path()).parent_path().filename()));
    const fs::path real = fs::path(moved) / fs::path(folder.path()).parent_path().filename() / "doc.txt";
    EXPECT_EQ(plexa::test::ReadBytes(real), "payer data");

    // Removing goes through the held folder too: the real one goes, the
    // link and what it leads to stay.
    folder.remove();
    EXPECT_FALSE(folder.isOpen());
    EXPECT_FALSE(fs::exists(real.parent_path()));
    EXPECT_TRUE(fs::is_symlink(user_));
    EXPECT_TRUE(fs::exists(fs::path(elsewhere) / real.parent_path().filename()));
}

TEST_F(SessionFolderTest, AUsersFolderThatIsNotPrivateIsRefused) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* message;
    };
    const std::string other = (base_ / "other").string();
    fs::create_directory(other);
    chmod(other.c_str(), 0700);
    const std::vector<Case> cases = {
        {"a link", [&](const std::string& p) { ASSERT_EQ(symlink(other.c_str(), p.c_str()), 0); }, "Cannot open folder"},
        {"open to others", [](const std::string& p) { fs::create_directory(p); chmod(p.c_str(), 0755); },
         "must have mode 0700"},
        {"a file", [](const std::string& p) { plexa::test::WriteBytes(p, "x"); }, "Cannot open folder"},
        {"another user's",
         [](const std::string& p) {
             fs::create_directory(p);
             chmod(p.c_str(), 0700);
             if (chown(p.c_str(), kNobody, kNobody) != 0) {
                 fs::remove(p);
                 fs::create_directory(p);
                 chmod(p.c_str(), 0711);  // without root: fall back to another refusal
             }
         },
         geteuid() == 0 ? "belongs to another user (65534)" : "must have mode 0700"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (base_ / "case").string();
        fs::remove_all(path);
        c.make(path);
        const std::string message = plexa::test::ErrorOf<plexa::Exception>([&] { TSessionFolder::Create(path); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_TRUE(fs::is_empty(other));
    }
}

// A session folder whose process is gone is removed by the next session;
// running sessions' folders, and entries not named like session folders,
// stay. A session's removal takes only its own folder.
TEST_F(SessionFolderTest, FoldersOfEndedSessionsGoAndOnlyThose) {
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    const std::string gone = user_ + "/" + std::to_string(ended) + "-Ended1";
    const std::string running = user_ + "/1-Alive1";  // process 1 always runs
    const std::string other = user_ + "/notes";
    for (const std::string& folder : {gone, running, other}) {
        fs::create_directory(folder);
        plexa::test::WriteBytes(folder + "/doc.txt", "x");
    }
    TSessionFolder first = TSessionFolder::Create(user_);
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_TRUE(fs::exists(running + "/doc.txt"));
    EXPECT_TRUE(fs::exists(other + "/doc.txt"));

    TSessionFolder second = TSessionFolder::Create(user_);
    EXPECT_EQ(Write(second, "doc.txt", "x"), "");
    EXPECT_NE(first.path(), second.path());
    first.remove();
    EXPECT_FALSE(fs::exists(first.path()));
    EXPECT_TRUE(fs::exists(second.path() + "doc.txt"));
    EXPECT_TRUE(fs::exists(running + "/doc.txt"));
}

// Two processes of one user writing document files while a third logs in
// and out, and a link planted by another user at the folder's path between
// their writes: every file stays in a 0700 folder of the user and is 0600,
// and nothing reaches the other user's folder.
TEST_F(SessionFolderTest, TwoWritersALoginAndLogoutAndAPlantedLink) {
    if (geteuid() != 0) GTEST_SKIP() << "planting a link as another user needs root";
    const std::string tmp = (base_ / "tmp").string();
    fs::create_directory(tmp);
    chmod(tmp.c_str(), 01777);  // shared like the system's temporary folder
    plexa::test::ScopedVariable tmpdir("TMPDIR", tmp.c_str());
    const std::string own = plexa::session::TempFolder::PathFor("PlexaNoUI");
    const std::string trap = (base_ / "nobody").string();
    fs::create_directory(trap);
    ASSERT_EQ(chown(trap.c_str(), kNobody, kNobody), 0);
    chmod(trap.c_str(), 0777);

    // A child prepares, answers, then runs a step per byte on its pipe and
    // answers each; it ends with 0 when every step held.
    struct Process {
        pid_t pid;
        int out, in;
    };
    std::vector<int> parentEnds;  // a child must not hold the pipes of the others
    auto start = [&](const std::function<bool()>& prepare, const std::function<bool()>& step) {
        int down[2], up[2];
        EXPECT_EQ(pipe(down), 0);
        EXPECT_EQ(pipe(up), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(down[1]);
            close(up[0]);
            for (int fd : parentEnds) close(fd);
            plexa::Session() = plexa::TSessionState{};
            bool held = prepare();
            char c = 0;
            if (write(up[1], "r", 1) != 1) _exit(2);
            while (read(down[0], &c, 1) == 1) {
                held = step() && held;
                if (write(up[1], "d", 1) != 1) _exit(2);
            }
            _exit(held ? 0 : 1);
        }
        close(down[0]);
        close(up[1]);
        parentEnds.push_back(down[1]);
        parentEnds.push_back(up[0]);
        char c = 0;
        EXPECT_EQ(read(up[0], &c, 1), 1);
        return Process{pid, down[1], up[0]};
    };
    // A step holds when it raises nothing.
    auto holds = [](auto step) {
        return [step] {
            try {
                step();
                return true;
            } catch (...) {
                return false;
            }
        };
    };
    const auto writer = holds([] {
        plexa::rendering::WriteNewDocumentFile(&plexa::Session().tempFolder, "payer data\r\n");
    });
    const auto prepare = holds([] { plexa::session::TempFolder::Prepare("PlexaNoUI"); });
    const auto loginAndLogout = holds([] {
        plexa::session::TempFolder::Prepare("PlexaNoUI");
        plexa::Session().tempFolder.empty();
        plexa::session::TempFolder::Remove();
    });
    const Process a = start(prepare, writer), b = start(prepare, writer);
    const Process third = start([] { return true; }, loginAndLogout);
    auto tick = [](const Process& p) {
        char c = 0;
        EXPECT_EQ(write(p.out, "x", 1), 1);
        EXPECT_EQ(read(p.in, &c, 1), 1);
    };
    for (int round = 0; round < 3; ++round) {
        tick(a);
        tick(third);
        tick(b);
    }
    // The user's folder moves away and another user plants a link at its path.
    const std::string moved = (base_ / "moved").string();
    fs::rename(own, moved);
    const pid_t planter = fork();
    if (planter == 0) {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(3);
        _exit(symlink(trap.c_str(), fs::path(own).parent_path().c_str()) == 0 ? 0 : 4);
    }
    int status = -1;
    waitpid(planter, &status, 0);
    ASSERT_EQ(status, 0) << "the link was not planted";
    for (int round = 0; round < 3; ++round) {
        tick(a);
        tick(b);
    }
    for (const Process& p : {a, b, third}) {
        close(p.out);
        waitpid(p.pid, &status, 0);
        close(p.in);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "process " << p.pid << " status " << status;
    }
    // The third process, starting now, refuses the link.
    EXPECT_FALSE(prepare());
    EXPECT_TRUE(fs::is_empty(trap)) << "a file reached the other user's folder";
    EXPECT_EQ(Mode(moved), 0700u);
    EXPECT_EQ(WrongModes(moved), std::vector<std::string>{});
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(moved)) files += entry.is_regular_file();
    EXPECT_EQ(files, 12u) << "two writers, six files each";
    plexa::Session() = plexa::TSessionState{};
}

}  // namespace
