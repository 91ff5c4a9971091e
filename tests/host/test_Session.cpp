// The three session exports as a host drives them.
#include <sys/stat.h>

#include "host/HostSession.h"
#include "platform/Cp1251.h"

using namespace plexa::host;

namespace {

bool FileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

std::pair<bool, bool> PrintVouchers(HostLibrary& lib) {
    PlexaBoolean order = 7, invoice = 7;
    lib.fn<decltype(EnumPayDocsAdd)>("EnumPayDocsAdd")(&order, &invoice);
    return {order != 0, invoice != 0};
}

}  // namespace

TEST_F(HostSession, InitialisesOnceAndLaterCallsIgnoreTheirArguments) {
    Init();
    Login(1);
    auto* init = Lib().fn<decltype(InitPlexaNoUI)>("InitPlexaNoUI");
    EXPECT_NO_THROW(init(0, "nobody", "wrong", "no-colon", "/nonexistent/users"));
    // Still the first session: the user stays logged in and guarded calls run.
    EXPECT_NO_THROW(PrintVouchers(Lib()));
    EXPECT_EQ(Lib().lastError(), "");
}

TEST_F(HostSession, VersionsMustAgree) {
    struct Case {
        const char* stored;
        bool agrees;
    };
    const Case cases[] = {{"6.7.196.99", true}, {"6.7.196.0 ", true}, {"6.7.197.7", false}, {"6.7.196", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Unload();
        RunSql(database_, std::string("UPDATE SYSTEM_STRINGS SET SYS_STR = '") + c.stored + "' WHERE SYS_ID = 1401;");
        if (c.agrees) {
            EXPECT_NO_THROW(Init());
        } else {
            const std::string failure = FailureOf([&] { Init(); });
            EXPECT_EQ(failure, "Exception: " + std::string("Несъвместими версии на БД и програма."_w));
            EXPECT_EQ(Lib().lastError(), failure);
        }
    }
}

TEST_F(HostSession, NoAllowedUsersMeansNobodyLogsIn) {
    WriteUsers("# nobody works here\n");
    Init();
    for (int id : {0, 1, 2}) {
        EXPECT_EQ(FailureOf([&] { Login(id); }),
                  "User with id " + std::to_string(id) + " cannot logon to Vistrel Plexa!");
    }
}

TEST_F(HostSession, FailedLoginLeavesNoUserAndALaterSuccessClearsTheError) {
    Init();
    Login(1);
    EXPECT_EQ(FailureOf([&] { Login(99); }), "User with id 99 cannot logon to Vistrel Plexa!");
    EXPECT_EQ(FailureOf([&] { PrintVouchers(Lib()); }), "PlexaNoUI: User is not initialized.");
    Login(2);
    EXPECT_EQ(Lib().lastError(), "PlexaNoUI: User is not initialized.");
    PrintVouchers(Lib());
    EXPECT_EQ(Lib().lastError(), "");
}

TEST_F(HostSession, ADatabaseFailureWhileReadingTheUserReachesTheHostAsItsException) {
    // Only the login reads the users table: a column that cannot be read
    // lets initialisation pass and fails the reading of the user's data.
    RunSql(database_,
           "ALTER TABLE USERS DROP USER_EGN; "
           "ALTER TABLE USERS ADD USER_EGN COMPUTED BY (CAST('not a number' AS INTEGER));");
    Init();
    // An earlier message must not stay behind as the last error text.
    EXPECT_EQ(FailureOf([&] { Login(99); }), "User with id 99 cannot logon to Vistrel Plexa!");
    const std::string caught = FailureOf([&] { Login(1); });
    EXPECT_EQ(caught.rfind("EDatabaseError: ", 0), 0u) << caught;
    EXPECT_EQ(Lib().lastError(), caught);
    EXPECT_EQ(FailureOf([&] { PrintVouchers(Lib()); }), "PlexaNoUI: User is not initialized.");
}

TEST_F(HostSession, PrintSettingsComeFromTheDatabase) {
    Init();
    Login(1);
    EXPECT_EQ(PrintVouchers(Lib()), std::make_pair(true, true));  // the sample installation prints both

    Unload();
    RunSql(database_, "DELETE FROM BLOBSETTINGS WHERE BS_SETTING = 1004;");
    Init();
    Login(1);
    EXPECT_EQ(PrintVouchers(Lib()), std::make_pair(false, false));

    Unload();
    RunSql(database_,
           "INSERT INTO BLOBSETTINGS (BS_USERID, BS_SETTING, BS_BLOB) VALUES (0, 1004, "
           "'printordervoucher=2' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'PrintInvVoucher=True');");
    Init();
    Login(1);
    EXPECT_EQ(PrintVouchers(Lib()), std::make_pair(true, false));
}

TEST_F(HostSession, TemporaryFolderLivesFromInitialisationToDeinit) {
    // Another session of the user, still running, and one whose process is gone.
    const std::string user = LibraryTempFolder();
    ASSERT_EQ(RunShell("mkdir -p -m 0700 '" + user + "1-Active' '" + user + "999999-Ended1' && "
                       "echo x > '" + user + "1-Active/its.txt' && echo x > '" + user + "999999-Ended1/its.txt'"),
              0);
    Init();
    const std::string folder = SessionFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_FALSE(FileExists(user + "999999-Ended1"));  // its process is gone
    std::ofstream(folder + "left-over.txt") << "x";
    Login(1);
    EXPECT_FALSE(FileExists(folder + "left-over.txt"));  // each login empties it
    EXPECT_TRUE(FileExists(folder));
    Lib().fn<decltype(DeinitPlexaNoUI)>("DeinitPlexaNoUI")();
    EXPECT_FALSE(FileExists(folder));                    // only its own folder goes
    EXPECT_TRUE(FileExists(user + "1-Active/its.txt"));
}

// The system's temporary folder is shared by every user: the library's folder
// in it is the user's alone, and neither preparing, emptying nor removing it
// follows a symbolic link someone planted.
TEST_F(HostSession, TheTemporaryFolderIsTheUsersAloneAndFollowsNoLink) {
    const std::string victim = folder_ + "victim/";
    RunShell("mkdir -p '" + victim + "inner' && echo keep > '" + victim + "document.txt' && echo keep > '" + victim +
             "inner/nested.txt'");
    auto victimIntact = [&] {
        return FileExists(victim + "document.txt") && FileExists(victim + "inner/nested.txt");
    };
    const std::string folder = LibraryTempFolder();
    const std::string link = folder.substr(0, folder.size() - 1);

    // A link where the folder should be: refused, the link's target untouched.
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    const std::string failure = FailureOf([&] { Init(); });
    EXPECT_EQ(failure.rfind("Exception: " + std::string("Грешка при създаване на папка за временни файлове!!!"_w) +
                                "\r\n" + link + " is a symbolic link",
                            0),
              0u)
        << failure;
    EXPECT_EQ(Lib().lastError(), failure);
    EXPECT_TRUE(victimIntact());
    unlink(link.c_str());

    // A folder left too open by an earlier run is made the user's alone.
    ASSERT_EQ(mkdir(link.c_str(), 0777), 0);
    chmod(link.c_str(), 0777);
    Init();
    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());

    // Links planted inside go at the login and at the end, their targets stay.
    const std::string session = SessionFolder();
    ASSERT_FALSE(session.empty());
    ASSERT_EQ(symlink(victim.c_str(), (session + "to-folder").c_str()), 0);
    ASSERT_EQ(symlink((victim + "document.txt").c_str(), (session + "to-file").c_str()), 0);
    // A link named like the folder of a session that ended is not followed.
    ASSERT_EQ(symlink(victim.c_str(), (folder + "999999-Linked").c_str()), 0);
    Login(1);
    struct stat gone {};
    EXPECT_NE(lstat((session + "to-folder").c_str(), &gone), 0);
    EXPECT_NE(lstat((session + "to-file").c_str(), &gone), 0);
    EXPECT_TRUE(victimIntact());
    ASSERT_EQ(symlink(victim.c_str(), (session + "to-folder").c_str()), 0);
    Lib().fn<decltype(DeinitPlexaNoUI)>("DeinitPlexaNoUI")();
    EXPECT_NE(lstat(session.c_str(), &gone), 0) << session;
    EXPECT_TRUE(victimIntact());
}

