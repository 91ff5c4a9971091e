// The pure rules of initialisation: connection texts, version agreement,
// the clock tolerance and where the default login comes from.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "api/uPlexaInitUnit.h"
#include "session/TempFolder.h"
#include "api/VersionCheck.h"
#include "session/SessionState.h"
#include "data/DateUtils.h"
#include "platform/Cp1251.h"
#include "reference/uCommonDBChecks.h"
#include "reference/CommonDBTasks.h"
#include "support/ErrorOf.h"
#include "support/TestFiles.h"

using namespace plexa;
using namespace plexa::api;
using namespace plexa::session;

// Checks the steps of session start one by one, without a database connection. Tables of cases
// drive the tests of connection texts, versions and clock differences. The login, folder and
// workstation tests steer the code through environment variables, each held by a ScopedVariable
// for the length of its block. Only the folder test works on the shared Session() state, and it
// resets that state at its end.
TEST(ConnectionText, HostPortAndPath) {
    struct Case {
        const char* text;
        const char* host;
        int port;
        const char* path;
    };
    // The host part ends at the first colon, so the one in "C:\\base" stays in the path. A port
    // that is missing or not a number gives 3050.
    const Case cases[] = {
        {"srv:C:\\base\\x.fdb", "srv", 3050, "C:\\base\\x.fdb"},
        {"srv/3051:/var/x.fdb", "srv", 3051, "/var/x.fdb"},
        {"srv/abc:/var/x.fdb", "srv", 3050, "/var/x.fdb"},
        {"srv/:/var/x.fdb", "srv", 3050, "/var/x.fdb"},
        {"srv/1:/var/x.fdb", "srv", 1, "/var/x.fdb"},
        {"srv/65535:/var/x.fdb", "srv", 65535, "/var/x.fdb"},
        {":/var/lib/plexa/desk.fdb", "", 3050, "/var/lib/plexa/desk.fdb"},
        {" \r\nsrv:/x.fdb\r\n", " \r\nsrv", 3050, "/x.fdb\r\n"},  // split untrimmed
        {"server:C:\\data\\db.fdb", "server", 3050, "C:\\data\\db.fdb"},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh target: a text that cannot be split leaves the target as it was,
        // so a shared one could pass on the values of the case before.
        TConnectionTarget target;
        PlexaInitUnit::ParseConnectionText(c.text, target);
        EXPECT_EQ(target.host, c.host) << c.text;
        EXPECT_EQ(target.port, c.port) << c.text;
        EXPECT_EQ(target.path, c.path) << c.text;
    }
}

TEST(ConnectionText, APortOutOfRangeIsRefused) {
    // Unlike "abc", which falls back to 3050, a number outside 1 to 65535 is an error. The last
    // text does not fit in 64 bits either and must get the same message.
    for (const char* text : {"srv/99999:/x.fdb", "srv/0:/x.fdb", "srv/-1:/x.fdb", "srv/65536:/x.fdb",
                             "srv/99999999999999999999:/x.fdb"}) {
        SCOPED_TRACE(text);
        // The order here is host, path, port. All three values must survive the refusal, so the
        // port has to be checked before anything is stored.
        TConnectionTarget target{"old", "/old.fdb", 4000};
        // Cuts out the text between "srv/", which is four characters long, and the first colon: in
        // "srv/99999:/x.fdb" the colon is at 9, which leaves the five characters "99999".
        const std::string port = std::string(text).substr(4, std::string(text).find(':') - 4);
        EXPECT_EQ(test::ErrorOf<Exception>([&] { PlexaInitUnit::ParseConnectionText(text, target); }),
                  "The port \"" + port + "\" of the connection text is out of range: a port is a number from 1 "
                  "to 65535.");
        EXPECT_EQ(target.host, "old") << text;
        EXPECT_EQ(target.path, "/old.fdb") << text;
        EXPECT_EQ(target.port, 4000) << text;
    }
}

