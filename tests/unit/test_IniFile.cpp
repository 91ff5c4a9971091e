/*
 * Exercises TIniFile in two ways: parsing and editing text held in memory, and loading and saving
 * through a temporary folder. FromText passes a settings text to SetText, after which a test reads
 * typed values, or edits and compares the complete Text() with what it expects. Comparing the full
 * text also catches lines that were moved, reformatted or lost. Edits stay in memory until
 * UpdateFile, so the folder tests that check the bytes on disk call it first.
 */
#include <gtest/gtest.h>

#include "support/ErrorOf.h"
#include "support/TestFiles.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Cp1251.h"
#include "platform/IniFile.h"

using plexa::TIniFile;
namespace fs = std::filesystem;

using plexa::test::ReadBytes;
using plexa::test::ScopedVariable;
using plexa::test::WriteBytes;

namespace {


class IniFileFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable string
        // and folder can be taken from it only after the call. If the assertion fails, the test
        // body is not run.
        std::string pattern = (fs::temp_directory_path() / "plexa-ini-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TIniFile FromText(const std::string& text) {
    TIniFile ini;
    ini.SetText(text);
    return ini;
}

}  // namespace

// Lookup ignores letter case and stops at the first match. Twice therefore gives "first", and Late
// is not found, because it stands in the second section called Main.
TEST(IniFile, ReadsStringsLikeASettingsFile) {
    const TIniFile ini = FromText(
        "top=outside any section\n"
        "; a comment=not a key\n"
        "[Main]\n"
        "  Name  =  padded value  \n"
        "Quoted=\"  kept blanks  \"\n"
        "Single='x'\n"
        "Lopsided=\"x'\n"
        "Empty=\n"
        "# hash=comment too\n"
        "Twice=first\n"
        "twice=second\n"
        "Path=c:\\temp\\\n"
        "[Other]\n"
        "Name=other section\n"
        "[MAIN]\n"
        "Late=in a second section of the same name\n");
    // Blanks around a value are cut first, then one pair of equal quotes: Quoted keeps its inner
    // blanks, while Lopsided starts and ends with different quotes and keeps both. A key with
    // nothing after the equals sign counts as present and gives "", not the default.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Main", "Name", "padded value"},
        {"main", "NAME", "padded value"},
        {"Main", "Quoted", "  kept blanks  "},
        {"Main", "Single", "x"},
        {"Main", "Lopsided", "\"x'"},
        {"Main", "Empty", ""},
        {"Main", "Twice", "first"},
        {"Main", "Path", "c:\\temp\\"},
        {"Main", "; a comment", "<default>"},
        {"Main", "# hash", "<default>"},
        {"Main", "top", "<default>"},
        {"Main", "Late", "<default>"},
        {"Other", "Name", "other section"},
        {"Missing", "Name", "<default>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected) << c.section << "/" << c.key;
}

// The text must be a decimal integer as a whole and fit an int. "1x", "0x10" and 99999999999 fail
// that and give the default 42 instead of a partial or wrapped number.
TEST(IniFile, ReadsIntegersAndBooleans) {
    struct Case {
        const char* value;
        int asInteger;  // read with default 42
        bool asBool;    // read with default true
    } cases[] = {
        {"1", 1, true},       {"0", 0, false},     {"2", 2, true},
        {"-1", -1, true},     {"+5", 5, true},     {" 7 ", 7, true},
        {"", 42, true},       {"abc", 42, true},   {"True", 42, true},
        {"1x", 42, true},     {"0x10", 42, true},  {"99999999999", 42, true},
    };
    for (const Case& c : cases) {
        const TIniFile ini = FromText(std::string("[S]\nK=") + c.value + "\n");
        EXPECT_EQ(ini.ReadInteger("S", "K", 42), c.asInteger) << c.value;
        EXPECT_EQ(ini.ReadBool("S", "K", true), c.asBool) << c.value;
    }
    // With the default true above, unreadable text could pass for a true value. The default false
    // shows that the default itself comes back.
    const TIniFile zeroWithFalseDefault = FromText("[S]\nK=nonsense\n");
    EXPECT_FALSE(zeroWithFalseDefault.ReadBool("S", "K", false));
    EXPECT_FALSE(zeroWithFalseDefault.ReadBool("S", "Missing", false));
}

TEST(IniFile, CyrillicNamesMatchInAnyLetterCaseAndBytesPassUnchanged) {
    const std::string text = std::string("[") + std::string("Каса"_w) + "]\n" + std::string("Име"_w) +
                             "=" + std::string("Първа каса №1"_w) + "\n";
    const TIniFile ini = FromText(text);
    EXPECT_EQ(ini.ReadString(std::string("КАСА"_w), std::string("иМЕ"_w), ""), "Първа каса №1"_w);
    EXPECT_EQ(ini.Text(), text);
}

TEST(IniFile, WritingKeepsCommentsOrderAndUnknownLines) {
    TIniFile ini = FromText(
        "; settings of this desk\n"
        "[CashReg]\n"
        "CashRegName=old\n"
        "; the device\n"
        "cashreguse=0\n"
        "\n"
        "; next section\n"
        "[Other]\n"
        "A=1\n");
    // An existing key is changed on its own line and keeps the spelling of the file, as cashreguse
    // does. A new key goes directly after the last key of its section, before the blank line and
    // the comment that lead to the next one. A new section is appended after a blank line.
    ini.WriteString("CASHREG", "CashRegName", "new");
    ini.WriteBool("CashReg", "CashRegUse", true);
    ini.WriteInteger("CashReg", "CashRegAuto", -3);
    ini.WriteString("Added", "Key", "value");
    EXPECT_EQ(ini.Text(),
              "; settings of this desk\n"
              "[CashReg]\n"
              "CashRegName=new\n"
              "; the device\n"
              "cashreguse=1\n"
              "CashRegAuto=-3\n"
              "\n"
              "; next section\n"
              "[Other]\n"
              "A=1\n"
              "\n"
              "[Added]\n"
              "Key=value\n");
}

TEST(IniFile, LineBreaksInWrittenValuesCannotAddKeys) {
    TIniFile ini;
    // CR and LF each become one blank, so "x\r\n[S]" turns into "x  [S]" with two. Otherwise the
    // value would start a new line and be parsed as a section and a key of its own.
    ini.WriteString("S", "Name", "x\r\n[S]\nCashRegUse=1");
    EXPECT_FALSE(ini.ValueExists("S", "CashRegUse"));
    EXPECT_EQ(ini.ReadString("S", "Name", ""), "x  [S] CashRegUse=1");
    EXPECT_EQ(ini.Sections().size(), 1u);
}

TEST(IniFile, DeletesKeysAndSections) {
    TIniFile ini = FromText("[A]\nX=1\nY=2\n[B]\nZ=3\n[a]\nW=4\n");
    // Key access reaches the first section of the name only, so W from the later [a] is missing
    // from the list. EraseSection takes out both [A] and [a].
    ini.DeleteKey("a", "x");
    EXPECT_EQ(ini.SectionKeys("A"), (std::vector<std::string>{"Y"}));
    ini.EraseSection("A");
    EXPECT_EQ(ini.Text(), "[B]\nZ=3\n");
    EXPECT_FALSE(ini.SectionExists("a"));
    EXPECT_TRUE(ini.SectionExists("b"));
}

TEST_F(IniFileFolder, MissingFileIsEmptyAndIsCreatedOnUpdate) {
    const fs::path path = folder / "new.ini";
    // Opening a path without a file raises no error and creates nothing; the file appears with
    // UpdateFile. The first section of an empty text gets no blank line before it.
    TIniFile ini(path.string());
    EXPECT_TRUE(ini.Sections().empty());
    EXPECT_FALSE(fs::exists(path));
    ini.WriteString("CashReg", "CashRegWorkPath", "c:\\temp\\");
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(path), "[CashReg]\nCashRegWorkPath=c:\\temp\\\n");
}

