// The payer registry against a fresh database of the project's schema:
// person or firm, lookups by cleared number or name, updates that keep
// stored data, firms with their representative, and failed registrations
// that leave nothing behind.
#include <gtest/gtest.h>

#include <map>

#include "data/ConnectionFactory.h"
#include "data/strAndcode.h"
#include "payers/uPersonTasks.h"
#include "platform/Cp1251.h"
#include "support/TestDatabase.h"

using namespace plexa;
using namespace plexa::data;
using plexa::payers::PersonTasks;
using plexa::payers::TPayerData;

namespace {

// Makes an owning std::string of a _w literal, as the payer fields and the row comparisons need
// one.
std::string W(std::string_view text) { return std::string(text); }

// Valid numbers: two personal numbers, two company numbers (9 and 13 digits).
const std::string kEgn1 = "6503151231", kEgn2 = "7208244560";
// The 13-digit number does not begin with the 9-digit one, so the two stand for unrelated firms in
// the lookups below.
const std::string kBulstat9 = "201234563", kBulstat13 = "1234567860001";
// Right length, wrong check digit.
const std::string kBadEgn = "6503151232", kBadBulstat = "201234564";

using TRow = std::map<std::string, std::string>;

// The second argument goes to egn for persons and firms alike: that field carries either a
// personal or a company number, and IsFirm tells them apart by validity.
TPayerData Payer(std::string name, std::string egn = {}, std::string molName = {}, std::string inDDS = {}) {
    TPayerData d;
    d.name = std::move(name);
    d.egn = std::move(egn);
    d.molName = std::move(molName);
    d.inDDS = std::move(inDDS);
    return d;
}

// Unlike a suite-wide database, a new one is created for each test, so tests can rely on exact row
// counts and on finding no payer from elsewhere.
class PersonTasksTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = test::CreateSchemaDatabase("payers", false);
        OpenLibraryConnection("", 3050, path, "", "SYSDBA");
    }
    void TearDown() override { SetDataManager(nullptr); }

    static TSimpleDatabase& db() { return DataManager().database(); }

    // Reads a whole PERSONS row into a map from column name to text, so that two states of a row
    // can be compared in one step. NULL becomes "<null>" and differs from an empty string. An
    // unknown identifier gives an empty map, on which at() throws.
    static TRow row(int perId) {
        TSimpleQuery q(&db());
        q.paramByName("PER_ID").setAsInteger(perId);
        TDataSet& r = *q.run("select * from PERSONS where PER_ID = :PER_ID", true);
        TRow out;
        if (r.isEmpty()) return out;
        for (std::size_t i = 0; i < r.fieldCount(); ++i)
            out[r.fieldDefs()[i].name] = r.field(i).isNull() ? "<null>" : r.field(i).asString();
        return out;
    }
    static int64_t personCount() {
        TSimpleQuery q(&db());
        return q.run("select count(*) from PERSONS", true)->field(0).asLargeInt();
    }
    // Shorthand for registering a person with few details. The fields not named stay empty, which
    // for a person already stored means that the old values are kept.
    static int person(const std::string& name, const std::string& egn, const std::string& telefon = "") {
        return PersonTasks::CheckPerson({.name = name, .egn = egn, .telefon = telefon});
    }
    // No statement object of the registry stays pooled after a call.
    static void expectNothingPooled() {
        for (const char* name : {"CheckPerson", "CheckFirm", "UpdatePerson"})
            EXPECT_FALSE(DataManager().hasQuery(name)) << name;
    }
};

TEST(PersonTasksDecision, FirmOrPerson) {
    // The sample numbers are checked first, so that a wrong constant shows up here and not as a
    // wrong decision of IsFirm.
    ASSERT_TRUE(strAndcode::isValidPersonalNumber(kEgn1));
    ASSERT_TRUE(strAndcode::isValidCompanyNumber(kBulstat9));
    ASSERT_TRUE(strAndcode::isValidCompanyNumber(kBulstat13));
    ASSERT_FALSE(strAndcode::isValidCompanyNumber(kBadBulstat));
    struct Case {
        const char* what;
        TPayerData data;
        bool firm;
    };
    // Each row expected to be a firm meets a single condition: a valid company number, a quote, an
    // apostrophe or a representative. A person called O'Neil therefore counts as a firm, while a
    // company number with a wrong check digit does not help.
    const Case cases[] = {
        {"valid 9-digit company number", Payer("Alfa", kBulstat9), true},
        {"valid 13-digit company number", Payer("Alfa", kBulstat13), true},
        {"double quote in the name", Payer("Beta \"Ltd\""), true},
        {"apostrophe in the name", Payer("O'Neil"), true},
        {"representative named", Payer("Gama", "", "Petrov"), true},
        {"company number with a wrong check digit", Payer("Alfa", kBadBulstat), false},
        {"personal number", Payer("Ivan", kEgn1), false},
        {"VAT number alone does not make a firm", Payer("Ivan", "", "", "BG201234563"), false},
        {"an empty name", Payer(""), false},
    };
    for (const Case& c : cases) EXPECT_EQ(PersonTasks::IsFirm(c.data), c.firm) << c.what;
}

