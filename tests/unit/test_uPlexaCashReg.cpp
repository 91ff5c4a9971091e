/*
 * Checks how a workstation gets its cash register settings from ini files in a temporary folder.
 * An own file in the user's folder is read alone; without one, the settings come from the shared
 * fall-back file, or from the defaults, and are written to a new own file. That makes the first
 * load decide what later loads see, so the order of writes and loads within a test matters. The
 * last test needs no files and covers how the two paths are formed.
 */
#include <gtest/gtest.h>

#include "support/TestFiles.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "cashreg/uPlexaCashReg.h"
#include "platform/Cp1251.h"
#include "platform/DebugTrace.h"

using plexa::PlexaCashReg;
using plexa::TCashRegSettings;
namespace fs = std::filesystem;

using plexa::test::ReadBytes;
using plexa::test::ScopedVariable;
using plexa::test::WriteBytes;

namespace {




// Load passes the current values of the paths, so a test may redirect them before calling it. The
// path ownFile does not follow userFolder and has to be changed with it.
class CashRegFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, hence a writable string, and root is taken
        // from it only afterwards.
        std::string pattern = (fs::temp_directory_path() / "plexa-cashreg-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        userFolder = root / "profile";
        fs::create_directory(userFolder);
        ownFile = userFolder / "VisPlexa.ini";
        fallback = root / "shared" / "Properties.ini";
        // Creates the folder but not the file, so each test starts with neither ini file.
        fs::create_directory(fallback.parent_path());
    }
    void TearDown() override {
        // The switch outlives the fixture object; left on, it would carry over into the next test.
        plexa::SetDebugTraceEnabled(false);
        fs::remove_all(root);
    }
    TCashRegSettings Load() { return PlexaCashReg::LoadLocalSettings(userFolder.string(), fallback.string()); }

    fs::path root, userFolder, ownFile, fallback;
};

// CRLF line ends and the value 2 for a yes/no key are deliberate test input: the line ends must
// not reach the values, and 2 must load as true.
const char kFallbackText[] =
    "[CashReg]\r\n"
    "CashRegName=DeskPrinter1\r\n"
    "CashRegUse=2\r\n"
    "CashRegAuto=0\r\n"
    "CashRegWorkExt=inp\r\n"
    "CashRegWorkPath=/var/spool/fiscal/\r\n"
    "CashRegExeName=fpdriver\r\n"
    "CashRegShtand=3\r\n"
    "CashRegLogicalNum=7\r\n"
    "CashRegPrintOperatorName=1\r\n"
    "CashRegOnlyDDS=0\r\n"
    "CashRegShortRentBONS=1\r\n";

TCashRegSettings FallbackSettings() {
    TCashRegSettings s;
    s.CashRegName = "DeskPrinter1";
    s.CashRegUse = true;
    s.CashRegAuto = 0;
    s.CashRegWorkExt = "inp";
    s.CashRegWorkPath = "/var/spool/fiscal/";
    s.CashRegExeName = "fpdriver";
    s.CashRegShtand = "3";
    s.CashRegLogicalNum = "7";
    s.CashRegPrintOperatorName = true;
    s.CashRegOnlyDDS = false;
    s.CashRegShortRentBONS = true;
    return s;
}

}  // namespace

// Compares the whole file, which fixes the key order, the line ends and the default values
// together.
TEST_F(CashRegFiles, WithoutAnyFileTheDefaultsAreWrittenToANewOwnFile) {
    EXPECT_EQ(Load(), TCashRegSettings{});
    EXPECT_EQ(ReadBytes(ownFile),
              "[CashReg]\n"
              "CashRegName=\n"
              "CashRegUse=0\n"
              "CashRegAuto=1\n"
              "CashRegWorkExt=bon\n"
              "CashRegWorkPath=c:\\temp\\\n"
              "CashRegExeName=\n"
              "CashRegShtand=1\n"
              "CashRegLogicalNum=1\n"
              "CashRegPrintOperatorName=0\n"
              "CashRegOnlyDDS=0\n"
              "CashRegShortRentBONS=0\n");
    EXPECT_FALSE(fs::exists(fallback));
}

