// The library and the database clear names and numbers the same way: the
// payer lookup compares the library's cleared text with the column the
// database's trigger fills, so any byte on which the two disagree makes the
// same payer a new one at every registration.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data/ConnectionFactory.h"
#include "data/strAndcode.h"
#include "payers/uPersonTasks.h"
#include "support/TestDatabase.h"

using namespace plexa;
using namespace plexa::data;

namespace {

class ClearTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = test::CreateSchemaDatabase("cleartext", false);
        OpenLibraryConnection("", 3050, path, "", "SYSDBA");
    }
    void TearDown() override { SetDataManager(nullptr); }

    static std::string databaseClearText(const std::string& text) {
        TSimpleQuery q(&DataManager().database());
        q.paramByName("S").setAsString(text);
        return q.run("select CLEARTEXT(:S) from RDB$DATABASE", true)->field(0).asString();
    }
    static std::string clearedNameOfNewPerson(const std::string& name) {
        TSimpleQuery q(&DataManager().database());
        q.paramByName("NAME").setAsString(name);
        q.run("insert into PERSONS (PER_ID, PER_NAME) values (gen_id(PER_ID_GEN, 1), :NAME)", false);
        q.reset();
        return q.run("select PER_CLEARNAME from PERSONS where PER_ID = gen_id(PER_ID_GEN, 0)", true)
            ->field(0)
            .asString();
    }
};

std::string Hex(const std::string& text) {
    std::string out;
    char byte[4];
    for (unsigned char c : text) {
        std::snprintf(byte, sizeof byte, "%02X ", c);
        out += byte;
    }
    return out;
}

// Every byte a zero-terminated text of the host can hold, alone and between
// letters, through the database's function and through the trigger that
// fills the cleared name of a person.
TEST_F(ClearTextTest, EveryByteIsClearedAlikeByTheLibraryAndTheDatabase) {
    int disagreements = 0;
    for (int b = 1; b <= 255; ++b) {
        const std::string alone(1, static_cast<char>(b));
        const std::string inName = "ab" + alone + "c";
        const std::string library = strAndcode::clearText(alone);
        const std::string database = databaseClearText(alone);
        const std::string libraryName = strAndcode::clearText(inName);
        const std::string trigger = clearedNameOfNewPerson(inName);
        if (library != database || libraryName != trigger) {
            ++disagreements;
            ADD_FAILURE() << "byte " << Hex(alone) << ": library [" << Hex(library) << "] database ["
                          << Hex(database) << "]; in a name: library [" << Hex(libraryName) << "] trigger ["
                          << Hex(trigger) << "]";
        }
    }
    EXPECT_EQ(disagreements, 0);
}

TEST_F(ClearTextTest, APayerWithAnUnassignedByteIsFoundAgain) {
    payers::TPayerData payer;
    payer.name = "Ivan \x98 Petrov";
    const int first = payers::PersonTasks::InsertPayer(payer);
    EXPECT_EQ(payers::PersonTasks::InsertPayer(payer), first);
}

}  // namespace