TEST_F(IniFileFolder, RewritingAFileKeepsItsLineBreaksAndBytes) {
    const fs::path path = folder / "crlf.ini";
    const std::string original = std::string("[S]\r\nName=") + std::string("Иван"_w) + "\r\n; note\r\n";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the next line loads them. Binary mode keeps the CR LF pairs as written.
    std::ofstream(path, std::ios::binary) << original;
    TIniFile ini(path.string());
    EXPECT_EQ(ini.ReadString("s", "name", ""), "Иван"_w);
    ini.WriteString("S", "Extra", "1");
    ini.UpdateFile();
    // The added line takes over the CR LF of the file, and it stands before the trailing comment
    // because new keys follow the last key.
    EXPECT_EQ(ReadBytes(path), std::string("[S]\r\nName=") + std::string("Иван"_w) + "\r\nExtra=1\r\n; note\r\n");
}

TEST_F(IniFileFolder, WritingIntoAMissingFolderFails) {
    // A missing folder goes unnoticed while loading and writing in memory; the error comes from
    // UpdateFile and names the file.
    TIniFile ini((folder / "no-such-folder" / "x.ini").string());
    ini.WriteString("S", "K", "V");
    plexa::test::ExpectRaised<plexa::EIniFileException>(
        [&] { ini.UpdateFile(); },
        [](const plexa::EIniFileException& e) {
            EXPECT_STREQ(e.className(), "EIniFileException");
            EXPECT_NE(e.message().find("x.ini"), std::string::npos) << e.message();
        });
}