// Every field is filled beyond its limit, the postal code by just one character (6 against 5). The
// cutting is a separate step: CheckFirm and CheckPerson do not do it themselves, as the failing
// registrations further down show with values one character too long.
TEST(PersonTasksDecision, CutToLimits) {
    TPayerData d = Payer(std::string(80, 'n'), std::string(20, '1'), std::string(90, 'r'), std::string(20, 'v'));
    d.nm = std::string(40, 'm');
    d.addr = std::string(300, 'a');
    d.telefon = std::string(30, 't');
    d.fax = std::string(30, 'f');
    d.email = std::string(60, 'e');
    d.pk = "123456";
    d.coment = std::string(200, 'c');
    const TPayerData cut = payers::CutToPayerLimits(d);
    // The pairs hold references into cut, not copies, so cut has to outlive the table.
    const std::pair<const std::string&, std::size_t> fields[] = {
        {cut.name, 75}, {cut.egn, 15},  {cut.inDDS, 15}, {cut.nm, 30},      {cut.addr, 250},  {cut.telefon, 25},
        {cut.fax, 25},  {cut.email, 50}, {cut.pk, 5},    {cut.coment, 150}, {cut.molName, 75}};
    for (const auto& [text, limit] : fields) EXPECT_EQ(text.size(), limit);
    EXPECT_EQ(cut.addr, std::string(250, 'a'));
    EXPECT_EQ(payers::CutToPayerLimits(Payer("short")).name, "short");
}

// InsertPayer chooses the kind of payer from the data: the valid personal number leads to a
// person, the valid company number to a firm.
TEST_F(PersonTasksTest, InsertPayerWritesAPersonOrAFirm) {
    TPayerData personData = Payer(W("Иван Петров"_w), kEgn1, "", "BG1");
    personData.email = "i@x.bg";
    const int personId = PersonTasks::InsertPayer(personData);
    const TRow p = row(personId);
    EXPECT_EQ(p.at("PER_TYPE"), "1");
    EXPECT_EQ(p.at("PER_FLAG"), "T");
    // The VAT number of a person is not stored, yet its presence is: PER_INDDSASK becomes 'T'
    // while PER_INDDS stays NULL.
    EXPECT_EQ(p.at("PER_INDDSASK"), "T");
    EXPECT_EQ(p.at("PER_INDDS"), "<null>") << "a person keeps no VAT number";
    EXPECT_EQ(p.at("PER_NAME"), W("Иван Петров"_w));
    // The cleared name is in capitals with the blanks removed; the lookups by name compare this
    // form, not the typed one.
    EXPECT_EQ(p.at("PER_CLEARNAME"), W("ИВАНПЕТРОВ"_w));
    EXPECT_EQ(p.at("PER_EGN"), kEgn1);
    EXPECT_EQ(p.at("PER_EMAIL"), "i@x.bg");
    EXPECT_EQ(p.at("PER_MOL"), "<null>");

    const int firmId = PersonTasks::InsertPayer(Payer("Beta", kBulstat9, "", "BG201234563"));
    const TRow f = row(firmId);
    EXPECT_EQ(f.at("PER_TYPE"), "2");
    EXPECT_EQ(f.at("PER_FLAG"), "F");
    EXPECT_EQ(f.at("PER_INDDS"), "BG201234563");
    EXPECT_EQ(f.at("PER_INDDSASK"), "T");
    // No representative was named, but the firm still points to one: a person row without a name
    // is used.
    EXPECT_NE(f.at("PER_MOL"), "<null>");
    // Greater, not greater by one: the firm's representative is a row of its own and takes an
    // identifier too.
    EXPECT_GT(firmId, personId) << "identifiers come from PER_ID_GEN";
    expectNothingPooled();
}

