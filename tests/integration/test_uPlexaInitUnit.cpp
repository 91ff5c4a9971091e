// Initialisation through the static library: the steps whose results only
// the session shows (computer identifier, operating date, clock).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "session/OperatingDate.h"
#include "api/uPlexaInitUnit.h"
#include "data/ConnectionFactory.h"
#include "session/SessionState.h"
#include "platform/Cp1251.h"
#include "reference/uSystemString.h"
#include "support/ErrorOf.h"
#include "support/TestDatabase.h"

using namespace plexa;
using namespace plexa::api;
using namespace plexa::session;
using reference::SystemString;

namespace {

// TDateTime counts days, so an hour is 1/24 and 18 minutes are 0.0125. kSecond is also the
// tolerance of the date comparisons, which have to allow for a clock that keeps running between
// two readings.
constexpr dates::TDateTime kHour = 1.0 / 24, kMinute = kHour / 60, kSecond = kMinute / 60;

// Every test gets a fresh copy of a sample database and an empty session. The session, the data
// manager and the clock shift belong to the whole process, so TearDown puts all three back; a
// shift left behind would change the dates the next test sees.
class Initialisation : public ::testing::Test {
protected:
    // Runs once for this suite and once more for OperatingDateCases, which inherits it but is a
    // suite of its own.
    static void SetUpTestSuite() { sample_ = test::CreateSchemaDatabase("init-sample", true); }

    void SetUp() override {
        path_ = test::TestFolder() + "/init.fdb";
        // Without overwrite_existing, copy_file throws when an init.fdb is already there.
        std::filesystem::copy_file(sample_, path_, std::filesystem::copy_options::overwrite_existing);
        users_ = test::TestFolder() + "/users.txt";
        std::ofstream(users_) << "1;maria;;Plexa\n2;georgi;;Plexa\n3;elena;;Plexa\n";
        setenv("PLEXA_LOGIN_LIBRARY_DIR", PLEXA_TEST_LOGIN_LIBRARY_DIR, 1);
        setenv("HOME", test::TestFolder().c_str(), 1);
        setenv("TMPDIR", test::TestFolder().c_str(), 1);
        setenv("PLEXA_CASHREG_FALLBACK", (test::TestFolder() + "/none.ini").c_str(), 1);
        Session() = TSessionState{};
    }
    void TearDown() override {
        dates::setClockShift(0);
        data::SetDataManager(nullptr);
        Session() = TSessionState{};
    }

    // Goes through the library's entry point, while Connect only opens the database so that a test
    // can prepare rows. Tests that prepare rows this way drop the data manager before Init, so
    // that initialisation starts without their connection.
    void Init() { PlexaInitUnit::InitLibrary("SYSDBA", "x", ":" + path_, users_); }
    void Connect() { data::OpenLibraryConnection("", 3050, path_, "x", "SYSDBA"); }
    void Sql(const std::string& statement) { test::ExecuteDirect(data::DataManager().database(), statement); }

    static std::string sample_;
    std::string path_, users_;
};
std::string Initialisation::sample_;

}  // namespace

TEST_F(Initialisation, RegistersTheWorkstationOrGoesOnWithComputerZero) {
    Init();
    EXPECT_GT(Session().computerId, 0);
    EXPECT_TRUE(Session().initialised);

    data::SetDataManager(nullptr);
    Session() = TSessionState{};
    Connect();
    // Only this test's copy loses the procedure. Initialisation then still succeeds, but the
    // computer identifier stays 0 instead of a positive number.
    Sql("DROP PROCEDURE ADDLOG");
    data::SetDataManager(nullptr);
    Init();
    EXPECT_EQ(Session().computerId, 0);
    EXPECT_TRUE(Session().initialised);
}

TEST_F(Initialisation, CreatesThePaymentPreparationListAndDeinitReleasesIt) {
    EXPECT_EQ(PlexaInitUnit::PaymentPreparation(), nullptr);
    Init();
    taxorders::TTaxOrdersList* list = PlexaInitUnit::PaymentPreparation();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->PerID(), -1);
    ASSERT_TRUE(list->OnError);
    // The handler does not return quietly: it turns the text into an EPlexaNoUIException with a
    // fixed prefix.
    EXPECT_EQ(test::ErrorOf<EPlexaNoUIException>([&] { list->OnError("text"); }), "PreparePaymentError: text");
    PlexaInitUnit::Deinit();
    EXPECT_EQ(PlexaInitUnit::PaymentPreparation(), nullptr);
}

