// Generated statement texts of tables and procedures, the connection
// parameters of each dialect and the guards of the query classes. Nothing
// here connects to a database.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "data/SimpleManager.h"
#include "data/SimpleProc.h"
#include "data/SimpleTable.h"
#include "platform/Cp1251.h"
#include "support/ErrorOf.h"

using namespace plexa;
using namespace plexa::data;

namespace {

// The tables made in the tests keep a pointer to this database. As a fixture member it lives
// longer than a table declared in a test body.
class SimpleTableTextTest : public ::testing::Test {
protected:
    TSimpleDatabase db_{dtFirebird};
};

// Parameters taken plainly fill the column list of an insert or the set list of an update. Taking
// one with true puts it into the where list instead and switches the table to update mode, so the
// kind of statement follows from how the parameters were taken.
TEST_F(SimpleTableTextTest, PostWritesInsertOrUpdate) {
    TSimpleTable t(&db_, "PERSONS");
    t.param("PER_ID").setAsInteger(1);
    t.param("PER_NAME").setAsString("Ivan");
    EXPECT_FALSE(t.updateMode());
    EXPECT_EQ(t.postStatementText(), "insert into PERSONS (PER_ID,PER_NAME) values (:PER_ID,:PER_NAME)");

    // Clears both parameter lists; without it PER_ID would remain among the values and show up in
    // the set list as well.
    t.reset();
    t.param("PER_ID", true).setAsInteger(1);
    t.param("PER_NAME").setAsString("Ivan");
    EXPECT_TRUE(t.updateMode());
    // The double brackets come from two places: one pair belongs to the condition and the other
    // encloses the whole where text.
    EXPECT_EQ(t.postStatementText(), "update PERSONS set PER_NAME=:PER_NAME where ((PER_ID = :PER_ID))");

    t.param("PER_EGN").setAsString("1");
    // Only the value of the existing parameter changes. The text stays the same because it holds
    // the marker, not the value.
    t.param("PER_ID", true).setAsInteger(2);  // taken again: no second where parameter
    EXPECT_EQ(t.postStatementText(),
              "update PERSONS set PER_NAME=:PER_NAME,PER_EGN=:PER_EGN where ((PER_ID = :PER_ID))");

    // Reset also leaves update mode, so the next statement is an insert again.
    t.reset();
    t.param("PER_NAME").setAsString("Ivan");
    EXPECT_FALSE(t.updateMode());
    EXPECT_EQ(t.postStatementText(), "insert into PERSONS (PER_NAME) values (:PER_NAME)");
}

TEST_F(SimpleTableTextTest, UpdateWithoutWhereConditionUpdatesAll) {
    TSimpleTable t(&db_, "T");
    t.param("A").setAsInteger(1);
    // Taking it is enough to switch to an update, yet it writes no condition, and an empty where
    // text drops the whole clause. The statement then changes each row of the table, so a caller
    // who wants to limit it must give the parameter a value or a condition.
    t.param("W", true);  // taken, but without value or conditions
    EXPECT_EQ(t.postStatementText(), "update T set A=:A");
}

TEST_F(SimpleTableTextTest, PostWithoutValuesIsRefused) {
    TSimpleTable t(&db_, "T");
    // It goes to the where list only, so there is nothing to set. The refusal comes while the text
    // is built.
    t.param("ID", true).setAsInteger(1);
    EXPECT_EQ(test::ErrorOf<ESimpleQueryParse>([&] { t.postStatementText(); }),
              std::string("Няма подадени входящи параметри!!!"_w));
}

// A select takes its conditions from both lists, the values first, and joins them with "and"
// inside one outer pair of brackets. The text ends in a blank and the order part brings a blank of
// its own, which is why two of them stand before ORDER BY. An order of blanks counts as none.
TEST_F(SimpleTableTextTest, SelectTexts) {
    const struct {
        const char* what;
        std::function<void(TSimpleTable&)> build;
        std::string text;
    } cases[] = {
        {"value condition", [](TSimpleTable& t) { t.param("sys_id").setAsInteger(1); },
         "select * from system_strings where ((sys_id = :sys_id)) "},
        {"no condition", [](TSimpleTable&) {}, "select * from system_strings "},
        {"order", [](TSimpleTable& t) { t.setOrderText("sys_id desc"); },
         "select * from system_strings  ORDER BY sys_id desc"},
        {"condition and order",
         [](TSimpleTable& t) {
             t.param("sys_id").setAsInteger(1);
             t.setOrderText("sys_str");
         },
         "select * from system_strings where ((sys_id = :sys_id))  ORDER BY sys_str"},
        {"blank order", [](TSimpleTable& t) { t.setOrderText("  "); }, "select * from system_strings "},
        {"values and where joined",
         [](TSimpleTable& t) {
             // One condition from each list: the value of A gives "(A = :A)", and the
             // sub-condition of B gives "(B > :B_in_1)", though B itself has no value.
             t.param("A").setAsInteger(1);
             t.param("B", true).addGreater();
         },
         "select * from system_strings where ((A = :A) and (B > :B_in_1)) "},
        {"only a where condition", [](TSimpleTable& t) { t.param("B", true).setAsInteger(2); },
         "select * from system_strings where ((B = :B)) "},
        {"parameter without value", [](TSimpleTable& t) { t.param("A"); }, "select * from system_strings "},
    };
    for (const auto& c : cases) {
        // A new table for each case, so that no parameter or order is carried over.
        TSimpleTable t(&db_, "system_strings");
        c.build(t);
        EXPECT_EQ(t.selectStatementText(), c.text) << c.what;
    }
}

TEST_F(SimpleTableTextTest, ResetForgetsOrderAndWhere) {
    TSimpleTable t(&db_, "T");
    t.setOrderText("A");
    t.param("B", true).setAsInteger(1);
    // Must clear the order text and the where list together; if one were left, the next select
    // would be filtered or sorted by the earlier use.
    t.reset();
    EXPECT_EQ(t.orderText(), "");
    EXPECT_TRUE(t.whereParams().empty());
    EXPECT_EQ(t.selectStatementText(), "select * from T ");
}

class SimpleProcTextTest : public ::testing::Test {
protected:
    // The procedure keeps the address of the database, so a caller must declare the database
    // before the returned object and keep it alive as long.
    static std::unique_ptr<TSimpleProc> proc(TSimpleDatabase& db, bool withArgs) {
        auto p = std::make_unique<TSimpleProc>(&db, "P");
        // With this off the parameters are just the ones named below, which is what lets the texts
        // be checked without a server.
        p->describeFromServer = false;
        if (withArgs) {
            p->paramByName("USER_ID").setAsInteger(1);
            p->paramByName("ACT").setAsString("X");
            // Names are matched without regard to case, so this finds USER_ID and overwrites its
            // value. The parameter list stays at two and its order, which is the order of the
            // arguments, does not change.
            p->paramByName("user_id").setAsInteger(2);  // taken again: keeps its place
        }
        return p;
    }
};

// The arguments are written as named markers in the order they were first taken. Without arguments
// Firebird leaves out the brackets, while PostgreSQL keeps an empty pair. PostgreSQL also runs a
// procedure through a select, so its two texts differ only in "* from".
TEST_F(SimpleProcTextTest, TextsByDialect) {
    const struct {
        data::TDialect dialect;
        bool withArgs;
        const char* execute;
        const char* select;
    } cases[] = {
        {dtFirebird, true, "execute procedure P(:USER_ID,:ACT)", "select * from P(:USER_ID,:ACT)"},
        {dtFirebird, false, "execute procedure P", "select * from P"},
        {dtPostgre, true, "select P(:USER_ID,:ACT)", "select * from P(:USER_ID,:ACT)"},
        {dtPostgre, false, "select P()", "select * from P()"},
    };
    for (const auto& c : cases) {
        TSimpleDatabase db(c.dialect);
        auto p = proc(db, c.withArgs);
        EXPECT_EQ(p->executeStatementText(), c.execute) << int(c.dialect) << c.withArgs;
        EXPECT_EQ(p->selectStatementText(), c.select) << int(c.dialect) << c.withArgs;
    }
}

TEST_F(SimpleProcTextTest, OwnParametersAreInput) {
    TSimpleDatabase db(dtFirebird);
    auto p = proc(db, true);
    // Two and not three, since the helper's third call found the first parameter again.
    ASSERT_EQ(p->params().count(), 2u);
    for (const auto& param : p->params()) EXPECT_EQ(param->paramType(), TParamType::ptInput);
}

// All four calls give the same message, but the text methods are checked for the procedure's own
// exception type and the running methods for the general one. The database is not connected, so
// the refusal must come before any attempt to connect; otherwise a different error would appear.
TEST_F(SimpleProcTextTest, ThirdDialectIsNotImplemented) {
    TSimpleDatabase db(dtOracle);
    auto p = proc(db, true);
    const std::string expected{"Не имплементирана функция"_w};
    EXPECT_EQ(test::ErrorOf<ESimpleProcNotImplemented>([&] { p->executeStatementText(); }), expected);
    EXPECT_EQ(test::ErrorOf<ESimpleProcNotImplemented>([&] { p->selectStatementText(); }), expected);
    EXPECT_EQ(test::ErrorOf<ESimpleNotImplemented>([&] { p->executeProc(); }), expected);
    EXPECT_EQ(test::ErrorOf<ESimpleNotImplemented>([&] { p->selectFromProc(); }), expected);
}

using Params = std::map<std::string, std::string>;

// Copies the parameters into a map so that they can be compared regardless of their order. The map
// would also hide repeated names, so a test that cares about them has to compare the size of the
// list too.
Params paramsOf(const TSimpleDatabase& db) {
    return Params(db.driverParams().begin(), db.driverParams().end());
}

// Parameter names differ between dialects even in letter case: Firebird uses "Database", the other
// two "DataBase". The map compares exactly, so both spellings must be kept.
TEST(SimpleDatabaseParamsTest, InitialParametersByDialect) {
    const struct {
        data::TDialect dialect;
        Params params;
    } cases[] = {
        {dtFirebird,
         {{"Database", ""}, {"User_Name", ""}, {"Password", ""}, {"ServerCharSet", "win1251"}, {"SQLDialect", "1"}}},
        {dtPostgre,
         {{"HostName", ""},
          {"DataBase", ""},
          {"SchemaName", "public"},
          {"DriverName", "DevartPostgreSQL"},
          {"User_Name", ""},
          {"Password", ""},
          {"Server Port", "5432"},
          {"ServerCharSet", ""},
          {"UseUnicode", "False"}}},
        {dtOracle, {{"DataBase", ""}, {"User_Name", ""}, {"Password", ""}}},
    };
    for (const auto& c : cases) {
        TSimpleDatabase db(c.dialect);
        EXPECT_EQ(paramsOf(db), c.params) << int(c.dialect);
        // Compares the size of the list itself, because a name written twice would have vanished
        // in the map.
        EXPECT_EQ(db.driverParams().size(), c.params.size()) << "no duplicates, dialect " << int(c.dialect);
        // The dialect sets the starting port: 3050 for Firebird, 5432 for PostgreSQL and 0 for
        // Oracle, whose parameters have no port entry.
        EXPECT_EQ(db.port(), c.dialect == dtFirebird ? 3050 : c.dialect == dtPostgre ? 5432 : 0);
        EXPECT_EQ(db.transactionDepth(), 0);
        EXPECT_FALSE(db.connected());
    }
}

// Firebird packs host, port and path into one value, "db/3050:C:\x.fdb", and writes the path alone
// when the host is empty, even though a port is set. PostgreSQL keeps host and port in entries of
// their own. Oracle's parameters contain neither, so setting them changes nothing there.
TEST(SimpleDatabaseParamsTest, EveryFieldChangeRewritesTheParameters) {
    const struct {
        data::TDialect dialect;
        const char* host;
        Params expected;
    } cases[] = {
        {dtFirebird, "db",
         {{"Database", "db/3050:C:\\x.fdb"}, {"User_Name", "u"}, {"Password", "p"},
          {"ServerCharSet", "win1251"}, {"SQLDialect", "1"}}},
        {dtFirebird, "",
         {{"Database", "C:\\x.fdb"}, {"User_Name", "u"}, {"Password", "p"},
          {"ServerCharSet", "win1251"}, {"SQLDialect", "1"}}},
        {dtPostgre, "db",
         {{"HostName", "db"},
          {"DataBase", "C:\\x.fdb"},
          {"SchemaName", "public"},
          {"DriverName", "DevartPostgreSQL"},
          {"User_Name", "u"},
          {"Password", "p"},
          {"Server Port", "3050"},
          {"ServerCharSet", ""},
          {"UseUnicode", "False"}}},
        {dtOracle, "db", {{"DataBase", "C:\\x.fdb"}, {"User_Name", "u"}, {"Password", "p"}}},
    };
    for (const auto& c : cases) {
        TSimpleDatabase db(c.dialect);
        db.setUserName("u");
        db.setPassword("p");
        db.setDatabase("C:\\x.fdb");
        db.setHost(c.host);
        db.setPort(3050);
        EXPECT_EQ(paramsOf(db), c.expected) << int(c.dialect) << " host " << c.host;
    }
}

TEST(SimpleDatabaseParamsTest, FirebirdDatabaseFollowsALaterPortChange) {
    TSimpleDatabase db(dtFirebird);
    db.setDatabase("/data/x.fdb");
    db.setHost("db");
    // When the host was set, the value still carried the starting port 3050. Setting the port must
    // therefore rebuild the Database entry as well, or the connection would go to the earlier
    // port.
    db.setPort(3051);
    EXPECT_EQ(paramsOf(db).at("Database"), "db/3051:/data/x.fdb");
}

// The whole name has to match, with letter case ignored. Unknown names give 0, which is no
// dialect: "PostgreSQL" is one of them, as the accepted word is "postgre".
TEST(SimpleDatabaseParamsTest, DialectNames) {
    const struct {
        const char* name;
        uint8_t code;
    } cases[] = {{"Firebird", 1}, {"FIREBIRD", 1}, {"postgre", 2}, {"Oracle", 3},
                 {"PostgreSQL", 0}, {"Interbase", 0}, {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(DialectFromName(c.name), c.code) << c.name;
}

TEST(SimpleDatabaseParamsTest, UnknownDialectIsRefused) {
    const std::string expected{"Грешен тип за база данни!!!"_w};
    // The codes 0 and 4 lie just outside the known range of 1 to 3. Refusal by code, by name and
    // through the manager must read the same. Each constructor throws, so no object is left
    // behind.
    for (const std::function<void()>& make : {
             std::function<void()>([] { TSimpleDatabase db(static_cast<TDialect>(0)); }),
             std::function<void()>([] { TSimpleDatabase db(static_cast<TDialect>(4)); }),
             std::function<void()>([] { TSimpleDatabase db(std::string("Interbase")); }),
             std::function<void()>([] { TSimpleManager m(std::string("Sybase")); }),
         })
        EXPECT_EQ(test::ErrorOf<ESimpleDatabase>(make), expected);
}

TEST(SimpleDatabaseParamsTest, SessionVariableNeedsAnOpenConnection) {
    TSimpleDatabase db(dtFirebird);
    // The message has two lines, what failed and then why, joined by CR LF. The variable must not
    // be remembered after the failure, hence the check that the list is still empty.
    EXPECT_EQ(test::ErrorOf<ESimpleDatabase>([&] { db.setSessionVariable("A", "1"); }),
              std::string("Грешка при запис на сесина променлива"_w) + "\r\n" +
                  std::string("Няма връзка с базата данни"_w));
    EXPECT_TRUE(db.sessionVariables().empty());
}

// Neither call may take the depth below zero or open a connection, so code that cleans up can call
// them without asking first.
TEST(SimpleDatabaseParamsTest, CommitAndRollbackWithoutConnectionDoNothing) {
    TSimpleDatabase db(dtFirebird);
    EXPECT_NO_THROW(db.commit());
    EXPECT_NO_THROW(db.rollback());
    EXPECT_EQ(db.transactionDepth(), 0);
    EXPECT_FALSE(db.connected());
}

// The word may stand anywhere, even in first place where the program name usually is. Blanks, line
// breaks and backspaces around it are trimmed and letter case is ignored, but what remains must be
// exactly the word: a dash in front, a digit behind or a blank inside makes it something else.
TEST(DebugSwitchTest, CommandLineWordDllDebug) {
    using Words = std::vector<std::string>;
    const struct {
        Words words;
        bool on;
    } cases[] = {
        {{"C:\\app\\host.exe", " dllDebug "}, true},
        {{"host", "x", "DLLDEBUG"}, true},
        {{"dlldebug"}, true},
        {{"host", "\r\ndllDebug\b"}, true},
        {{"host", "dll Debug"}, false},
        {{"host", "-dllDebug"}, false},
        {{"host", "dllDebug2"}, false},
        {{"host"}, false},
        {{}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(CommandLineAsksForDebug(c.words), c.on) << ::testing::PrintToString(c.words);
}

TEST(SimpleQueryGuardTest, GuardsBeforeAnyConnection) {
    EXPECT_EQ(test::ErrorOf<ESimpleQueryDB>([] { TSimpleQuery q(nullptr); }),
              std::string("Базата данни не е инициализирана."_w));
    TSimpleDatabase db(dtFirebird);
    TSimpleQuery q(&db);
    // The blank check comes before the connection is needed: the error is about the missing
    // statement, and the database is still unconnected afterwards.
    for (const char* blank : {"", "   ", " \r\n\t "})
        EXPECT_EQ(test::ErrorOf<ESimpleQueryParse>([&] { q.run(blank, true); }),
                  std::string("Няма подадена заявка за изпълнение!!!"_w));
    EXPECT_FALSE(db.connected());
    // Access by name and by index both ask for an active query first, so the caller learns that
    // nothing was run and not that a field is missing.
    EXPECT_EQ(test::ErrorOf<ESimpleQueryNoQuery>([&] { q.fieldByName("X"); }), std::string("Няма активна заявка!!!"_w));
    EXPECT_EQ(test::ErrorOf<ESimpleQueryNoQuery>([&] { q.field(0); }), std::string("Няма активна заявка!!!"_w));
}

TEST(SimpleQueryGuardTest, ParseParametersInOrderOfAppearance) {
    // The ":X" stands inside a literal and is therefore data, which leaves two parameters.
    auto list = TSimpleQuery::parseParams("select * from T where A = :A and B = ':X' and C = :C");
    ASSERT_EQ(list->count(), 2u);
    EXPECT_EQ((*list)[0].name(), "A");
    EXPECT_EQ((*list)[1].name(), "C");
}

// Markers outside literals, identifiers and comments become "?" (or "$n"
// for the numbered dialect); everything else is kept byte for byte.
TEST(SimpleQueryGuardTest, MarkersAreFoundOutsideLiteralsAndComments) {
    // The names get one entry per marker, repeats included, so that entry i belongs to the i-th
    // placeholder: ":A, :B ... :A" gives A, B, A. A name may contain letters, digits, "_", "$" and
    // Cyrillic bytes. A colon without a name directly behind it, and the double colon of a cast,
    // stay as they are. A literal or comment that is never closed reaches to the end of the text,
    // so markers in it are not replaced.
    struct Case {
        std::string text;
        bool numbered;
        std::string sql;
        std::vector<std::string> names;
    } cases[] = {
        {"select :A, :B from T where C = :A", false, "select ?, ? from T where C = ?", {"A", "B", "A"}},
        {"select :A, :B from T", true, "select $1, $2 from T", {"A", "B"}},
        {"where X = 'it''s :NOT' and Y = :Y", false, "where X = 'it''s :NOT' and Y = ?", {"Y"}},
        {"select \"col:NOT\" from T where Z=:Z", false, "select \"col:NOT\" from T where Z=?", {"Z"}},
        {"select 1 -- :NOT\nfrom T where A = :A", false, "select 1 -- :NOT\nfrom T where A = ?", {"A"}},
        {"select /* :NOT */ :A - :B / :C", false, "select /* :NOT */ ? - ? / ?", {"A", "B", "C"}},
        {"select x::integer, :P from T", true, "select x::integer, $1 from T", {"P"}},
        {"a = : b and c = :", false, "a = : b and c = :", {}},
        {"x = :A$1_b, y = :\xC8\xEC\xE5", false, "x = ?, y = ?", {"A$1_b", "\xC8\xEC\xE5"}},
        {"x = 'open :NOT", false, "x = 'open :NOT", {}},
        {"x = :A /* open :NOT", false, "x = ? /* open :NOT", {"A"}},
        {"x = :A -- :NOT", false, "x = ? -- :NOT", {"A"}},
        {"", false, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TParsedStatement parsed = ParseNamedParameters(c.text, c.numbered);
        EXPECT_EQ(parsed.sql, c.sql);
        EXPECT_EQ(parsed.names, c.names);
    }
}

}  // namespace