// A valid number decides alone, for a match and against one. When the number is missing or has a
// wrong check digit, the cleared name decides.
TEST_F(PersonTasksTest, PersonLookupByClearedNumberOrName) {
    const std::string storedName = W("Иван Петров Иванов"_w);
    // The telephone marks the stored row: a row created by mistake or on purpose later has an
    // empty one instead of 0888.
    const int stored = person(storedName, kEgn1, "0888");
    struct Case {
        const char* what;
        std::string name, egn;
        bool same;
    };
    const Case cases[] = {
        {"valid number, other name", W("Йордан Йорданов"_w), kEgn1, true},
        {"no number, case, blanks and punctuation differ", W("иван  петров-иванов."_w), "", true},
        {"wrong check digit, the stored name", W("Иван Петров Иванов"_w), kBadEgn, true},
        {"wrong check digit, another name", W("Мария Иванова"_w), kBadEgn, false},
        {"another valid number", W("Иван Петров Иванов"_w), kEgn2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A successful lookup rewrites the stored name, so it is put back before each case.
        // Without this the first case would leave "Йордан Йорданов" in the row and the second
        // could no longer find it by name.
        PersonTasks::UpdatePerson(stored, {.name = storedName, .egn = kEgn1});
        // Counted anew in each round, because the cases that do not match add a person.
        const int64_t before = personCount();
        const int id = person(c.name, c.egn);
        EXPECT_EQ(id == stored, c.same);
        EXPECT_EQ(personCount(), before + (c.same ? 0 : 1));
        if (c.same) {
            EXPECT_EQ(row(stored).at("PER_NAME"), c.name) << "the name takes the new spelling";
        } else {
            EXPECT_EQ(row(id).at("PER_TELEFON"), "") << "a new person, not an update";
        }
    }
    // Two persons with the same invalid number and different names.
    EXPECT_NE(person("A", "123"), person("B", "123"));
    expectNothingPooled();
}

TEST_F(PersonTasksTest, LookupsKeepPersonsAndFirmsApart) {
    const int firm = PersonTasks::CheckFirm({.name = "Delta", .molName = "Rep"});
    // From here on a firm and a person share the cleared name DELTA, so the later lookups can
    // succeed only if they also look at the kind of payer.
    const int personSameName = person("Delta", "");
    EXPECT_NE(personSameName, firm);
    EXPECT_EQ(row(firm).at("PER_FLAG"), "F");
    EXPECT_EQ(PersonTasks::CheckFirm({.name = "DELTA"}), firm);
    EXPECT_EQ(person("delta", ""), personSameName);
}

TEST_F(PersonTasksTest, UpdateNeverErasesStoredDataWithEmptyValues) {
    const int id = PersonTasks::CheckPerson({.name = "Old Name", .egn = kEgn1, .nm = "Sofia", .addr = "Lipa 1",
                                             .telefon = "0888", .fax = "02 1", .email = "a@b.bg", .pk = "1000",
                                             .coment = "note"});
    const TRow stored = row(id);

    // Everything empty but the number: the row stays as it was.
    EXPECT_EQ(PersonTasks::CheckPerson({.egn = kEgn1}), id);
    // The whole row is compared, so a change to any column would show, not just to those given at
    // the start.
    EXPECT_EQ(row(id), stored);

    // Each given value replaces its own column only.
    struct Case {
        const char* column;
        std::string value;
    };
    const Case cases[] = {{"PER_NAME", "New Name"}, {"PER_NM", "Varna"},    {"PER_ADDR", "Dab 2"},
                          {"PER_TELEFON", "0899"},  {"PER_FAX", "052"},    {"PER_EMAIL", "n@b.bg"},
                          {"PER_PK", "9000"},       {"PER_COMENT", "new"}};
    // The expectation grows with the loop: each round changes one more column and the replacements
    // of earlier rounds have to remain.
    TRow expected = stored;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        TRow given;
        given[c.column] = c.value;
        // Gives the new value for the column under test and an empty string for the others, which
        // UpdatePerson must take as "keep what is stored".
        auto arg = [&](const char* column) { return given.count(column) ? given[column] : std::string(); };
        PersonTasks::UpdatePerson(id, {.name = arg("PER_NAME"), .nm = arg("PER_NM"), .addr = arg("PER_ADDR"),
                                       .telefon = arg("PER_TELEFON"), .fax = arg("PER_FAX"),
                                       .email = arg("PER_EMAIL"), .pk = arg("PER_PK"), .coment = arg("PER_COMENT")});
        expected[c.column] = c.value;
        // The cleared name is derived from the name and has to follow it, or a later lookup would
        // still search under the old one: "New Name" becomes NEWNAME.
        if (std::string(c.column) == "PER_NAME") expected["PER_CLEARNAME"] = "NEWNAME";
        EXPECT_EQ(row(id), expected);
    }
    expectNothingPooled();
}