TEST_F(CashRegFiles, TheFallbackFileIsCopiedIntoTheOwnFile) {
    WriteBytes(fallback, kFallbackText);
    EXPECT_EQ(Load(), FallbackSettings());
    EXPECT_EQ(ReadBytes(fallback), kFallbackText);
    // Reads the new file by itself, to prove that the settings were stored and not merely
    // returned. The 2 of the fall-back file comes out as 1, because the flag is written from its
    // loaded value.
    plexa::TIniFile own(ownFile.string());
    EXPECT_EQ(PlexaCashReg::ReadSettings(own), FallbackSettings());
    EXPECT_EQ(own.ReadString("CashReg", "CashRegUse", ""), "1");
    // The next start reads the workstation's file, not the fall-back.
    WriteBytes(fallback, "[CashReg]\nCashRegName=changed\n");
    EXPECT_EQ(Load(), FallbackSettings());
}

TEST_F(CashRegFiles, AnOwnFileIsReadAloneAndLeftUntouched) {
    WriteBytes(fallback, kFallbackText);
    // An own file without the [CashReg] section still shuts out the fall-back file: the defaults
    // apply, and the key under [Other] is not taken.
    const std::string ownText = "; this desk\n[Other]\nCashRegName=not here\n";
    WriteBytes(ownFile, ownText);
    EXPECT_EQ(Load(), TCashRegSettings{});
    EXPECT_EQ(ReadBytes(ownFile), ownText);

    // Section and key match in any letter case. The text abc is no number, so CashRegAuto keeps
    // its default of 1, while -1 counts as true.
    const std::string withSection = std::string("[cashreg]\ncashregname=") + std::string("Каса 2"_w) +
                                    "\nCashRegAuto=abc\nCashRegOnlyDDS=-1\n";
    WriteBytes(ownFile, withSection);
    TCashRegSettings expected;
    expected.CashRegName = "Каса 2"_w;
    expected.CashRegOnlyDDS = true;
    EXPECT_EQ(Load(), expected);
    EXPECT_EQ(ReadBytes(ownFile), withSection);
}

TEST_F(CashRegFiles, AMissingUserFolderIsCreated) {
    // Two folder levels are missing, so creating just the last one would not be enough.
    userFolder = root / "new" / "profile";
    ownFile = userFolder / "VisPlexa.ini";
    EXPECT_EQ(Load(), TCashRegSettings{});
    EXPECT_TRUE(fs::is_regular_file(ownFile));
}

TEST_F(CashRegFiles, AFailedWriteIsTracedAndTheFallbackSettingsStillApply) {
    WriteBytes(fallback, kFallbackText);
    // A plain file in place of the user's folder makes the write fail whatever rights the test
    // runs with.
    const fs::path notAFolder = root / "plain-file";
    WriteBytes(notAFolder, "x");
    userFolder = notAFolder;
    const fs::path trace = root / "trace.log";
    ScopedVariable traceFile("PLEXA_TRACE_FILE", trace.c_str());

    plexa::SetDebugTraceEnabled(false);
    EXPECT_EQ(Load(), FallbackSettings());
    EXPECT_FALSE(fs::exists(trace));

    plexa::SetDebugTraceEnabled(true);
    EXPECT_EQ(Load(), FallbackSettings());
    const std::string traced = ReadBytes(trace);
    EXPECT_NE(traced.find("VisPlexa.ini"), std::string::npos) << traced;
    EXPECT_EQ(traced.back(), '\n');
    EXPECT_EQ(ReadBytes(notAFolder), "x");
}

// Each setting of the variable has its own block, so that it ends before the next one begins. The
// own file name gets exactly one slash, whether or not the folder ends in one.
TEST(CashRegFallback, TheFallbackFileIsASetting) {
    {
        ScopedVariable unset("PLEXA_CASHREG_FALLBACK", nullptr);
        EXPECT_EQ(PlexaCashReg::FallbackFileName(), "/etc/plexa/Properties.ini");
    }
    {
        ScopedVariable empty("PLEXA_CASHREG_FALLBACK", "");
        EXPECT_EQ(PlexaCashReg::FallbackFileName(), "/etc/plexa/Properties.ini");
    }
    ScopedVariable set("PLEXA_CASHREG_FALLBACK", "/srv/desk/Properties.ini");
    EXPECT_EQ(PlexaCashReg::FallbackFileName(), "/srv/desk/Properties.ini");
    EXPECT_EQ(PlexaCashReg::OwnFileName("/home/kasa"), "/home/kasa/VisPlexa.ini");
    EXPECT_EQ(PlexaCashReg::OwnFileName("/home/kasa/"), "/home/kasa/VisPlexa.ini");
}
