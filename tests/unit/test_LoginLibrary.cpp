/*
 * Tests the path from a user file to the list of identifiers allowed to work with an application.
 * Most tests go through TLoginLibrary and the built shared library, one calls the library's
 * exported functions directly, and the LoginCalls tests put recording functions in their place.
 * The library keeps its list between calls, so the order matters: set the names, fill, fetch if
 * there are users, then clear. Clearing happens on the refusal path too, so that no list reaches
 * the next request.
 */
#include <gtest/gtest.h>

#include "support/ErrorOf.h"
#include "support/TestFiles.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "api/LoginLibrary.h"
#include "platform/Cp1251.h"
#include "platform/DynamicLibrary.h"

using plexa::TLoginFunctions;
using plexa::TLoginLibrary;
using plexa::TUserInfo;
namespace fs = std::filesystem;

#ifndef PLEXA_TEST_LOGIN_LIBRARY_DIR
#error "the build passes the folder of the built login library"
#endif

using plexa::test::ReadBytes;
using plexa::test::ScopedVariable;
using plexa::test::WriteBytes;

namespace {


class UserFiles : public ::testing::Test {
protected:
    // mkdtemp writes the final name into the pattern itself, so folder is set only once the call
    // has succeeded.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "plexa-login-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    // Returns the full path, which is what the library takes as its login argument. The stream is
    // a temporary and is closed before the return, so the file is complete when it is read. Binary
    // mode leaves the line breaks to the test.
    std::string WriteUsers(const std::string& name, const std::string& bytes) {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path folder;
    // Giving the folder explicitly keeps these tests independent of the environment setting and of
    // where the test program lies.
    TLoginLibrary login{PLEXA_TEST_LOGIN_LIBRARY_DIR};
};

using Ids = std::vector<std::int32_t>;

// The length field decides where the text ends; no terminating zero is relied on.
std::string ShortText(const TUserInfo::ShortText& text) { return std::string(text.chars, text.length); }

}  // namespace

TEST_F(UserFiles, TheBuiltLibraryReportsTheUsersOfTheFile) {
    // Fields are separated by semicolons, and the fourth lists applications, in any letter case
    // and with blanks allowed. Without it the user may work with all of them, like 15. Lines that
    // do not start with a 32-bit integer are skipped: x17 is no number and 2147483648 is one too
    // large, while -5 is accepted. The byte order mark and the missing final line break do no
    // harm.
    const std::string users = WriteUsers("users.txt",
        "\xEF\xBB\xBF# operators of the cash desk\r\n"
        "12;ivanova;Maria Ivanova;Plexa\r\n"
        "\r\n"
        "   15 ; petrov\r\n"
        "   # 16;commented out\r\n"
        "x17;not a number\r\n"
        "18;taxes only;;Taxes\r\n"
        "19;both;;Taxes, plexa\r\n"
        "12;duplicate\r\n"
        "-5\r\n"
        "2147483648;too big\r\n"
        "20");
    EXPECT_EQ(login.GetAllowedUsers("Plexa", users), (Ids{12, 15, 19, -5, 20}));
    // 12 is absent although its second line names no application and would admit it everywhere.
    // The first line of an identifier decides, and later ones are ignored.
    EXPECT_EQ(login.GetAllowedUsers("Taxes", users), (Ids{15, 18, 19, -5, 20}));
}

// A missing file, an empty path, a folder and a file of comments all give an empty list without an
// exception. The caller cannot tell them apart, and nobody is admitted.
TEST_F(UserFiles, WithoutAReadableFileNobodyMayWork) {
    EXPECT_TRUE(login.GetAllowedUsers("Plexa", (folder / "missing.txt").string()).empty());
    EXPECT_TRUE(login.GetAllowedUsers("Plexa", "").empty());
    EXPECT_TRUE(login.GetAllowedUsers("Plexa", folder.string()).empty());
    EXPECT_TRUE(login.GetAllowedUsers("Plexa", WriteUsers("empty.txt", "# nobody\n\n")).empty());
}

// The second answer must not contain 1, 2 and 3, and the failed third request must not repeat 7.
// Both would happen if the list inside the library survived a request.
TEST_F(UserFiles, EachAskingSeesOnlyItsOwnFile) {
    EXPECT_EQ(login.GetAllowedUsers("Plexa", WriteUsers("a.txt", "1\n2\n3\n")), (Ids{1, 2, 3}));
    EXPECT_EQ(login.GetAllowedUsers("Plexa", WriteUsers("b.txt", "7\n")), (Ids{7}));
    EXPECT_TRUE(login.GetAllowedUsers("Plexa", (folder / "gone.txt").string()).empty());
}

TEST_F(UserFiles, AFolderWithoutTheLibraryFailsWithTheLoadMessage) {
    // Constructing with a wrong folder is no error yet; the library is loaded when the users are
    // asked for.
    const TLoginLibrary elsewhere(folder.string());
    plexa::test::ExpectRaised<plexa::Exception>(
        [&] { elsewhere.GetAllowedUsers("Plexa", WriteUsers("u.txt", "1\n")); },
        [](const plexa::Exception& e) {
            EXPECT_STREQ(e.className(), "Exception");
            EXPECT_EQ(e.message(), "Cannot load VisLGAPI.dll");
        });
}

// The entries as the library fills them: the identifier, then both short
// texts with their length byte, cut at 50 bytes; never more entries than
// the caller has room for.
TEST_F(UserFiles, EntriesCarryBothShortTextsWithinTheirRoom) {
    // Must outlive the function pointers below, which point into the loaded library.
    plexa::TDynamicLibrary library(login.LibraryPath());
    TLoginFunctions f;
    f.FillUsersListForApp = library.Function<TLoginFunctions::FillUsersListFn>("FillUsersListForApp");
    f.GetAppUsersListAPI = library.Function<TLoginFunctions::GetAppUsersListFn>("GetAppUsersListAPI");
    f.ClearStateAPI = library.Function<TLoginFunctions::ClearStateFn>("ClearStateAPI");
    ASSERT_TRUE(f.FillUsersListForApp && f.GetAppUsersListAPI && f.ClearStateAPI);

    // Ten bytes longer than a short text can hold, so the full name has to be cut.
    const std::string longName(60, 'n');
    const std::string path = WriteUsers("u.txt", std::string("3;") + std::string("иван"_w) + ";" + longName +
                                                     "\n4\n5;e\n");
    // Starts at a value that a fill would not report, which shows later that the function itself
    // wrote the count.
    std::int32_t count = -1;
    EXPECT_EQ(f.FillUsersListForApp("Plexa", path.c_str(), &count), 1);
    ASSERT_EQ(count, 3);

    TUserInfo entries[3];
    // A known pattern in all bytes makes untouched memory visible. It also proves that the empty
    // texts of the second entry got a written length of 0.
    std::memset(entries, 0x5A, sizeof entries);
    // Three users are listed but there is room for two. The return value counts the entries
    // written, so the third must still hold the pattern.
    EXPECT_EQ(f.GetAppUsersListAPI(entries, 2), 2);
    EXPECT_EQ(entries[0].userId, 3);
    EXPECT_EQ(ShortText(entries[0].userName), "иван"_w);
    EXPECT_EQ(ShortText(entries[0].fullName), longName.substr(0, 50));
    EXPECT_EQ(entries[1].userId, 4);
    EXPECT_EQ(entries[1].userName.length, 0);
    EXPECT_EQ(entries[1].fullName.length, 0);
    EXPECT_EQ(entries[2].userId, 0x5A5A5A5A) << "wrote past the room it was given";

    // After clearing, the same request finds nobody, although there is now room for three.
    f.ClearStateAPI();
    EXPECT_EQ(f.GetAppUsersListAPI(entries, 3), 0);
    count = -1;
    // A file that cannot be read gives 0 instead of 1 and also sets the count to 0, so a caller
    // that looks at the count alone still sees no users.
    EXPECT_EQ(f.FillUsersListForApp("Plexa", (folder / "missing").c_str(), &count), 0);
    EXPECT_EQ(count, 0);
}

TEST(LoginLibraryFolder, IsTheEnvironmentSettingElseTheFolderOfThisModule) {
    {
        // Lives in an inner block so that the setting is withdrawn before the next one is made.
        ScopedVariable set("PLEXA_LOGIN_LIBRARY_DIR", "/opt/plexa/login");
        EXPECT_EQ(TLoginLibrary::DefaultFolder(), "/opt/plexa/login");
        EXPECT_EQ(TLoginLibrary().LibraryPath(), "/opt/plexa/login/libVisLGAPI.so");
    }
    // An empty setting counts as none, and the folder of the module is used instead.
    ScopedVariable empty("PLEXA_LOGIN_LIBRARY_DIR", "");
    // Linked statically into this test program, the module is the program.
    EXPECT_EQ(TLoginLibrary::DefaultFolder(), fs::read_symlink("/proc/self/exe").parent_path().string());
    // An empty folder given explicitly is not replaced by the default. The bare file name that
    // results leaves the search to the system loader.
    EXPECT_EQ(TLoginLibrary("").LibraryPath(), "libVisLGAPI.so");
    EXPECT_EQ(TLoginLibrary("/x/").LibraryPath(), "/x/libVisLGAPI.so");
}

TEST(DynamicLibrary, ReportsTheLoadersErrorAndMissingSymbols) {
    plexa::test::ExpectRaised<plexa::EDynamicLibraryError>(
        [] { plexa::TDynamicLibrary missing("/nonexistent/libnothing.so"); },
        [](const plexa::EDynamicLibraryError& e) {
            EXPECT_STREQ(e.className(), "EDynamicLibraryError");
            EXPECT_NE(e.message().find("libnothing.so"), std::string::npos) << e.message();
        });
    // A missing symbol gives a null pointer, unlike a missing library, which raises. Callers
    // therefore have to check what they get, as the test of the entries does.
    plexa::TDynamicLibrary library(std::string(PLEXA_TEST_LOGIN_LIBRARY_DIR) + "/libVisLGAPI.so");
    EXPECT_TRUE(library.IsLoaded());
    EXPECT_NE(library.Symbol("ClearStateAPI"), nullptr);
    EXPECT_EQ(library.Symbol("NoSuchFunction"), nullptr);
    // Moving hands over the loaded library and leaves the source unloaded, so that it is released
    // once. After Unload a lookup gives null instead of reaching into a released library.
    plexa::TDynamicLibrary moved(std::move(library));
    EXPECT_FALSE(library.IsLoaded());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
    EXPECT_TRUE(moved.IsLoaded());
    moved.Unload();
    EXPECT_FALSE(moved.IsLoaded());
    EXPECT_EQ(moved.Symbol("ClearStateAPI"), nullptr);
}

// The order of the four calls and what each receives, through stand-in
// functions that record them.
namespace {

struct CallLog {
    std::vector<std::string> calls;
    // The number of users that the fill function claims to have.
    std::int32_t reportedCount = 0;
    std::int32_t filled = -1;  // -1: fill the whole room
    // Stays 0 as long as no room was offered, which tells a refused request from an executed one.
    std::int32_t capacitySeen = 0;
};
CallLog gLog;

void PLEXA_STDCALL RecordSetNames(const char* client, const char* workstation) {
    gLog.calls.push_back(std::string("SetClientNamesAPI('") + client + "','" + workstation + "')");
}
std::int32_t PLEXA_STDCALL RecordFill(const char* app, const char* arg, std::int32_t* count) {
    // Records the count as it came in, before overwriting it, so the log shows that the caller had
    // set it to 0.
    gLog.calls.push_back(std::string("FillUsersListForApp('") + app + "','" + arg + "'," +
                         std::to_string(*count) + ")");
    *count = gLog.reportedCount;
    return 1;
}
std::int32_t PLEXA_STDCALL RecordGet(TUserInfo* users, std::int32_t capacity) {
    gLog.calls.push_back("GetAppUsersListAPI");
    gLog.capacitySeen = capacity;
    const std::int32_t n = gLog.filled < 0 ? capacity : gLog.filled;
    // Identifiers start at 100, which cannot be mistaken for the zeros of entries that were never
    // filled.
    for (std::int32_t i = 0; i < n; ++i) users[i].userId = 100 + i;
    return n;
}
void PLEXA_STDCALL RecordClear() { gLog.calls.push_back("ClearStateAPI"); }

TLoginFunctions Recorders() {
    TLoginFunctions f;
    f.SetClientNamesAPI = RecordSetNames;
    f.FillUsersListForApp = RecordFill;
    f.GetAppUsersListAPI = RecordGet;
    f.ClearStateAPI = RecordClear;
    return f;
}

}  // namespace

TEST(LoginCalls, FollowTheContractForEveryCount) {
    // The path contains a semicolon and must arrive unchanged, since only the lines inside the
    // file are split there.
    const std::string fill = "FillUsersListForApp('Plexa','/etc/plexa/users;x',0)";
    struct Case {
        std::int32_t reported;
        std::int32_t filled;
        Ids expected;
        // A count of 0 or less skips the fetch, but the list is still cleared. With 3 reported and
        // 2 filled, the result shrinks to 2 entries, so the number returned by the fetch counts
        // and not the one announced.
        bool asksForUsers;
    } cases[] = {
        {0, -1, {}, false},
        {-3, -1, {}, false},
        {3, -1, {100, 101, 102}, true},
        {3, 2, {100, 101}, true},
        {2, 0, {}, true},
    };
    for (const Case& c : cases) {
        // Starts from an empty log, otherwise the calls of the previous case would be compared as
        // well.
        gLog = CallLog{};
        gLog.reportedCount = c.reported;
        gLog.filled = c.filled;
        EXPECT_EQ(TLoginLibrary::AskAllowedUsers(Recorders(), TLoginLibrary::kApplicationCode, "/etc/plexa/users;x"),
                  c.expected);
        std::vector<std::string> expectedCalls{"SetClientNamesAPI('','')", fill};
        if (c.asksForUsers) expectedCalls.push_back("GetAppUsersListAPI");
        expectedCalls.push_back("ClearStateAPI");
        EXPECT_EQ(gLog.calls, expectedCalls) << "reported " << c.reported;
        if (c.asksForUsers) {
            EXPECT_EQ(gLog.capacitySeen, c.reported);
        }
    }
}

// The login argument is outside input: what it names is read only as far as
// a list of operators goes, and anything more is refused with its reason.
TEST_F(UserFiles, InputBeyondAListOfUsersIsRefusedWithItsReason) {
    const std::string longLine = "1;" + std::string(4094, 'n');  // 4096 bytes
    // Pads with comment lines of 8 bytes. 1048576 divides by 8, so the loop fills the text
    // completely and no # is left to add.
    const std::string fullFile = [] {
        std::string text;
        while (text.size() + 8 <= (1u << 20)) text += "# pad.\r\n";
        return text + std::string((1u << 20) - text.size(), '#');
    }();
    ASSERT_EQ(fullFile.size(), 1u << 20);
    struct Case {
        const char* what;
        std::string path;
        std::string refusal;  // empty: accepted
    };
    // The limits themselves are still accepted, and one byte more is refused. In full.txt "7\n"
    // replaces the first two bytes, which keeps the size and adds the one user the accepted case
    // needs. wide.txt is refused as a whole, although its first line names a valid user.
    const Case cases[] = {
        {"a device that never ends", "/dev/zero", "The user file /dev/zero is not a plain file."},
        {"a file of one byte too many", WriteUsers("big.txt", fullFile + "\n"),
         "The user file " + (folder / "big.txt").string() + " is larger than 1048576 bytes."},
        {"a file of exactly 1 MiB", WriteUsers("full.txt", "7\n" + fullFile.substr(2)), ""},
        {"a line of 4097 bytes", WriteUsers("wide.txt", "3\n" + longLine + "n\n"),
         "Line 2 of the user file " + (folder / "wide.txt").string() + " is longer than 4096 bytes."},
        {"a line of 4096 bytes", WriteUsers("fit.txt", "3\n" + longLine + "\n"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.refusal.empty())
            EXPECT_FALSE(login.GetAllowedUsers("Plexa", c.path).empty());
        else
            EXPECT_EQ(plexa::test::ErrorOf<plexa::Exception>([&] { login.GetAllowedUsers("Plexa", c.path); }),
                      "VisLGAPI.dll refused the login argument: " + c.refusal);
    }
    // The refusal is forgotten with the rest: the next file is read as usual.
    EXPECT_EQ(login.GetAllowedUsers("Plexa", WriteUsers("after.txt", "9\n")), (Ids{9}));
}

TEST(LoginCalls, ACountBeyondAListOfOperatorsIsRefused) {
    gLog = CallLog{};
    // One more than allowed: 100001 is refused before any room is made for entries, so a wrong
    // count cannot cause a huge allocation.
    gLog.reportedCount = TLoginLibrary::kMaxUsers + 1;
    EXPECT_EQ(plexa::test::ErrorOf<plexa::Exception>(
                  [] { TLoginLibrary::AskAllowedUsers(Recorders(), TLoginLibrary::kApplicationCode, "x"); }),
              "VisLGAPI.dll reported 100001 allowed users; at most 100000 are accepted.");
    EXPECT_EQ(gLog.calls.back(), "ClearStateAPI") << "the library forgets its users also then";
    EXPECT_EQ(gLog.capacitySeen, 0) << "no room was made for them";
}
