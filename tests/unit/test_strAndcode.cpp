/*
 * Checks text helpers, check digits of personal and company numbers, temporary file names, folder
 * handling, the environment and the network identity of the machine. Text and number tests run
 * through tables, while file tests work on real files in a scratch folder of their own.
 * Environment variables and the command line override belong to the whole process, so each test
 * that changes them must put them back: EnvironmentGuard does it for the variables, and the
 * override is cleared by hand. Results that depend on the machine are checked by shape or against
 * a second reading.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "data/DateUtils.h"
#include "data/strAndcode.h"
#include "platform/Cp1251.h"
#include "platform/Environment.h"
#include "platform/Exceptions.h"
#include "platform/Folders.h"
#include "platform/NetworkIdentity.h"
#include "reference/CommonDBTasks.h"
#include "support/ErrorOf.h"

using namespace plexa;
using namespace plexa::strAndcode;
namespace fs = std::filesystem;

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvironmentGuard {
public:
    // A null value removes the variable, which differs from setting it to an empty text.
    void set(const char* name, const char* value) {
        // Must run before the change, otherwise the test's own value would be saved and later
        // restored as the old one.
        remember(name);
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    // Runs also when a failed ASSERT leaves the test early, so later tests see the original
    // environment. A variable that was absent is removed again and not left behind as empty.
    ~EnvironmentGuard() {
        for (auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

private:
    // Only the first call for a name saves anything. A test may set HOME several times, and a
    // later call would otherwise overwrite the true old value with one from the test.
    void remember(const char* name) {
        for (auto& [saved, value] : saved_)
            if (saved == name) return;
        saved_.emplace_back(name, platform::findEnvironmentVariable(name));
    }
    // One entry per name. The optional keeps "was not set" apart from "was set to empty".
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A fresh folder below the system's temporary folder, removed afterwards.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep simultaneous runs and different tests apart. The root ends
        // with a separator, so tests append relative paths directly.
        root_ = platform::systemTempFolder() + "plexa_unit_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        // Clears what an earlier run with the same process id may have left. The folder is not
        // created here: some tests check that it is missing at first and then gets created.
        fs::remove_all(root_);
    }
    // remove_all deletes symbolic links themselves and does not enter them, so the link tests can
    // be cleaned up this way too.
    void TearDown() override { fs::remove_all(root_); }
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    // The parent folder must already exist, as a failed open is not reported.
    static void touch(const std::string& path) { std::ofstream(path) << "x"; }
    std::string root_;
};

}  // namespace

TEST(TrimBySet, BlankSet) {
    struct Case { std::string in, out; };
    const Case cases[] = {
        {" x", "x"}, {"   ", ""}, {"x", "x"}, {"", ""},
        {"\b\n\r x y \r\n\b", "x y"},          // all four members, inner blanks kept
        {"\tx\t", "\tx\t"},                    // tab is not a member
    };
    // The brackets in the failure text make leading and trailing blanks visible.
    for (const auto& c : cases) EXPECT_EQ(trimBySet(c.in, kBlankSet), c.out) << "[" << c.in << "]";
}

TEST(TrimBySet, OtherSets) {
    // Members are removed from both ends until the first character outside the set, so the zeros
    // and the 7 go and "BG" stays.
    EXPECT_EQ(trimBySet("007BG00", kDigits), "BG");
    EXPECT_EQ(trimBySet("12345", kDigits), "");
    EXPECT_EQ(trimBySet("-- Бяла, ."_w, kClearingSet), "Бяла"_w);
    // Cyrillic bytes are above 0x7F: they must not be mistaken for members.
    EXPECT_EQ(trimBySet("яxя"_w, TCharSet{"x"}), "яxя"_w);
    // The reverse case: a Cyrillic letter as a member is found at both ends and leaves only the
    // Latin x.
    EXPECT_EQ(trimBySet("яxя"_w, TCharSet{"я"_w}), "x");
}

// The list is searched in order, and the first separator that occurs anywhere splits the text at
// its first occurrence. Without a match the whole text is in before, after is empty and found is
// false; "x/" has the same two parts as a plain "x", so only found tells them apart.
TEST(SplitAtSeparators, FirstSeparatorOfTheListThatOccurs) {
    struct Case { std::string text; std::vector<std::string> separators; bool found; std::string before, after; };
    const Case cases[] = {
        {"srv/3051", {"/"}, true, "srv", "3051"},
        {"srv", {"/"}, false, "srv", ""},
        {"a/b/c", {"/"}, true, "a", "b/c"},                 // first occurrence
        {"a:b/c", {"/", ":"}, true, "a:b", "c"},            // list order wins over text order
        {"a:b/c", {"#", ":"}, true, "a", "b/c"},            // skips separators that do not occur
        {"host::path", {"::"}, true, "host", "path"},       // longer separators
        {"/x", {"/"}, true, "", "x"},
        {"x/", {"/"}, true, "x", ""},
        {"x", {}, false, "x", ""},
        {"", {"/"}, false, "", ""},
    };
    for (const auto& c : cases) {
        const TSplitResult r = splitAtSeparators(c.text, c.separators);
        EXPECT_EQ(r.found, c.found) << c.text;
        EXPECT_EQ(r.before, c.before) << c.text;
        EXPECT_EQ(r.after, c.after) << c.text;
    }
}

TEST(ClearText, DropsTheClearingSetAndUpperCases) {
    struct Case { std::string_view in, out; };
    const Case cases[] = {
        {"Петров-Иванов, И."_w, "ПЕТРОВИВАНОВИ"_w},
        {R"(a!b"c#d'e*f+g,h-i.j/k:l;m?n\o_p q)"_w, "ABCDEFGHIJKLMNOPQ"_w},
        // Not in the set: kept, upper-cased where there is a case.
        {"ёлка(1)&[2]@%"_w, "ЁЛКА(1)&[2]@%"_w},
        {"„Мир“ ЕООД"_w, "„МИР“ЕООД"_w},
        {"  .,-  "_w, ""_w},
        {""_w, ""_w},
    };
    // The input is converted to UTF-8 for the message only; the comparison itself works on the
    // Windows-1251 bytes.
    for (const auto& c : cases) EXPECT_EQ(clearText(c.in), c.out) << cp1251::toUtf8(c.in);
}

TEST(DoubleQuotes, DoublesEveryQuote) {
    EXPECT_EQ(doubleQuotes(R"(say "hi")"), R"(say ""hi"")");
    // The raw literal holds two quote characters, so four come back. The function doubles quotes
    // but does not enclose the text in new ones.
    EXPECT_EQ(doubleQuotes(R"("")"), R"("""")");
    EXPECT_EQ(doubleQuotes("no quotes 'here'"), "no quotes 'here'");
    EXPECT_EQ(doubleQuotes(""), "");
}

// The last digit is checked against a weighted sum of the first nine, modulo 11. For 7501011232
// the weights 2, 4, 8, 5, 10, 9, 7, 3, 6 give 14+20+0+5+0+9+7+6+18 = 79, and 79 mod 11 = 2, the
// last digit. For 1000000050 the sum is 2+30 = 32 with remainder 10, which becomes 0.
TEST(ValidPersonalNumber, CheckDigit) {
    struct Case { std::string number; bool valid; };
    const Case cases[] = {
        {"7501011232", true},  {"7501011233", false},
        {"8503154569", true},  {"8503154568", false},
        {"0102030409", true},
        {"1000000050", true},                        // remainder 10 counts as 0
        {"1000000051", false},
        {" 7501011232\r\n", true},                   // blanks around are ignored
        {"\t7501011232", false},                     // a tab is not a blank
        {"750101123", false}, {"75010112320", false}, {"", false},
        {"75010A1232", false}, {"7501 11232", false}, {"-501011232", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidPersonalNumber(c.number), c.valid) << "[" << c.number << "]";
}

// The ninth digit comes from the first eight with weights 1 to 8: 831053044 gives 92, and 92 mod
// 11 = 4. If the remainder is 10, weights 3 to 10 are tried: 100000086 gives 65, remainder 10,
// then 83, remainder 6. For 13 digits, the ninth to twelfth are checked in the same two steps: in
// 8310530440122 the first sum is 21, remainder 10, and the second 35, remainder 2.
TEST(ValidCompanyNumber, CheckDigits) {
    struct Case { std::string number; bool valid; };
    const Case cases[] = {
        {"831053044", true},   {"831053045", false},
        {"123456786", true},   {"123456787", false},
        {"100000086", true},                         // second weights when the first leave 10
        {"100000080", false},
        {"100000550", true},                         // both leave 10: check digit 0
        {"100000555", false},
        {"8310530440008", true}, {"8310530440009", false},
        {"8310530440122", true},                     // second weights for the 13th digit
        {"8310530440120", false},
        {"8310530440070", true},                     // both leave 10 for the 13th digit
        {"8310530450008", false},                    // the ninth digit is checked too
        {"BG831053044", true},                       // only the digits count
        {" 831-053-044 ", true},
        {"8310530440", false},                       // 10 digits are never valid
        {"83105304", false}, {"", false}, {"   ", false}, {"BG", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidCompanyNumber(c.number), c.valid) << "[" << c.number << "]";
}

using TemporaryFileName = ScratchFolder;

TEST_F(TemporaryFileName, ShapeAndMissingFoldersCreated) {
    const std::string folder = root_ + "a/b/";
    // The clock is read on both sides of the call, so the number in the name can be checked
    // against a range and not an exact moment.
    const double before = dates::systemNow();
    const std::string name = temporaryFileName(folder, ".txt");
    const double after = dates::systemNow();
    EXPECT_TRUE(platform::folderExists(folder));
    // Has to stop the test on failure: the next step cuts off the folder part by length, which is
    // only meaningful if the name starts with it.
    ASSERT_EQ(name.substr(0, folder.size()), folder);
    const std::string file = name.substr(folder.size());
    std::smatch m;
    // Also a stopping check, because without a match m[1] is empty and std::stol would throw.
    ASSERT_TRUE(std::regex_match(file, m, std::regex("([0-9]{1,5})([A-X]{3})\\.txt"))) << file;
    EXPECT_FALSE(platform::fileExists(name));     // only the name is made
    // The number is the time of day in units of 1/100000 of a day.
    const long number = std::stol(m[1]);
    // Keeps the fraction of the day and truncates it: noon is 0.5 and gives 50000. The result
    // stays below 100000, which fits the five digits allowed by the pattern.
    const auto tick = [](double t) { return static_cast<long>((t - std::floor(t)) * 100000); };
    // If midnight falls between the readings, the tick drops from near 99999 to near 0 and the
    // range would be empty, so the check is skipped.
    if (tick(before) <= tick(after)) {             // not across midnight
        EXPECT_TRUE(number >= tick(before) && number <= tick(after)) << number;
    }
}

TEST_F(TemporaryFileName, NamesOfOneMomentDifferInTheirLetters) {
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) names.insert(temporaryFileName(root_, ".txt"));
    // The letters give 24 * 24 * 24 = 13824 combinations, so a repeat within one moment is
    // possible. The bound asks for clear variety, not for 20 different names.
    EXPECT_GT(names.size(), 10u);
}

TEST_F(TemporaryFileName, EmptyFolderGivesABareName) {
    // No folder means no separator either, otherwise the name would point to the root folder.
    const std::string name = temporaryFileName("", ".rtf");
    EXPECT_TRUE(std::regex_match(name, std::regex("[0-9]{1,5}[A-X]{3}\\.rtf"))) << name;
}

// Walks down the order of preference by blanking or removing one variable after another. Whatever
// the source, the result ends with exactly one separator.
TEST(UserFolder, ProfileThenHomeThenTemporaryFolder) {
    EnvironmentGuard env;
    // Set first so that the last fallback has a known value on any machine.
    env.set("TMPDIR", "/var/tmp/plexa");
    env.set("USERPROFILE", "  /home/profile \t");
    env.set("HOME", "/home/home");
    EXPECT_EQ(platform::userFolder(), "/home/profile/");
    // A value of blanks alone counts as missing, just like the unset variable two steps later, and
    // HOME takes over.
    env.set("USERPROFILE", "   ");
    EXPECT_EQ(platform::userFolder(), "/home/home/");
    env.set("USERPROFILE", nullptr);
    env.set("HOME", "/home/home/");
    EXPECT_EQ(platform::userFolder(), "/home/home/");       // no doubled separator
    env.set("HOME", "");
    EXPECT_EQ(platform::userFolder(), "/var/tmp/plexa/");
    env.set("HOME", nullptr);
    env.set("TMPDIR", "/var/tmp/plexa/");
    EXPECT_EQ(platform::userFolder(), "/var/tmp/plexa/");
}

// Adapters and addresses differ between machines and may be absent, so the loops check only the
// form of what is there and pass on an empty list.
TEST(NetworkIdentity, ShapesOfTheTexts) {
    for (const std::string& mac : platform::ethernetAdapterAddresses())
        EXPECT_TRUE(std::regex_match(mac, std::regex("([0-9a-f]{2})+"))) << mac;
    for (const std::string& address : platform::hostIpAddresses()) {
        in_addr addr{};
        // inet_pton returns 1 only for a valid dotted IPv4 address; 0 would mean the text is
        // malformed.
        EXPECT_EQ(inet_pton(AF_INET, address.c_str(), &addr), 1) << address;
    }

    // The workstation tells the first adapter, every address joined by ","
    // and the name of the first address.
    const auto identity = reference::CommonDBTasks::ReadWorkstationIdentity();
    const auto adapters = platform::ethernetAdapterAddresses();
    // A machine without an adapter gives an empty text, not an error. The list is read again here,
    // so the test assumes that it does not change in between.
    EXPECT_EQ(identity.macAddress, adapters.empty() ? std::string() : adapters.front());
    const auto addresses = platform::hostIpAddresses();
    std::string joined;
    // The comma is added only once something is in the text, so there is none at the start or end.
    for (const std::string& address : addresses) joined += (joined.empty() ? "" : ",") + address;
    EXPECT_EQ(identity.ipAddresses, joined);
    EXPECT_EQ(identity.hostName, addresses.empty() ? std::string() : platform::reverseLookup(addresses.front()));
}

TEST(NetworkIdentity, ReverseLookup) {
    EXPECT_FALSE(platform::reverseLookup("127.0.0.1").empty());
    // Bad input gives an empty name and no exception. "1.2.3" is refused although some older
    // address parsers accept three parts, and "::1" because only IPv4 is looked up.
    for (const char* bad : {"", "not an address", "999.1.1.1", "1.2.3", "::1"})
        EXPECT_EQ(platform::reverseLookup(bad), "") << bad;
}

using Folders = ScratchFolder;

TEST_F(Folders, CreateEmptyAndRemove) {
    const std::string deep = root_ + "x/y/z";
    // Holds because SetUp removes the root without creating it, so the next call has to build the
    // whole chain.
    EXPECT_FALSE(platform::folderExists(root_));
    platform::forceFolders(deep);
    EXPECT_TRUE(platform::folderExists(deep));
    platform::forceFolders(deep);                   // existing is fine
    touch(root_ + "x/file.txt");
    touch(deep + "/inner.txt");
    // On POSIX, deleting a file depends on the rights of its folder and not on its own, so the
    // missing write permission must not stop the emptying.
    fs::permissions(root_ + "x/file.txt", fs::perms::owner_read);   // read-only goes too
    EXPECT_TRUE(platform::fileExists(root_ + "x/file.txt"));
    EXPECT_FALSE(platform::fileExists(deep));       // a folder is no file
    // A folder with contents is refused with false and left alone; removing a whole tree is the
    // job of removeFolderTree.
    EXPECT_FALSE(platform::removeEmptyFolder(root_ + "x"));

    // Removes everything below the folder but keeps the folder itself, which is why
    // removeEmptyFolder can succeed afterwards.
    platform::emptyFolder(root_);
    EXPECT_TRUE(platform::folderExists(root_));
    EXPECT_TRUE(fs::is_empty(root_));
    EXPECT_TRUE(platform::removeEmptyFolder(root_));
    EXPECT_FALSE(platform::folderExists(root_));

    platform::forceFolders(deep);
    touch(deep + "/f");
    EXPECT_TRUE(platform::removeFolderTree(root_));
    EXPECT_FALSE(platform::folderExists(root_));
    platform::emptyFolder(root_);                   // missing folder: nothing happens
    platform::emptyFolder("");
}

TEST_F(Folders, CreationFailureIsReported) {
    platform::forceFolders(root_);
    touch(root_ + "plain");
    // A plain file stands where a parent folder is needed. forceFolders reports this with an
    // exception, tryForceFolders with false for callers that can carry on.
    EXPECT_THROW(platform::forceFolders(root_ + "plain/sub"), plexa::Exception);
    EXPECT_FALSE(platform::tryForceFolders(root_ + "plain/sub"));
    EXPECT_TRUE(platform::deleteFile(root_ + "plain"));
    // The file is already gone, so the result tells whether something was deleted, not whether the
    // path is free.
    EXPECT_FALSE(platform::deleteFile(root_ + "plain"));
}

TEST(FoldersTemp, TmpdirOrTmpWithSeparator) {
    EnvironmentGuard env;
    env.set("TMPDIR", "/var/tmp/x");
    EXPECT_EQ(platform::systemTempFolder(), "/var/tmp/x/");
    env.set("TMPDIR", "");
    // An empty TMPDIR is treated like an unset one. Adding a separator to it instead would make
    // "/" the temporary folder.
    EXPECT_EQ(platform::systemTempFolder(), "/tmp/");
    env.set("TMPDIR", nullptr);
    EXPECT_EQ(platform::systemTempFolder(), "/tmp/");
    // An empty path stays empty for the same reason: "/" would turn "no folder" into the root.
    EXPECT_EQ(platform::includeTrailingSeparator(""), "");
}

TEST(Environment, VariablesAndCommandLine) {
    EnvironmentGuard env;
    env.set("PLEXA_TEST_VALUE", "abc");
    EXPECT_EQ(platform::environmentVariable("PLEXA_TEST_VALUE"), "abc");
    env.set("PLEXA_TEST_VALUE", nullptr);
    EXPECT_EQ(platform::environmentVariable("PLEXA_TEST_VALUE"), "");
    // environmentVariable returns an empty text for an unset variable; only
    // findEnvironmentVariable can tell unset from empty.
    EXPECT_FALSE(platform::findEnvironmentVariable("PLEXA_TEST_VALUE"));

    const platform::TCommandLine real = platform::processCommandLine();
    // Ties the test to the name of the test program: renaming that target makes this check fail.
    EXPECT_NE(real.programPath.find("plexa_unit_tests"), std::string::npos) << real.programPath;

    platform::setCommandLineOverride(platform::TCommandLine{"/bin/host", {"a b", "", "DLLDEBUG"}});
    const platform::TCommandLine fake = platform::processCommandLine();
    EXPECT_EQ(fake.programPath, "/bin/host");
    // Arguments are kept as separate items, so the blank in "a b" does not split it and the empty
    // one is not dropped.
    EXPECT_EQ(fake.arguments, (std::vector<std::string>{"a b", "", "DLLDEBUG"}));
    // Needed at the end of the test, because the override applies to the whole process and later
    // tests would still see "/bin/host".
    platform::setCommandLineOverride(std::nullopt);
    EXPECT_EQ(platform::processCommandLine().programPath, real.programPath);
}

TEST(Environment, ComputerAndUser) {
    char host[256] = {};
    // One byte is held back and the buffer starts zeroed, so the name is terminated even if
    // gethostname cuts it short.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(platform::computerName(), host);
    EnvironmentGuard env;
    // A set USER wins over the password database, which is asked only when the variable is
    // missing.
    env.set("USER", "cashier");
    EXPECT_EQ(platform::userName(), "cashier");
    env.set("USER", nullptr);
    EXPECT_FALSE(platform::userName().empty());     // from the password database
}

TEST_F(Folders, NoSymbolicLinkIsFollowed) {
    const std::string target = root_ + "target/";
    platform::forceFolders(target + "sub");
    touch(target + "keep.txt");
    touch(target + "sub/keep.txt");
    // Looks at a file at the top of the target and one below it, so both a shallow and a recursive
    // deletion through a link would be noticed.
    auto targetIntact = [&] { return fs::exists(target + "keep.txt") && fs::exists(target + "sub/keep.txt"); };

    const std::string folder = root_ + "folder/";
    platform::forceFolders(folder + "deeper");
    fs::create_directory_symlink(target, folder + "link-to-folder");
    fs::create_symlink(target + "keep.txt", folder + "link-to-file");
    // A link one level down checks that the recursion applies the same rule as the top level.
    fs::create_directory_symlink(target, folder + "deeper/link");
    platform::emptyFolder(folder);
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(targetIntact());

    fs::create_directory_symlink(target, folder + "link-to-folder");
    EXPECT_TRUE(platform::removeFolderTree(folder));
    // symlink_status examines the path itself, while plain fs::exists follows links and would
    // report a leftover dangling link as missing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
    EXPECT_TRUE(targetIntact());

    // The path itself a link: emptying does nothing, removing drops the link.
    const std::string link = root_ + "link";
    fs::create_directory_symlink(target, link);
    // The trailing separator matters: POSIX resolves a link written as "link/" to its target, so
    // the functions must drop it before they can see that the path is a link.
    platform::emptyFolder(link + "/");
    EXPECT_FALSE(platform::removeEmptyFolder(link + "/"));
    EXPECT_TRUE(targetIntact());
    // Returns true although the target stays: for a link, removing the tree means removing just
    // the link.
    EXPECT_TRUE(platform::removeFolderTree(link + "/"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_TRUE(targetIntact());
}

TEST_F(Folders, APrivateFolderIsARealFolderOfTheUserAlone) {
    const std::string folder = root_ + "a/private/";
    platform::forcePrivateFolder(folder);
    // The mask keeps only the nine read, write and execute bits, so special bits such as an
    // inherited set-group-id do not disturb the comparison.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    // Opens the existing folder to everyone, so the second call has something to tighten and
    // cannot pass merely by finding the folder there.
    fs::permissions(folder, fs::perms::all);
    platform::forcePrivateFolder(folder);  // an existing one of the user's is made private
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

    struct Case {
        const char* what;
        // Puts the obstacle at the given path before forcePrivateFolder is called on it.
        std::function<void(const std::string&)> plant;
        std::string message;
    };
    const Case cases[] = {
        {"a link to a folder", [&](const std::string& p) { fs::create_directory_symlink(folder, p); },
         " is a symbolic link; the folder must be a real folder."},
        {"a dangling link", [](const std::string& p) { fs::create_symlink("/nonexistent/plexa", p); },
         " is a symbolic link; the folder must be a real folder."},
        {"a file", [&](const std::string& p) { touch(p); }, " exists and is not a folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = root_ + "planted";
        // Clears the obstacle of the previous row. For a link this removes only the link, so the
        // private folder it points to is still there.
        fs::remove_all(path);
        c.plant(path);
        // The path is passed with a trailing separator, but the message must name it without one.
        // That also shows that the link itself was examined and not its target.
        EXPECT_EQ(test::ErrorOf<plexa::Exception>([&] { platform::forcePrivateFolder(path + "/"); }),
                  path + c.message);
    }
}