TEST_F(Initialisation, WorkstationClockMayBeEighteenMinutesOff) {
    // The server 18 minutes ahead; half a second spare, because both clocks
    // are read a moment apart (the exact limit is a unit test of its own).
    dates::setClockShift(-18 * kMinute + kSecond / 2);
    EXPECT_NO_THROW(Init());

    Session() = TSessionState{};
    // The limit is 18 x 60 = 1080 seconds: the first shift is 1079.5 seconds behind and passes,
    // this one is 1081 behind and fails.
    dates::setClockShift(-18 * kMinute - kSecond);
    // A clock 18 minutes and a second off is refused.
    test::ExpectRaised<Exception>([&] { Init(); }, [](const Exception& e) {
        EXPECT_STREQ(e.className(), "EVisDatabaseTimeDifference");
        const std::string head{"Датата и часът на вашият компютър се различават от датата и часът на сървъра.\r"_w};
        EXPECT_EQ(e.message().substr(0, head.size()), head);
    });
    EXPECT_FALSE(Session().initialised);
}

TEST_F(Initialisation, NonIntegerSettingsAreRewrittenAsZero) {
    Connect();
    // Three kinds of stored value: "abc" is not an integer and becomes "0", "12" is kept, and the
    // deleted row 14030 comes back as "0".
    SystemString::WriteStr(14003, "abc");
    SystemString::WriteStr(14017, "12");
    Sql("DELETE FROM SYSTEM_STRINGS WHERE SYS_ID = 14030");
    data::SetDataManager(nullptr);
    Init();
    EXPECT_EQ(SystemString::ReadStrDef(14003, "?"), "0");
    EXPECT_EQ(SystemString::ReadStrDef(14017, "?"), "12");
    EXPECT_EQ(SystemString::ReadStrDef(14030, "?"), "0");
    EXPECT_EQ(InstallationSettings().workMode, 1);
    EXPECT_EQ(InstallationSettings().singlePriceDecimals, 4);
}

TEST_F(Initialisation, LoginReadsTheUsersUnitPrefixAndCounter) {
    Init();
    struct Case {
        int user, unit;
        const char* prefix;
        int counter;
    };
    const Case cases[] = {
        {1, 0, "ОБ", 1},  // no unit, no counter of its own
        {2, 1, "ГС", 2},  // the unit's prefix and counter
        {3, 0, "ОБ", 3},  // its own counter
    };
    for (const Case& c : cases) {
        PlexaInitUnit::InitUser(c.user, "Operator");
        EXPECT_TRUE(Session().userLoggedIn);
        EXPECT_EQ(Session().userUnit, c.unit) << c.user;
        EXPECT_EQ(cp1251::toUtf8(Session().unitPrefix), c.prefix) << c.user;
        EXPECT_EQ(Session().userDocCounter, c.counter) << c.user;
    }
    // User 9 is not in the users file. User 3 was logged in just before, so the check below shows
    // that a failed login also clears the flag.
    EXPECT_THROW(PlexaInitUnit::InitUser(9, "Operator"), EPlexaNoUIException);
    EXPECT_FALSE(Session().userLoggedIn);
}

// The operating date computed at noon of a fixed day, so that adding an
// hour never crosses midnight.
class OperatingDateCases : public Initialisation {
protected:
    void SetUp() override {
        Initialisation::SetUp();
        Connect();
        today_ = dates::encodeDate(2026, 6, 15);
        // The shift is the distance from the real time to noon of the fixed day, so the shifted
        // clock reads 12:00 and runs on from there. Tests of this class use Compute and InitUser
        // rather than Init, whose comparison with the server's clock would normally refuse such a
        // shift.
        dates::setClockShift(today_ + 12 * kHour - dates::systemNow());
    }
    // An empty date deletes row 14052 instead of storing an empty text, so it stands for a setting
    // that is absent. All the other switches are written on every call, because the cases of one
    // test share a database.
    void Switches(bool systemDate, bool past, bool perUser, bool future, const std::string& date) {
        SystemString::WriteBool(14050, systemDate);
        SystemString::WriteBool(14051, past);
        SystemString::WriteBool(14053, perUser);
        SystemString::WriteBool(14054, future);
        if (date.empty()) Sql("DELETE FROM SYSTEM_STRINGS WHERE SYS_ID = 14052");
        else SystemString::WriteStr(14052, date);
    }
    // Removes the records of all users for this setting, then adds one for user 0 unless the text
    // is empty. The text goes into the statement unescaped, so it must not contain an apostrophe.
    void UserRecord(const std::string& text) {
        Sql("DELETE FROM BLOBSETTINGS WHERE BS_SETTING = 14052");
        if (!text.empty())
            Sql("INSERT INTO BLOBSETTINGS (BS_USERID, BS_SETTING, BS_BLOB) VALUES (0, 14052, '" + text + "')");
    }
    dates::TDateTime today_ = 0;
};

