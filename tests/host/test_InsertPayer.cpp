// Registering payers through the export, as a host does.
#include "host/HostSession.h"
#include "platform/Cp1251.h"

using namespace plexa::host;

namespace {

// Each test starts with user 1 logged in to a fresh database. Insert goes through the library,
// while Column reads the table with isql, so a test must call Unload between the two.
class InsertPayerExport : public HostSession {
protected:
    void SetUp() override {
        HostSession::SetUp();
        Init();
        Login(1);
    }
    int Insert(const char* name, const char* egn = "", const char* vat = "", const char* address = "",
               const char* phone = "", const char* representative = "") {
        return Lib().fn<decltype(InsertPayer)>("InsertPayer")(name, egn, vat, "", address, phone, "", "", "", "",
                                                              representative);
    }
    // The column may be any SQL expression, such as several columns joined with "||". A missing
    // row gives "<no row>", which no expected value here equals.
    std::string Column(int id, const char* column) {
        const auto values = QuerySql(database_, std::string("SELECT ") + column +
                                                    " FROM PERSONS WHERE PER_ID = " + std::to_string(id));
        return values.empty() ? "<no row>" : values[0];
    }
};

}  // namespace

TEST_F(InsertPayerExport, NullNameIsRefusedBeforeAnyWork) {
    EXPECT_EQ(FailureOf([&] { Insert(nullptr); }), "InsertPayer: Person name is empty!");
    EXPECT_EQ(Lib().lastError(), "InsertPayer: Person name is empty!");
}

// The address of 300 characters is stored as 250 and the name of 80 as 75; neither is refused.
TEST_F(InsertPayerExport, LongTextsAreCutToTheirLimits) {
    const std::string address(300, 'a'), name(80, 'n');
    const int id = Insert(name.c_str(), "", "", address.c_str());
    Unload();
    EXPECT_EQ(Column(id, "PER_ADDR"), std::string(250, 'a'));
    EXPECT_EQ(Column(id, "PER_NAME"), std::string(75, 'n'));
}

// Without its dash, 750101-0010 equals the stored 7501010010, so the same id comes back. The empty
// phone and address of the second call must not wipe the stored ones.
TEST_F(InsertPayerExport, PersonsAreFoundAgainByEgnAndKeepTheirData) {
    const std::string name{"Иван Петров"_w};
    const int first = Insert(name.c_str(), "7501010010", "", "addr 1", "0888");
    const int again = Insert(name.c_str(), "750101-0010", "", "", "");  // same cleared EGN, empty data
    EXPECT_EQ(again, first);
    EXPECT_EQ(Lib().lastError(), "");
    Unload();
    EXPECT_EQ(Column(first, "PER_FLAG || PER_TYPE || '/' || PER_TELEFON || '/' || PER_ADDR"), "T1/0888/addr 1");
}

// The representative becomes a PERSONS row of its own, and the firm's PER_MOL holds its id. The
// second insert names no representative, and the link must survive it.
TEST_F(InsertPayerExport, FirmsComeWithTheirRepresentative) {
    const std::string firm{"\"Строй\" ООД"_w}, representative{"Петър Колев"_w};
    const int id = Insert(firm.c_str(), "131456782", "BG131456782", "", "", representative.c_str());
    EXPECT_EQ(Insert(firm.c_str(), "131456782"), id);  // found by its number, unchanged
    Unload();
    EXPECT_EQ(Column(id, "PER_FLAG || PER_TYPE || '/' || PER_INDDS || '/' || PER_INDDSASK"), "F2/BG131456782/T");
    const std::string mol = Column(id, "PER_MOL");
    EXPECT_EQ(Column(std::stoi(mol), "PER_NAME || '/' || PER_FLAG"), representative + "/T");
}