// Firms differ from persons here: a found person is updated with the given values, a found firm is
// not.
TEST_F(PersonTasksTest, ExistingFirmIsReturnedUnchanged) {
    const int firm = PersonTasks::CheckFirm({.name = "Omega Ltd", .egn = kBulstat9, .nm = "Sofia", .addr = "Old 1",
                                             .telefon = "02", .pk = "1000", .molName = "Rep One"});
    const TRow stored = row(firm);
    const int64_t count = personCount();
    struct Case {
        const char* what;
        std::string name, bulstat;
    };
    // The 13-digit row must stay last. It registers a new firm and so adds rows, while count was
    // taken once before the loop. It also shows that a valid number outweighs an equal name.
    const Case cases[] = {
        {"same number, name typed differently", "OMEGA-LTD other", kBulstat9},
        {"no valid number, cleared name", "omega ltd.", kBadBulstat},
        {"13-digit form is another number", "Omega Ltd", kBulstat13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int id = PersonTasks::CheckFirm({.name = c.name, .egn = c.bulstat, .inDDS = "BG9", .nm = "Varna",
                                               .addr = "New 2", .telefon = "052", .fax = "f", .email = "e@x",
                                               .pk = "9000", .coment = "c", .molName = "Rep Two"});
        if (c.bulstat == kBulstat13) {
            EXPECT_NE(id, firm);
            continue;
        }
        EXPECT_EQ(id, firm);
        EXPECT_EQ(row(firm), stored);
        // "Rep Two" was passed with each call, so a representative written before the firm was
        // looked up would raise the count.
        EXPECT_EQ(personCount(), count) << "no representative is made for a found firm";
    }
}

TEST_F(PersonTasksTest, NewFirmGetsItsRepresentative) {
    // A representative already known by name takes the firm's place and
    // address; other data of it stay.
    const int known = PersonTasks::CheckPerson(
        {.name = W("Петър Стоянов"_w), .nm = "Old", .addr = "Old 1", .telefon = "0888", .pk = "1111"});
    const int firm = PersonTasks::CheckFirm({.name = W("Строител \"Бор\" ООД"_w), .egn = kBulstat9, .nm = "Varna",
                                             .addr = "Port 3", .telefon = "052", .pk = "9000",
                                             .molName = W("петър стоянов"_w)});
    const TRow f = row(firm);
    // PER_MOL holds the identifier of the representative's own row. The spelling in small letters
    // still found the stored person, because the cleared names are equal.
    EXPECT_EQ(f.at("PER_MOL"), std::to_string(known));
    EXPECT_EQ(f.at("PER_INDDSASK"), "F") << "no VAT number";
    EXPECT_EQ(f.at("PER_TELEFON"), "052");
    const TRow rep = row(known);
    EXPECT_EQ(rep.at("PER_NM"), "Varna");
    EXPECT_EQ(rep.at("PER_ADDR"), "Port 3");
    EXPECT_EQ(rep.at("PER_PK"), "9000");
    EXPECT_EQ(rep.at("PER_TELEFON"), "0888") << "the firm's telephone is not the representative's";

    // A new representative gets only the firm's place, address and postal code.
    const int firm2 = PersonTasks::CheckFirm({.name = "Kappa", .inDDS = "BG7", .nm = "Ruse", .addr = "Dunav 1",
                                              .telefon = "082", .fax = "fax", .email = "k@x", .pk = "7000",
                                              .coment = "note", .molName = "New Rep"});
    // If no representative had been linked, the text would be "<null>" and std::stoi would throw,
    // ending the test.
    const TRow rep2 = row(std::stoi(row(firm2).at("PER_MOL")));
    EXPECT_EQ(rep2.at("PER_NAME"), "New Rep");
    EXPECT_EQ(rep2.at("PER_FLAG"), "T");
    EXPECT_EQ(rep2.at("PER_NM"), "Ruse");
    EXPECT_EQ(rep2.at("PER_ADDR"), "Dunav 1");
    EXPECT_EQ(rep2.at("PER_PK"), "7000");
    // The firm was given a telephone, fax, e-mail and note, so an empty column here proves that
    // they were not passed on to the representative.
    for (const char* empty : {"PER_EGN", "PER_TELEFON", "PER_FAX", "PER_EMAIL", "PER_COMENT"})
        EXPECT_EQ(rep2.at(empty), "") << empty;
    EXPECT_EQ(row(firm2).at("PER_INDDSASK"), "T");

    // Without a representative's name both firms share one person without a name.
    const int a = PersonTasks::CheckFirm({.name = "Firm A"});
    // The second firm looks for a representative with an empty name and finds the nameless person
    // that the first one created.
    const int b = PersonTasks::CheckFirm({.name = "Firm B"});
    const std::string molA = row(a).at("PER_MOL");
    EXPECT_EQ(row(b).at("PER_MOL"), molA);
    EXPECT_EQ(row(std::stoi(molA)).at("PER_NAME"), "");
    expectNothingPooled();
}

// A registration that fails after its representative was written leaves no
// row behind, whether the registry's transaction is the outermost one or
// nested into the caller's (which then rolls back).
TEST_F(PersonTasksTest, FailedRegistrationLeavesNoPartialPayer) {
    // The exception has to exist before the trigger that raises it can be created.
    test::ExecuteDirect(db(), "create exception E_REFUSED 'Refused by the test'");
    // The trigger refuses nothing but a firm called Refused, so the representative, a person, is
    // written without trouble and the failure comes after it. That is the state whose undoing is
    // tested.
    test::ExecuteDirect(db(),
                        "create trigger PERSONS_REFUSE for PERSONS active before insert position 20 as "
                        "begin if (new.PER_FLAG = 'F' and new.PER_NAME = 'Refused') then exception E_REFUSED; end");
    struct Case {
        const char* what;
        std::string name, inDDS;
        bool outer;
    };
    // The second way to fail needs no trigger: 16 characters are one more than the VAT number's
    // limit of 15.
    const Case cases[] = {
        {"server refuses the firm's row", "Refused", "", false},
        {"server refuses the firm's row, inside the caller's transaction", "Refused", "", true},
        {"VAT number too long for its column", "Too Long", std::string(16, '9'), false},
        {"VAT number too long, inside the caller's transaction", "Too Long", std::string(16, '9'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t before = personCount();
        if (c.outer) db().startTransaction();
        EXPECT_THROW(
            PersonTasks::CheckFirm({.name = c.name, .inDDS = c.inDDS, .nm = "Sofia", .addr = "Addr",
                                    .molName = "Unique Rep " + c.name}),
            Exception);
        // The registry ends the level it opened and no other: a caller's transaction stays open at
        // depth 1 and is left for the caller to finish.
        EXPECT_EQ(db().transactionDepth(), c.outer ? 1 : 0);
        if (c.outer) db().rollback();
        EXPECT_FALSE(db().inTransaction());
        // Checked after the caller's rollback, when both variants must be back at the starting
        // count. The representative's name is new in the database, so a leftover row could not
        // hide behind an existing person.
        EXPECT_EQ(personCount(), before);
        expectNothingPooled();
    }
    // The same registration goes through once the cause is gone.
    EXPECT_NO_THROW(PersonTasks::CheckFirm({.name = "Too Long", .inDDS = "BG1", .molName = "Rep"}));
    // The firm and its representative are the sole rows, which also confirms that the four
    // failures above left none.
    EXPECT_EQ(personCount(), 2);
}

TEST_F(PersonTasksTest, FailedPersonRegistrationRollsBackItsOwnTransaction) {
    const int64_t before = personCount();
    // The address is one character over its limit of 250, so the insert of a new person fails.
    EXPECT_THROW(PersonTasks::CheckPerson({.name = "P", .addr = std::string(251, 'a')}), Exception);
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(personCount(), before);
    // An update failing inside a found person's registration is passed on too.
    const int id = person("Q", kEgn1);
    // The number finds the person stored above, so this goes through the update, where 26 digits
    // exceed the telephone's limit of 25. The old empty telephone has to survive.
    EXPECT_THROW(PersonTasks::CheckPerson({.name = "Q", .egn = kEgn1, .telefon = std::string(26, '1')}), Exception);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(row(id).at("PER_TELEFON"), "");
    expectNothingPooled();
}

}  // namespace
