/*
 * Checks how print switches and general name=value lines are read from a text. A constant table
 * pairs each setting name with its member and default, and two tests walk it to try the switches
 * one at a time against a whole expected record. The remaining tests fix what counts as a value,
 * which of several equal names is used and when the caller's default is returned.
 */
#include <gtest/gtest.h>

#include <string>

#include "session/StringListAsIni.h"
#include "platform/Cp1251.h"

using plexa::ParsePrintSettings;
using plexa::TPrintSettings;
using plexa::TStringListIni;

namespace {

// The pointer to member lets one loop read and write any switch by its row. A switch without a row
// in the table is not covered by the loops.
struct NamedSwitch {
    const char* name;
    bool TPrintSettings::*field;
    bool byDefault;
};

// The last column must agree with the initial values of the record. Three switches start as on:
// AddAccAppOrder, PrintPayTextForTaxi and PrintPayTextForRents.
const NamedSwitch kSwitches[] = {
    {"AddAccApp", &TPrintSettings::AddAccApp, false},
    {"AddAccAppOrder", &TPrintSettings::AddAccAppOrder, true},
    {"PrintBankDddsAccToInvoice", &TPrintSettings::PrintBankDddsAccToInvoice, false},
    {"PrintOrderVoucher", &TPrintSettings::PrintOrderVoucher, false},
    {"PrintInvVoucher", &TPrintSettings::PrintInvVoucher, false},
    {"PrintFullBankInfo", &TPrintSettings::PrintFullBankInfo, false},
    {"PrintBankInfoOnlyNotCash", &TPrintSettings::PrintBankInfoOnlyNotCash, false},
    {"PrintAppAboutInInv", &TPrintSettings::PrintAppAboutInInv, false},
    {"PrintAppAboutInOrder", &TPrintSettings::PrintAppAboutInOrder, false},
    {"PrintIBANInfo", &TPrintSettings::PrintIBANInfo, false},
    {"PrintAddInfoOnInvoices", &TPrintSettings::PrintAddInfoOnInvoices, false},
    {"PrintPayTextForTaxi", &TPrintSettings::PrintPayTextForTaxi, true},
    {"PrintPayTextForRents", &TPrintSettings::PrintPayTextForRents, true},
    {"PrintMOLtoInvoice", &TPrintSettings::PrintMOLtoInvoice, false},
    {"PrintUnitPrefix", &TPrintSettings::PrintUnitPrefix, false},
    {"PrintUnitName", &TPrintSettings::PrintUnitName, false},
};

}  // namespace

TEST(PrintSettings, AnEmptyRecordGivesEveryDefault) {
    const TPrintSettings defaults;
    for (const NamedSwitch& s : kSwitches) EXPECT_EQ(defaults.*s.field, s.byDefault) << s.name;
    EXPECT_EQ(ParsePrintSettings(""), defaults);
    EXPECT_EQ(ParsePrintSettings("Unknown=1\nnot a setting line\n"), defaults);
}

// Each name reaches its own switch and no other: a misspelt name would
// leave the switch at its default or move a neighbour.
TEST(PrintSettings, EveryNameSetsItsOwnSwitch) {
    for (const NamedSwitch& s : kSwitches) {
        // Writes the opposite of the default, because a value equal to it would pass even if the
        // name were not recognised. AddAccAppOrder starts as on, so its line is
        // "AddAccAppOrder=0".
        const std::string text = std::string(s.name) + "=" + (s.byDefault ? "0" : "1");
        TPrintSettings expected;
        expected.*s.field = !s.byDefault;
        EXPECT_EQ(ParsePrintSettings(text), expected) << text;
    }
}

// Any integer other than 0 turns a switch on, -1 included. Text that is no integer keeps the
// default, so "True" leaves the first switch off and "yes" leaves the second on. Blanks around the
// equals sign are not forgiven: in front they belong to the name, behind they spoil the number. CR
// LF and a lone CR both end a line.
TEST(PrintSettings, ValuesAreIntegersAndOthersKeepTheDefault) {
    struct Case {
        const char* text;
        bool orderVoucher;
        bool accAppOrder;
    } cases[] = {
        {"PrintOrderVoucher=1", true, true},
        {"PrintOrderVoucher=True", false, true},
        {"PrintOrderVoucher=2", true, true},
        {"PrintOrderVoucher=-1", true, true},
        {"PrintOrderVoucher=0", false, true},
        {"printordervoucher=1", true, true},
        {"PRINTORDERVOUCHER=1", true, true},
        {"PrintOrderVoucher =1", false, true},
        {"PrintOrderVoucher= 1", false, true},
        {"AddAccAppOrder=", false, true},
        {"AddAccAppOrder=0", false, false},
        {"AddAccAppOrder=yes", false, true},
        {"AddAccAppOrder=0\r\nPrintOrderVoucher=1\r\n", true, false},
        {"AddAccAppOrder=0\rPrintOrderVoucher=1", true, false},
    };
    for (const Case& c : cases) {
        const TPrintSettings s = ParsePrintSettings(c.text);
        EXPECT_EQ(s.PrintOrderVoucher, c.orderVoucher) << c.text;
        EXPECT_EQ(s.AddAccAppOrder, c.accAppOrder) << c.text;
    }
}

// Lines whose names differ only in letter case count as the same name.
TEST(PrintSettings, TheFirstLineOfANameWins) {
    EXPECT_TRUE(ParsePrintSettings("AddAccApp=1\nAddAccApp=0\n").AddAccApp);
    EXPECT_FALSE(ParsePrintSettings("addaccapp=0\nAddAccApp=1\n").AddAccApp);
    // An empty first value still wins, and gives the default.
    EXPECT_FALSE(ParsePrintSettings("AddAccApp=\nAddAccApp=1\n").AddAccApp);
}

TEST(StringListIni, ReadsTextsExactlyAsTheyStand) {
    TStringListIni list;
    list.SetText(std::string("A=b=c\nEmpty=\n no blank=trimmed\nWithout equals sign\n") +
                 std::string("Име=Стойност"_w) + "\n\n");
    // The five written lines and one empty line; the last break starts no seventh.
    EXPECT_EQ(list.Lines().size(), 6u);
    struct Case {
        std::string name;
        std::string expected;
    } cases[] = {
        {"a", "b=c"},
        {"EMPTY", ""},
        {"no blank", "<default>"},
        {" no blank", "trimmed"},
        {"Without equals sign", "<default>"},
        {std::string("иМЕ"_w), std::string("Стойност"_w)},
        {"", "<default>"},
    };
    // A line is split at its first "=", so "A=b=c" gives "b=c". A blank in front is part of the
    // name. An empty value that is found is returned as empty, not as the default, and case is
    // ignored for Cyrillic letters too.
    for (const Case& c : cases) EXPECT_EQ(list.ReadString(c.name, "<default>"), c.expected) << c.name;
}

TEST(StringListIni, ReadsIntegersWithTheirDefault) {
    // "Big" does not fit a 32-bit integer and "12a" is not read as 12: a value counts as a whole
    // or the default is returned.
    TStringListIni list({"N=15", "Neg=-4", "Big=99999999999", "Text=12a", "Blank="});
    EXPECT_EQ(list.ReadInteger("n", 0), 15);
    EXPECT_EQ(list.ReadInteger("Neg", 0), -4);
    EXPECT_EQ(list.ReadInteger("Big", 7), 7);
    EXPECT_EQ(list.ReadInteger("Text", 7), 7);
    EXPECT_EQ(list.ReadInteger("Blank", 7), 7);
    EXPECT_EQ(list.ReadInteger("Missing", 7), 7);
}