TEST_F(HostSession, ATemporaryFolderOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "handing a folder to another user needs root";
    const std::string folder = LibraryTempFolder();
    const std::string path = folder.substr(0, folder.size() - 1);
    // Not empty, so that it is not simply removed and made afresh.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    std::ofstream(folder + "planted.txt") << "x";
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    const std::string failure = FailureOf([&] { Init(); });
    EXPECT_NE(failure.find(path + " belongs to another user (65534)"), std::string::npos) << failure;
}

TEST_F(HostSession, InitialisationWritesTheWorkstationsCashRegisterFile) {
    std::ofstream(folder_ + "Properties.ini") << "[CashReg]\nCashRegName=Desk-7\nCashRegUse=1\n";
    Init();
    std::ifstream own(folder_ + "home/VisPlexa.ini");
    const std::string text((std::istreambuf_iterator<char>(own)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("CashRegName=Desk-7"), std::string::npos) << text;
}

TEST_F(HostSession, ADatabaseWithoutTheActionLogStillInitialises) {
    RunSql(database_, "DROP PROCEDURE ADDLOG;");
    EXPECT_NO_THROW(Init());
    Unload();
    EXPECT_TRUE(QuerySql(database_, "SELECT COUNT(*) FROM ACTIONLOG").at(0) == "0");
}

TEST_F(HostSession, InitialisationLogsTheWorkstationIn) {
    Init();
    Unload();
    const auto actions = QuerySql(database_, "SELECT AL_ACT || '/' || AL_USERID || '/' || AL_CDID FROM ACTIONLOG");
    const auto computers = QuerySql(database_, "SELECT CD_ID FROM COMPDESCR");
    ASSERT_EQ(actions.size(), 1u);
    ASSERT_EQ(computers.size(), 1u);
    EXPECT_EQ(actions[0], "login/0/" + computers[0]);
}

TEST_F(HostSession, RepeatedFailingInitialisationsLeakNoDescriptor) {
    // Failing at the login library, after the connection is open.
    setenv("PLEXA_LOGIN_LIBRARY_DIR", (folder_ + "no-such-folder").c_str(), 1);
    ASSERT_EQ(FailureOf([&] { Init(); }), "Exception: Cannot load VisLGAPI.dll");
    const int before = OpenDescriptorCount();
    for (int i = 0; i < 100; ++i) ASSERT_EQ(FailureOf([&] { Init(); }), "Exception: Cannot load VisLGAPI.dll");
    const int after = OpenDescriptorCount();
    std::printf("open descriptors before the failing calls %d, after %d\n", before, after);
    EXPECT_EQ(after, before);
}

// A refused attach can cost the client seconds (the engine winds down and
// the server delays refused logins), so these two make a few attempts only:
// one leaked attachment is already a descriptor more.
TEST_F(HostSession, RepeatedConnectionFailuresLeakNoDescriptor) {
    auto* init = Lib().fn<decltype(InitPlexaNoUI)>("InitPlexaNoUI");
    const std::string missing = ":" + folder_ + "missing.fdb";
    auto attempt = [&] { init(0, "SYSDBA", "masterkey", missing.c_str(), usersFile_.c_str()); };
    ASSERT_NE(FailureOf(attempt), "");
    const int before = OpenDescriptorCount();
    for (int i = 0; i < 5; ++i) ASSERT_NE(FailureOf(attempt), "");
    const int after = OpenDescriptorCount();
    std::printf("open descriptors before the failing calls %d, after %d\n", before, after);
    EXPECT_EQ(after, before);
}

TEST_F(HostSession, RepeatedWrongPasswordsLeakNoDescriptor) {
    const char* server = getenv("PLEXA_FB_SERVER");
    const char* user = getenv("PLEXA_FB_USER");
    const char* database = getenv("PLEXA_FB_DATABASE");
    if (!server || !user || !database) GTEST_SKIP() << "no Firebird server configured";
    const std::string connection = std::string(server) + ":" + database;
    auto* init = Lib().fn<decltype(InitPlexaNoUI)>("InitPlexaNoUI");
    auto attempt = [&] { init(0, user, "wrong-password", connection.c_str(), usersFile_.c_str()); };
    ASSERT_NE(FailureOf(attempt), "");
    const int before = OpenDescriptorCount();
    for (int i = 0; i < 5; ++i) {
        const std::string failure = FailureOf(attempt);
        ASSERT_EQ(failure.rfind("Exception: Failed to establish new connection to the db.\r\n", 0), 0u) << failure;
    }
    const int after = OpenDescriptorCount();
    std::printf("open descriptors before the failing calls %d, after %d\n", before, after);
    EXPECT_EQ(after, before);
}
