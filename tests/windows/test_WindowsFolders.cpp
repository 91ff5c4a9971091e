// The Windows forms of the folder services, under Wine: the private folder
// with the user's access list alone, refusals of what must not stand there,
// emptying and removing, the session folder.
#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>
#include <io.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/Folders.h"
#include "platform/SessionFolder.h"
#include "support/ErrorOf.h"

using namespace plexa::platform;

namespace {

// Only clears the name and returns the path, so a caller may put a folder or, as the refusal test
// does, a plain file there. The process id keeps runs that overlap apart; the removal clears what
// an earlier run with the same id left behind.
std::string freshFolder(const char* name) {
    const std::string folder = systemTempFolder() + "plexa-win-" + std::to_string(GetCurrentProcessId()) + "-" + name;
    removeFolderTree(folder);
    return folder;
}

// The access list of a folder: whether it is protected from inheriting and
// how many entries it has, each granting the process's user.
struct TAcl {
    // While this is false the other fields are just their defaults and say nothing about the
    // folder.
    bool read = false;
    bool protectedFromParent = false;
    int entries = 0;
    int entriesOfTheUser = 0;
};

// Reads the list through the security descriptor, then compares each entry's SID with the one in
// the process token. A failed read returns at once with read still false; a folder with a null
// list counts zero entries.
TAcl aclOf(const std::string& folder) {
    TAcl result;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return result;
    result.read = true;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    result.protectedFromParent = (control & SE_DACL_PROTECTED) != 0;
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    unsigned char buffer[256];
    DWORD needed = 0;
    GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &needed);
    CloseHandle(token);
    PSID user = reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) continue;
        ++result.entries;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        // The type is tested first because SidStart is the place of the SID only in the plain
        // allow layout. Entries of other types still count in entries, so a stray one makes the
        // two counts differ.
        if (allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE && EqualSid(&allowed->SidStart, user))
            ++result.entriesOfTheUser;
    }
    // dacl points into this descriptor, so it may be freed only after the loop.
    LocalFree(descriptor);
    return result;
}

// Wine accepts an access list but keeps none: it reports a made-up one.
bool underWine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

}  // namespace

TEST(WindowsFolders, APrivateFolderIsMadeAndAnExistingOneOfTheUserKept) {
    const std::string folder = freshFolder("made");
    forcePrivateFolder(folder);
    // The file marks the folder: if the second call emptied or recreated it, kept.txt would be
    // gone. The temporary stream closes at the end of the statement, so no open handle blocks the
    // removal below.
    std::ofstream(folder + "/kept.txt") << "x";
    forcePrivateFolder(folder);
    EXPECT_TRUE(folderExists(folder));
    EXPECT_TRUE(fileExists(folder + "/kept.txt"));
    EXPECT_TRUE(removeFolderTree(folder));
    EXPECT_FALSE(folderExists(folder));
}

TEST(WindowsFolders, APrivateFolderGrantsTheUserAlone) {
    if (underWine()) GTEST_SKIP() << "Wine keeps no access lists of files";
    const std::string folder = freshFolder("private");
    forcePrivateFolder(folder);
    ASSERT_TRUE(folderExists(folder));
    const TAcl acl = aclOf(folder);
    // Stops here on a failed read, whose default values would otherwise look like a wrong access
    // list.
    ASSERT_TRUE(acl.read);
    EXPECT_TRUE(acl.protectedFromParent);
    // Both counts are needed: one entry alone could belong to someone else, and one entry of the
    // user could stand beside others.
    EXPECT_EQ(acl.entries, 1);
    EXPECT_EQ(acl.entriesOfTheUser, 1);
    EXPECT_TRUE(removeFolderTree(folder));
}

TEST(WindowsFolders, AFileWhereThePrivateFolderBelongsIsRefused) {
    const std::string path = freshFolder("file");
    std::ofstream(path) << "x";
    // A file is not taken for the folder.
    const std::string message = plexa::test::ErrorOf<std::exception>([&] { forcePrivateFolder(path); });
    EXPECT_NE(message.find("is not a folder"), std::string::npos) << message;
    EXPECT_TRUE(deleteFile(path));
}

TEST(WindowsFolders, EmptyingKeepsTheFolderAndRemovesEverythingInside) {
    const std::string folder = freshFolder("empty");
    forceFolders(folder + "/inner/deeper");
    std::ofstream(folder + "/a.txt") << "a";
    std::ofstream(folder + "/inner/deeper/b.txt") << "b";
    // Windows refuses to delete a read-only file, so emptyFolder has to deal with the attribute
    // before a.txt can go.
    SetFileAttributesA((folder + "/a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    emptyFolder(folder);
    EXPECT_TRUE(folderExists(folder));
    EXPECT_FALSE(fileExists(folder + "/a.txt"));
    EXPECT_FALSE(folderExists(folder + "/inner"));
    EXPECT_TRUE(removeEmptyFolder(folder));
    EXPECT_FALSE(folderExists(folder));
}

TEST(WindowsFolders, TheTemporaryFolderAndTheUserAreTheSystems) {
    const std::string temp = systemTempFolder();
    EXPECT_TRUE(folderExists(temp)) << temp;
    // Callers append a name directly, as freshFolder does; without the separator, Temp and
    // plexa-win-1 would join into Tempplexa-win-1 beside the folder instead of inside it.
    EXPECT_TRUE(temp.back() == '/' || temp.back() == '\\') << temp;
    EXPECT_GT(currentUserId(), 0u);
}

TEST(WindowsFolders, ASessionFolderMakesEachFileOnceAndRemovesOnlyItself) {
    const std::string parent = freshFolder("sessions");
    forcePrivateFolder(parent);
    std::ofstream(parent + "/other.txt") << "another session's";
    {
        TSessionFolder session = TSessionFolder::Create(parent);
        ASSERT_TRUE(session.isOpen());
        ASSERT_TRUE(folderExists(session.path())) << session.path();
        const int fd = session.createFile("doc.txt");
        ASSERT_GE(fd, 0);
        // Three bytes go in; a descriptor in text mode would store four, a\r\nb. The stream below
        // reads in binary mode, since a text read would turn \r\n back into \n and hide the
        // difference.
        EXPECT_EQ(_write(fd, "a\nb", 3), 3);
        _close(fd);
        std::ifstream in(session.path() + "doc.txt", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a\nb") << "binary, no \\r added";
        // Windows does not delete a file that is open without delete sharing, so the reader is
        // closed before deleteFile.
        in.close();
        // The name is still taken, so the second creation must fail with EEXIST instead of opening
        // or truncating the first file.
        EXPECT_EQ(session.createFile("doc.txt"), -1);
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(session.createFile("..\\escape.txt"), -1);
        EXPECT_TRUE(session.deleteFile("doc.txt"));
        // Copied first, because the folder's name is still needed after remove() has closed the
        // session.
        const std::string path = session.path();
        session.remove();
        EXPECT_FALSE(session.isOpen());
        EXPECT_FALSE(folderExists(path));
    }
    // Checked after the session object is destroyed, so this covers its destructor as well as
    // remove().
    EXPECT_TRUE(fileExists(parent + "/other.txt"));
    EXPECT_TRUE(removeFolderTree(parent));
}