TEST(ConnectionText, WithoutAColonOrBlankKeepsThePreviousTarget) {
    // "srv/3051" has a port but no colon, so even its port is ignored and 4000 stays.
    for (const char* text : {"no-colon-here", "", " \r\n\b", "srv/3051"}) {
        TConnectionTarget target{"old", "/old.fdb", 4000};
        PlexaInitUnit::ParseConnectionText(text, target);
        EXPECT_EQ(target.host, "old") << text;
        EXPECT_EQ(target.path, "/old.fdb") << text;
        EXPECT_EQ(target.port, 4000) << text;
    }
}

TEST(Version, AgreementWithTheFileVersion) {
    struct Case {
        const char* database;
        const char* file;
        bool agree;
    };
    const Case cases[] = {
        {"6.7.196.99", "6.7.196.7", true},  {"6.7.196.0 ", "6.7.196.7", true},
        {"6.7.197.7", "6.7.196.7", false},  {"6.7.196", "6.7.196.7", false},
        {"6.7.196.7", "6.7.196.7", true},   {"6.7.A.1", "6.7.a.2", true},  // letter case ignored
        {"7", "7", true},                   {"7", "7.0", false},            // an integer must match exactly
        {"-1", "-1.5", true},               {"", "6.7.196.7", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TVersion(c.database, c.file).Agree(), c.agree) << c.database << " / " << c.file;
    // Pins the library's file version, so raising the version means changing this line too.
    EXPECT_EQ(LibraryFileVersion(), "6.7.196.7");
}

TEST(ClockCheck, EighteenMinutesAreTolerated) {
    const dates::TDateTime server = dates::encodeDateTime({2026, 3, 14, 10, 0, 0});
    // A TDateTime counts days, so a minute is 1/1440 and the limit of 18 minutes is 0.0125.
    const dates::TDateTime minute = 1.0 / 1440, second = minute / 60;
    // Exactly 18 minutes must pass in both directions. Adding the offset to a much larger day
    // count rounds it, so a limit compared without any slack could refuse these values.
    for (double offset : {0.0, 18 * minute, -18 * minute})
        EXPECT_NO_THROW(reference::CommonDBChecks::CheckTimes(server, server + offset)) << offset;
    // The offset of 1.0 is a whole day with the same time of day, so the dates must be compared as
    // well as the clocks.
    for (double offset : {18 * minute + second, -(18 * minute + second), 1.0})
        EXPECT_THROW(reference::CommonDBChecks::CheckTimes(server, server + offset),
                     reference::EVisDatabaseTimeDifference)
            << offset;
}

TEST(ClockCheck, MessageNamesBothClocks) {
    const dates::TDateTime server = dates::encodeDateTime({2026, 3, 14, 10, 0, 5});
    // The clocks are 30 minutes and 2 seconds apart, well past the limit.
    const dates::TDateTime local = dates::encodeDateTime({2026, 3, 14, 10, 30, 7});
    test::ExpectRaised<reference::EVisDatabaseTimeDifference>(
        [&] { reference::CommonDBChecks::CheckTimes(server, local); },
        [](const reference::EVisDatabaseTimeDifference& e) {
            // The lines of the message are parted by a carriage return alone, and single digits
            // are padded: second 5 appears as 05.
            EXPECT_EQ(e.message(),
                      std::string("Датата и часът на вашият компютър се различават от датата и часът на сървъра.\r"
                                  "Сървър: 14.03.2026 10:00:05\rЛок. комп.: 14.03.2026 10:30:07"_w));
            EXPECT_STREQ(e.className(), "EVisDatabaseTimeDifference");
        });
}

TEST(DefaultLogin, EnvironmentOverridesTheSettingsFile) {
    const auto conf = std::filesystem::temp_directory_path() / ("plexa-conf-" + std::to_string(getpid()));
    // One entry has blanks around the equals sign and one has none; both must be read, and the
    // comment line skipped.
    test::WriteBytes(conf, "# installation\ndb_user = CASHIER\ndb_password=s3cret\n");
    test::ScopedVariable file("PLEXA_CONFIG", conf.c_str());
    // Both variables must be out of the way, or values set on the machine that runs the tests
    // would win over the file.
    test::ScopedVariable noUser("PLEXA_DB_USER", nullptr);
    test::ScopedVariable noPassword("PLEXA_DB_PASSWORD", nullptr);
    std::string user, password;
    PlexaInitUnit::DefaultLogin(user, password);
    EXPECT_EQ(user, "CASHIER");
    EXPECT_EQ(password, "s3cret");
    {
        test::ScopedVariable envUser("PLEXA_DB_USER", "DESK");
        // User and password are looked up separately: a user from the environment still goes with
        // the password from the file.
        PlexaInitUnit::DefaultLogin(user, password);
        EXPECT_EQ(user, "DESK");
        EXPECT_EQ(password, "s3cret");
    }
    std::filesystem::remove(conf);
}

TEST(TempFolder, IsMadeAfreshUnderTheSystemFolderOrFailsWithItsMessage) {
    const auto base = std::filesystem::temp_directory_path() / ("plexa-tmp-" + std::to_string(getpid()));
    std::filesystem::create_directories(base);
    {
        test::ScopedVariable tmp("TMPDIR", base.c_str());
        const std::string folder = TempFolder::Prepare("PlexaNoUI");
        const std::string own = base.string() + "/_PlexaNoUI-" + std::to_string(geteuid()) + "/";
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix: the user's folder, then the process number and a hyphen.
        EXPECT_EQ(folder.rfind(own + std::to_string(getpid()) + "-", 0), 0u) << folder;
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_EQ(Session().tempFolder.path(), folder);
        // A second preparation replaces the session's folder: the first goes.
        const std::string next = TempFolder::Prepare("PlexaNoUI");
        EXPECT_NE(next, folder);
        EXPECT_FALSE(std::filesystem::exists(folder));
        EXPECT_TRUE(std::filesystem::is_directory(next));
        TempFolder::Remove();
        EXPECT_FALSE(std::filesystem::exists(next));
        // Only the session's folder goes. The user's folder above it stays, since other sessions
        // of that user keep theirs there.
        EXPECT_TRUE(std::filesystem::is_directory(own));
    }
    test::WriteBytes(base / "file", "x");  // a file where the parent folder should be
    {
        test::ScopedVariable tmp("TMPDIR", (base / "file").c_str());
        // No folder is made below a file.
        const std::string message = test::ErrorOf<Exception>([] { TempFolder::Prepare("PlexaNoUI"); });
        const std::string head = "Грешка при създаване на папка за временни файлове!!!"_ws + "\r\n";
        EXPECT_EQ(message.substr(0, head.size()), head);
        // Only the first line of the message is fixed; of the rest the test asks no more than that
        // there is some.
        EXPECT_GT(message.size(), head.size());
    }
    std::filesystem::remove_all(base);
    Session() = TSessionState{};
}

TEST(WorkstationDescription, JoinsTheSixValuesInTheirOrder) {
    reference::TWorkstationIdentity identity;
    identity.computerName = "DESK-7";
    identity.macAddress = "001a2b3c4d5e";
    identity.ipAddresses = "10.0.0.5,192.168.1.7";
    identity.userName = "maria";
    identity.volume = "8e3f";
    identity.hostName = "desk7.local";
    EXPECT_EQ(reference::CommonDBTasks::WorkstationDescription(identity),
              "DESK-7 :MAC=001a2b3c4d5e;IP=10.0.0.5,192.168.1.7;WL:maria;Vol=8e3f;Host=desk7.local");
    // Empty values keep their labels and separators, so the shape of the text does not depend on
    // what could be read.
    EXPECT_EQ(reference::CommonDBTasks::WorkstationDescription({}), " :MAC=;IP=;WL:;Vol=;Host=");
}

TEST(WorkstationDescription, NamesFallBackToTheirPlaceholdersOrTheSystem) {
    test::ScopedVariable computer("ComputerName", "CASH-1");
    test::ScopedVariable user("UserName", nullptr);
    // The other values come from the machine that runs the test, so only the computer name set
    // above can be compared exactly.
    const reference::TWorkstationIdentity identity = reference::CommonDBTasks::ReadWorkstationIdentity();
    EXPECT_EQ(identity.computerName, "CASH-1");
    EXPECT_FALSE(identity.userName.empty());  // the login name, or "UnkUser" when there is none
    EXPECT_FALSE(identity.volume.empty());
}