TEST_F(OperatingDateCases, SystemSwitches) {
    const dates::TDateTime noon = today_ + 12 * kHour;
    struct Case {
        bool systemDate, past, future;
        const char* date;
        bool inUse;
        dates::TDateTime expected;  // the operating date
    };
    const dates::TDateTime threeDaysAgo = today_ - 3, tomorrow = today_ + 1;
    // An accepted other day starts at 01:00: 12.06 gives 12.06 01:00. A refused or unreadable date
    // gives the present moment plus an hour, 15.06 13:00. With the switch off the result is plain
    // noon.
    const Case cases[] = {
        {false, false, false, "12.06.2026", false, noon},
        {true, false, false, "12.06.2026", true, noon + kHour},           // past not allowed: now
        {true, true, false, "12.06.2026", true, threeDaysAgo + kHour},    // past allowed
        {true, false, false, "16.06.2026", true, noon + kHour},           // future not allowed
        {true, false, true, "16.06.2026", true, tomorrow + kHour},        // future allowed
        {true, true, true, "", true, noon + kHour},                       // no date: now
        {true, true, true, "not a date", true, noon + kHour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        Switches(c.systemDate, c.past, false, c.future, c.date);
        OperatingDate::Compute();
        EXPECT_EQ(Session().operatingDateInUse, c.inUse);
        EXPECT_NEAR(Session().operatingDate, c.expected, kSecond);
    }
}

TEST_F(OperatingDateCases, QueryGivesTheOperatingDateOnlyOnAnotherDay) {
    Switches(true, true, false, false, "12.06.2026");
    OperatingDate::Compute();
    EXPECT_NEAR(OperatingDate::Query(), today_ - 3 + kHour, kSecond);  // 01:00 of that day

    Switches(true, false, false, false, "12.06.2026");
    OperatingDate::Compute();
    // Compute has stored 13:00 here, as in the second case of SystemSwitches, yet Query answers
    // 12:00: the added hour is not handed out when the day is today.
    EXPECT_NEAR(OperatingDate::Query(), dates::workstationNow(), kSecond);  // today: the current moment
}

TEST_F(OperatingDateCases, PerUserRecord) {
    struct Case {
        const char* record;
        bool inUse;
        dates::TDateTime expected;
    };
    const Case cases[] = {
        {"USE=TRUE\r\nDATE=13.06.2026", true, dates::encodeDate(2026, 6, 13) + kHour},
        {"USE=TRUE\r\nDATE=garbage", true, kHour},  // the candidate stays 0, and the past is allowed
        {"USE=True\r\nDATE=13.06.2026", false, 0},  // only TRUE switches it on
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        Switches(false, true, true, false, "");
        UserRecord(c.record);
        OperatingDate::Compute();
        EXPECT_EQ(Session().operatingDateInUse, c.inUse);
        // With the per-user switch on but no date in use, the result is midnight of today, not
        // noon as in SystemSwitches. The expected value of such a case is therefore ignored.
        EXPECT_NEAR(Session().operatingDate, c.inUse ? c.expected : today_, kSecond);
    }
}

// With the per-user operating date on, the date follows the user who logs
// in, not the user 0 of initialisation; without it, logins leave it alone.
TEST_F(OperatingDateCases, APerUserDateFollowsTheUserWhoLogsIn) {
    Switches(false, true, true, false, "");
    UserRecord("");
    for (const auto& [user, date] : {std::pair{0, "10.06.2026"}, {1, "13.06.2026"}, {2, "14.06.2026"}})
        Sql("INSERT INTO BLOBSETTINGS (BS_USERID, BS_SETTING, BS_BLOB) VALUES (" + std::to_string(user) +
            ", 14052, 'USE=TRUE' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'DATE=" + date + "')");
    // Init does not run in this test, so the users who may log in are entered by hand.
    Session().allowedUsers = {1, 2, 3};
    OperatingDate::Compute();
    EXPECT_NEAR(Session().operatingDate, dates::encodeDate(2026, 6, 10) + kHour, kSecond) << "user 0 at the start";
    struct Case {
        int user;
        bool inUse;
        dates::TDateTime expected;
    };
    const Case cases[] = {
        {1, true, dates::encodeDate(2026, 6, 13) + kHour},
        {2, true, dates::encodeDate(2026, 6, 14) + kHour},
        {3, false, today_},  // no record of its own: today
        {1, true, dates::encodeDate(2026, 6, 13) + kHour},
    };
    // User 1 logs in twice, the second time after user 3, who has no record, to show that the date
    // comes back and nothing of the previous login remains.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        PlexaInitUnit::InitUser(c.user, "Operator");
        EXPECT_EQ(Session().operatingDateInUse, c.inUse);
        EXPECT_NEAR(Session().operatingDate, c.expected, kSecond);
    }

    // The system's operating date is not recomputed at a login.
    Switches(true, true, false, false, "12.06.2026");
    OperatingDate::Compute();
    // The stored date changes after Compute. A login that recomputed would give 11.06, so the
    // 12.06 expected below proves that the earlier result is kept.
    SystemString::WriteStr(14052, "11.06.2026");
    PlexaInitUnit::InitUser(2, "Operator");
    EXPECT_NEAR(Session().operatingDate, dates::encodeDate(2026, 6, 12) + kHour, kSecond);
}
