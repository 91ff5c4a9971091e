// The data manager's pools, automatic closing and copying of results, and
// tables and procedures against a real database.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>

#include "data/SimpleManager.h"
#include "platform/Cp1251.h"
#include "support/ErrorOf.h"
#include "support/TestDatabase.h"

using namespace plexa;
using namespace plexa::data;

namespace {

// The database is shared by the suite, but manager_ is a member and so is new for each test: its
// pools start empty and createdCount starts at 0, which the exact counts below depend on.
class SimpleManagerTest : public ::testing::Test {
protected:
    // P doubles A and appends "!" to B, so (21, "x") gives 42 and "x!". The suspend in P and PN is
    // what lets Firebird select from them; PX has none and is run for the row it inserts.
    static void SetUpTestSuite() {
        path_ = test::CreateEmptyDatabase("manager");
        auto db = test::OpenDatabase(path_);
        for (const char* sql : {
                 "create table PERSONS (PER_ID integer not null, PER_NAME varchar(30))",
                 "create generator G",
                 // One statement over two lines.
                 // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
                 "create procedure P (A integer, B varchar(10)) returns (R integer, S varchar(20)) as "
                 "begin R = A * 2; S = B || '!'; suspend; end",
                 "create procedure PN returns (R integer) as begin R = 7; suspend; end",
                 "create procedure PX (A integer) as begin insert into PERSONS (PER_ID) values (:A); end",
             })
            test::ExecuteDirect(*db, sql);
    }
    void SetUp() override {
        manager_.database().setUserName("SYSDBA");
        manager_.database().setDatabase(path_);
        // The delete goes straight to the database and not through a pooled object, so it does not
        // add to createdCount.
        test::ExecuteDirect(manager_.database(), "delete from PERSONS");
    }

    // When a caller already holds PERSONS, this works on that same object: the reset drops the
    // caller's parameters, and the two set here stay behind after the release.
    void addPerson(int id, const std::string& name) {
        TSimpleTable& t = manager_.getTable("PERSONS");
        t.reset();
        t.param("PER_ID").setAsInteger(id);
        t.param("PER_NAME").setAsString(name);
        // No parameter was marked for the where part, so post makes an insert.
        t.post();
        manager_.releaseTable("PERSONS");
    }

    static std::string path_;
    TSimpleManager manager_{dtFirebird};
};
std::string SimpleManagerTest::path_;

TEST_F(SimpleManagerTest, GetByNameSharesUntilReleased) {
    TSimpleQuery& first = manager_.getQuery("CheckFirm");
    first.paramByName("MARK").setAsInteger(1);
    // Names are compared without regard to case. This get is the second use of the object, so two
    // releases are needed to end it.
    EXPECT_EQ(&manager_.getQuery("CHECKFIRM"), &first);
    EXPECT_EQ(first.poolName(), "CHECKFIRM");
    EXPECT_EQ(manager_.createdCount(), 1);

    // Each get is a use; the object lives until the last use is released.
    manager_.releaseQuery("checkfirm");
    EXPECT_EQ(manager_.findQuery("CheckFirm"), &first);
    // The uses go from 1 to 0 and the name leaves the pool. From here on the reference first must
    // not be used.
    manager_.releaseQuery("checkfirm");
    EXPECT_FALSE(manager_.hasQuery("CheckFirm"));
    TSimpleQuery& third = manager_.getQuery("CheckFirm");
    EXPECT_TRUE(third.params().empty()) << "a fresh object";
    // The count does not fall on release and goes up when a name is taken anew, even if the object
    // handed out is one that was released before.
    EXPECT_EQ(manager_.createdCount(), 2);

    // Releasing a name that is not in the pool does nothing, so a caller need not check first.
    EXPECT_NO_THROW(manager_.releaseQuery("NotPooled"));
    EXPECT_NO_THROW(manager_.releaseTable("NotPooled"));
}

// A name is kept upper-cased by the Windows-1251 table and found by the same
// table, so a Cyrillic name in other case finds its object too.
TEST_F(SimpleManagerTest, ACyrillicNameInOtherCaseSharesTheObject) {
    TSimpleQuery& first = manager_.getQuery("Справка"_ws);
    EXPECT_EQ(first.poolName(), "СПРАВКА"_w);
    EXPECT_EQ(&manager_.getQuery("справка"_ws), &first);
    // Upper-casing just the ASCII letters would leave "Справка" and "справка" as two keys, and the
    // count would be 2.
    EXPECT_EQ(manager_.createdCount(), 1);
    manager_.releaseQuery("СПРАВКА"_ws);
    manager_.releaseQuery("справка"_ws);
    EXPECT_FALSE(manager_.hasQuery("Справка"_ws));
}

// A released query may serve the next taker of any name, but as a new one:
// nothing of its last use (parameters, their values and kinds, the result,
// the text) reaches that taker, and a statement missing a value still fails.
TEST_F(SimpleManagerTest, AReleasedQueryServesTheNextTakerAsANewOne) {
    addPerson(1, "Ivan");
    const TSimpleQuery* used = nullptr;
    {
        TPooledQuery q(manager_, "First");
        // Kept for comparing addresses later; it is not used to reach the object after the block
        // has released it.
        used = &*q;
        TSimpleParam& id = q->paramByName("ID");
        id.setAsInteger(1);
        id.trimFlag = true;
        // A value, a flag and a sub-condition are set on purpose, so that each has something to
        // leave behind if the release did not clear it.
        id.addEqual().setAsInteger(5);
        q->run("select PER_NAME from PERSONS where PER_ID = :ID", true);
        ASSERT_FALSE(q->isEmpty());
    }
    EXPECT_FALSE(manager_.hasQuery("First"));
    TPooledQuery next(manager_, "Second");
    EXPECT_EQ(&*next, used) << "the released query is kept for the next taker";
    EXPECT_EQ(next->poolName(), "SECOND");
    // The count of uses starts again at 1, so one release by the new taker is enough.
    EXPECT_EQ(next->uses(), 1);
    EXPECT_TRUE(next->params().empty());
    EXPECT_FALSE(next->active());
    EXPECT_TRUE(next->result().fieldDefs().empty());
    EXPECT_TRUE(next->sql().empty());
    TSimpleParam& fresh = next->paramByName("ID");
    EXPECT_FALSE(fresh.bound());
    EXPECT_FALSE(fresh.trimFlag);
    EXPECT_FALSE(fresh.hasSubConditions());
    EXPECT_EQ(fresh.dataType(), TFieldType::ftUnknown);
    // Asking for the parameter above created it. It is removed so that the run meets :ID with no
    // parameter of that name at all.
    next->removeParam("ID");
    EXPECT_THROW(next->run("select PER_NAME from PERSONS where PER_ID = :ID", true), EDatabaseError);
}

// Nested work that takes the same name shares the object; its release
// leaves the object to the outer work, whose own release ends it.
TEST_F(SimpleManagerTest, NestedWorkSharesTheObjectAndLeavesItToTheOuter) {
    addPerson(1, "Ivan");
    // The pooled wrapper takes the object when constructed and releases it at scope end. The count
    // is read before that release. The reset is needed because the object may still hold the outer
    // work's parameters.
    auto nested = [&] {
        TPooledQuery inner(manager_, "Shared");
        inner->reset();
        inner->run("select count(*) as C from PERSONS", true);
        return inner->fieldByName("C").asInteger();
    };
    {
        TPooledQuery outer(manager_, "Shared");
        EXPECT_EQ(nested(), 1);
        // An assert, because the lines below go on using outer and would touch a destroyed object
        // if this failed.
        ASSERT_EQ(manager_.findQuery("SHARED"), &*outer) << "the inner release destroyed the outer's object";
        // The nested run left its own text and result in the shared object, so the outer work sets
        // up its statement afresh.
        outer->reset();
        outer->paramByName("ID").setAsInteger(1);
        EXPECT_EQ(outer->run("select PER_NAME from PERSONS where PER_ID = :ID", true)->field(0).asString(), "Ivan");
        {
            TPooledTable outerTable(manager_, "PERSONS");
            addPerson(2, "Maria");  // takes and releases the same table object
            EXPECT_EQ(manager_.findTable("PERSONS"), &*outerTable);
            outerTable->reset();  // the shared object keeps what the inner work set
            // Without the reset the values left by addPerson would act as conditions, PER_ID = 2
            // among them, and the count would be 1 instead of 2.
            EXPECT_EQ(outerTable->count(), 2);
        }
        EXPECT_FALSE(manager_.hasTable("PERSONS"));
    }
    EXPECT_FALSE(manager_.hasQuery("Shared"));
}

TEST_F(SimpleManagerTest, PoolsAreSeparateByKind) {
    TSimpleTable& t = manager_.getTable("taxorders");
    EXPECT_EQ(t.poolName(), "TAXORDERS");
    // The pool key is upper-cased, but the name goes into the SQL text as the caller wrote it. No
    // statement is run in this test, so the names need not exist in the database.
    EXPECT_EQ(t.tableName(), "taxorders");
    EXPECT_EQ(t.selectStatementText(), "select * from taxorders ");
    EXPECT_EQ(manager_.findTable("TaxOrders"), &t);
    EXPECT_FALSE(manager_.hasQuery("taxorders"));
    EXPECT_FALSE(manager_.hasProc("taxorders"));

    TSimpleProc& p = manager_.getProc("spCalc");
    EXPECT_EQ(p.poolName(), "SPCALC");
    EXPECT_EQ(p.procName(), "spCalc");
    TSimpleMemData& m = manager_.getMemData("rows");
    EXPECT_EQ(m.poolName(), "ROWS");
    EXPECT_EQ(&manager_.getMemData("ROWS"), &m);
    // The table and the procedure make 2; the memory dataset adds nothing.
    EXPECT_EQ(manager_.createdCount(), 2) << "memory datasets are not counted";
}

TEST_F(SimpleManagerTest, NewObjectsGetUniqueNames) {
    const std::regex shape("A[0-9A-F]{16}");
    std::set<std::string> names;
    // Two rounds of four objects give 8 names, which must differ across kinds as well. Three of
    // the four in each round are statement objects, so createdCount is 6.
    for (int i = 0; i < 2; ++i) {
        names.insert(manager_.newQuery().poolName());
        names.insert(manager_.newMemData().poolName());
        TSimpleTable& t = manager_.newTable("PERSONS");
        EXPECT_EQ(t.tableName(), "PERSONS");
        names.insert(t.poolName());
        TSimpleProc& p = manager_.newProc("P");
        EXPECT_EQ(p.procName(), "P");
        names.insert(p.poolName());
    }
    EXPECT_EQ(names.size(), 8u);
    for (const auto& n : names) EXPECT_TRUE(std::regex_match(n, shape)) << n;
    EXPECT_EQ(manager_.createdCount(), 6);
}

TEST_F(SimpleManagerTest, AutomaticClosingWhenTheLastStatementObjectIsReleased) {
    manager_.setAutoClose(true);
    // Running a statement opens the connection when needed, so the test does not connect by
    // itself.
    manager_.getQuery("Q").run("select 1 from rdb$database", true);
    manager_.getTable("PERSONS").count();
    ASSERT_TRUE(manager_.database().connected());
    // Automatic closing looks at the pools together: no query is left, but the pooled table still
    // holds the connection open.
    manager_.releaseQuery("Q");
    EXPECT_TRUE(manager_.database().connected()) << "the table is still pooled";
    manager_.releaseTable("PERSONS");
    EXPECT_FALSE(manager_.database().connected());

    // This opens the connection that the last release closed. While the transaction is open,
    // releasing the last object must not close it, or the work would be lost.
    manager_.database().startTransaction();
    manager_.getQuery("Q").run("select 1 from rdb$database", true);
    manager_.releaseQuery("Q");
    EXPECT_TRUE(manager_.database().connected()) << "inside a transaction";
    manager_.database().commit();
    // The release came too early to close, as the transaction was still open, so the close is
    // asked for again after the commit.
    EXPECT_TRUE(manager_.closeWhenIdle(false));
    EXPECT_FALSE(manager_.database().connected());
}

TEST_F(SimpleManagerTest, WithoutAutomaticClosingReleaseKeepsTheConnection) {
    manager_.getQuery("Q").run("select 1 from rdb$database", true);
    manager_.releaseQuery("Q");
    EXPECT_TRUE(manager_.database().connected());
}

TEST_F(SimpleManagerTest, CloseWhenIdleWithForce) {
    manager_.getQuery("Q").run("select 1 from rdb$database", true);
    // Q is still pooled and automatic closing is off; the call then closes nothing and returns
    // false. With true it closes in spite of both.
    EXPECT_FALSE(manager_.closeWhenIdle(false));
    EXPECT_TRUE(manager_.database().connected());
    EXPECT_TRUE(manager_.closeWhenIdle(true));
    EXPECT_FALSE(manager_.database().connected());
}

TEST_F(SimpleManagerTest, CopyQueryResultIntoAMemoryDataset) {
    addPerson(1, "Ivan");
    addPerson(2, std::string("Петър"_w));
    manager_.getQuery("Q").run("select PER_ID, PER_NAME from PERSONS order by PER_ID", true);

    TSimpleMemData& empty = manager_.getMemData("EMPTY");
    // The source is found by its pool name in either case. A target without fields takes over
    // those of the source.
    manager_.copyQueryResult("q", &empty);
    ASSERT_EQ(empty.fieldCount(), 2u);
    EXPECT_EQ(empty.fieldDefs()[0].name, "PER_ID");
    EXPECT_EQ(empty.fieldDefs()[1].name, "PER_NAME");
    ASSERT_EQ(empty.recordCount(), 2u);
    // The first index is the record and the second the field, both from 0, so (1, 1) is the name
    // in the second row.
    EXPECT_EQ(empty.valueAt(0, 0).asInteger(), 1);
    EXPECT_EQ(empty.valueAt(1, 1).asString(), std::string("Петър"_w));

    // A target with fields of its own keeps them; values go by name.
    TSimpleMemData& shaped = manager_.getMemData("SHAPED");
    // EXTRA has no match in the source and stays clear, while PER_ID has none in the target and is
    // left out. Copying by position would have put PER_ID into EXTRA.
    shaped.setFieldDefs({{"EXTRA", TFieldType::ftInteger}, {"PER_NAME", TFieldType::ftString, 30}});
    manager_.copyQueryResult("Q", &shaped);
    ASSERT_EQ(shaped.fieldCount(), 2u);
    ASSERT_EQ(shaped.recordCount(), 2u);
    EXPECT_TRUE(shaped.valueAt(0, 0).isClear());
    EXPECT_EQ(shaped.valueAt(0, 1).asString(), "Ivan");

    // The source is copied from its first row even when it was moved on.
    manager_.getQuery("Q").next();
    TSimpleMemData& again = manager_.getMemData("AGAIN");
    manager_.copyQueryResult("Q", &again);
    EXPECT_EQ(again.recordCount(), 2u);
}

TEST_F(SimpleManagerTest, CopyWithoutTargetOrSourceIsRefused) {
    TSimpleMemData& target = manager_.getMemData("M");
    // CLOSED and PERSONS are in their pools but have not been run, so they have no open result.
    // This is a different case from a name that is missing, yet it gives the same message.
    manager_.getQuery("CLOSED");
    manager_.getTable("PERSONS");
    // The target is checked before the source: CLOSED is an unusable source too, but with a null
    // target the message speaks of the destination. The name appears as the caller wrote it.
    const struct {
        const char* what;
        std::function<void()> action;
        std::string message;
    } cases[] = {
        {"no target", [&] { manager_.copyQueryResult("CLOSED", nullptr); },
         std::string("Невалидна дестинация за "_w) + "CLOSED"},
        {"missing query", [&] { manager_.copyQueryResult("MISSING", &target); },
         std::string("Невалидна източник за "_w) + "MISSING"},
        {"closed query", [&] { manager_.copyQueryResult("CLOSED", &target); },
         std::string("Невалидна източник за "_w) + "CLOSED"},
        {"closed table", [&] { manager_.copyTableResult("PERSONS", &target); },
         std::string("Невалидна източник за "_w) + "PERSONS"},
        {"missing procedure", [&] { manager_.copyProcResult("P", &target); },
         std::string("Невалидна източник за "_w) + "P"},
        {"missing memory dataset", [&] { manager_.copyMemData("NONE", &target); },
         std::string("Невалидна източник за "_w) + "NONE"},
    };
    for (const auto& c : cases) EXPECT_EQ(test::ErrorOf<ESimpleManager>(c.action), c.message) << c.what;
}

TEST_F(SimpleManagerTest, PooledObjectIsReleasedAtScopeEndAlsoOnFailure) {
    // The statement fails.
    test::ExpectRaised<std::exception>([&] {
        // The wrapper lives inside the lambda, so the exception destroys it on the way out and the
        // name is free before the check below.
        TPooledQuery q(manager_, "Scoped");
        EXPECT_TRUE(manager_.hasQuery("SCOPED"));
        q->run("select nothing from nowhere", true);
    });
    EXPECT_FALSE(manager_.hasQuery("Scoped"));
    {
        TPooledTable t(manager_, "PERSONS");
        EXPECT_EQ(t->tableName(), "PERSONS");
    }
    EXPECT_FALSE(manager_.hasTable("PERSONS"));
}

TEST_F(SimpleManagerTest, TableStatementsAgainstARealTable) {
    TSimpleTable& t = manager_.getTable("PERSONS");
    t.reset();
    EXPECT_EQ(t.count(), 0);
    // sql() returns the text of the last statement run, which the checks in this test use to see
    // what each call built.
    EXPECT_EQ(t.sql(), "select count(*) as recCount from PERSONS");

    const std::pair<int, const char*> people[] = {{1, "Ivan"}, {2, "Maria"}, {3, "Georgi"}};
    for (const auto& [id, name] : people) {
        t.reset();
        t.param("PER_ID").setAsInteger(id);
        t.param("PER_NAME").setAsString(name);
        t.post();
    }
    // The columns follow the order in which the parameters were taken, and the values are bound by
    // name, not written into the text.
    EXPECT_EQ(t.sql(), "insert into PERSONS (PER_ID,PER_NAME) values (:PER_ID,:PER_NAME)");

    t.reset();
    // The second argument puts PER_ID into the where part. With such a parameter post makes an
    // update, and the remaining ones become the set list.
    t.param("PER_ID", true).setAsInteger(2);
    t.param("PER_NAME").setAsString("Mara");
    t.post();
    EXPECT_EQ(t.sql(), "update PERSONS set PER_NAME=:PER_NAME where ((PER_ID = :PER_ID))");

    t.reset();
    // A sub-condition is bound under a name of its own, PER_ID_in_1, so several on one column
    // would not clash.
    t.param("PER_ID").addGreaterOrEqual().setAsInteger(2);
    t.setOrderText("PER_ID desc");
    TDataSet& rows = t.select();
    EXPECT_EQ(t.sql(), "select * from PERSONS where ((PER_ID >= :PER_ID_in_1))  ORDER BY PER_ID desc");
    ASSERT_EQ(rows.recordCount(), 2u);
    // Descending order puts 3 before 2, and row 1 is left out by the condition.
    EXPECT_EQ(rows.fieldByName("PER_ID").asInteger(), 3);
    rows.next();
    EXPECT_EQ(rows.fieldByName("PER_NAME").asString(), "Mara");
    // The count keeps the conditions of the select but drops the order, which has no bearing on a
    // single total.
    EXPECT_EQ(t.count(), 2);
    EXPECT_EQ(t.sql(), "select count(*) as recCount from PERSONS where ((PER_ID >= :PER_ID_in_1))");

    t.reset();
    // For a delete an ordinary parameter is a condition, although the same call before a post
    // would give a column value.
    t.param("PER_ID").setAsInteger(1);
    t.deleteRows();
    EXPECT_EQ(t.sql(), "delete from PERSONS where ((PER_ID = :PER_ID))");
    t.reset();
    EXPECT_EQ(t.count(), 2);
    // With no parameters there is no where part, so the whole table is emptied. A caller that
    // forgets its condition gets no error.
    t.deleteRows();
    EXPECT_EQ(t.sql(), "delete from PERSONS");
    EXPECT_EQ(t.count(), 0);
}

TEST_F(SimpleManagerTest, PostWithTheSameNameAmongValuesAndWhereIsRefused) {
    TSimpleTable& t = manager_.getTable("PERSONS");
    t.reset();
    t.param("PER_ID", true).setAsInteger(1);
    // As a value and as a condition, both would be bound as :PER_ID, and one name cannot carry 1
    // and 2 at once. The post is refused rather than using either.
    t.param("PER_ID").setAsInteger(2);
    EXPECT_THROW(t.post(), ESimpleParamException);
}

TEST_F(SimpleManagerTest, NullValuesBindAndUnboundParametersAreReportedByTheDriver) {
    TSimpleQuery& q = manager_.getQuery("Q");
    q.reset();
    q.paramByName("ID").setAsInteger(4);
    // A null carries no type of its own, so the caller names the type to bind.
    q.paramByName("NAME").setNull(TFieldType::ftString);
    q.run("insert into PERSONS (PER_ID, PER_NAME) values (:ID, :NAME)", false);
    q.reset();
    TDataSet& r = *q.run("select PER_NAME from PERSONS where PER_ID = 4", true);
    ASSERT_EQ(r.recordCount(), 1u);
    EXPECT_TRUE(r.fieldByName("PER_NAME").isNull());
    EXPECT_THROW(q.run("select * from PERSONS where PER_ID = :MISSING", true), std::exception);
}

TEST_F(SimpleManagerTest, DropTable) {
    // The test makes a table of its own to drop, because PERSONS is created once and the other
    // tests need it.
    test::ExecuteDirect(manager_.database(), "create table DROPME (X integer)");
    TSimpleTable& t = manager_.getTable("DROPME");
    t.drop();
    EXPECT_EQ(t.sql(), "drop table DROPME");
    EXPECT_ANY_THROW(t.count());
}

TEST_F(SimpleManagerTest, ProcedureDescribedFromTheServer) {
    TSimpleProc& p = manager_.getProc("P");
    // Asking the server for the parameters is the default; the test for the other way has to
    // switch it off.
    ASSERT_TRUE(p.describeFromServer);
    p.reset();
    p.paramByName("B").setAsString("x");  // taken before A: the declaration decides the order
    p.paramByName("A").setAsInteger(21);
    TDataSet& r = p.selectFromProc();
    EXPECT_EQ(p.sql(), "select * from P(:A,:B)");
    ASSERT_EQ(r.recordCount(), 1u);
    EXPECT_EQ(r.fieldByName("R").asInteger(), 42);
    EXPECT_EQ(r.fieldByName("S").asString(), "x!");

    // Two inputs and two outputs: the description lists both directions, so a reader of
    // declaredParams has to look at direction.
    ASSERT_EQ(p.declaredParams().size(), 4u);
    std::set<std::string> inputs, outputs;
    for (const auto& d : p.declaredParams())
        (d.direction == TParamType::ptInput ? inputs : outputs).insert(d.name);
    EXPECT_EQ(inputs, (std::set<std::string>{"A", "B"}));
    EXPECT_EQ(outputs, (std::set<std::string>{"R", "S"}));

    // The values 21 and "x" are still set from the select. The outputs are then read through
    // result(), not from a returned dataset.
    p.executeProc();
    EXPECT_EQ(p.sql(), "execute procedure P(:A,:B)");
    EXPECT_EQ(p.result().fieldByName("R").asInteger(), 42);
}

TEST_F(SimpleManagerTest, ProceduresWithoutInputAndExecutedForTheirEffect) {
    TSimpleProc& none = manager_.getProc("PN");
    none.reset();
    EXPECT_EQ(none.selectFromProc().fieldByName("R").asInteger(), 7);
    // Without input parameters the parentheses are left out altogether.
    EXPECT_EQ(none.sql(), "select * from PN");

    // Firebird stores unquoted names in upper case, so the description is looked up as PX, while
    // the statement keeps the caller's spelling.
    TSimpleProc& px = manager_.getProc("px");  // described by its upper-case name
    px.reset();
    px.paramByName("A").setAsInteger(9);
    px.executeProc();
    EXPECT_EQ(px.sql(), "execute procedure px(:A)");
    TSimpleTable& t = manager_.getTable("PERSONS");
    t.reset();
    // PX returns nothing, so its effect is checked by counting the row it should have inserted.
    t.param("PER_ID").setAsInteger(9);
    EXPECT_EQ(t.count(), 1);
}

TEST_F(SimpleManagerTest, ProcedureNotDescribedUsesTheOwnParameters) {
    TSimpleProc& p = manager_.getProc("P");
    // Set before the first run, so that no declaration is read. The parameters are therefore taken
    // in the procedure's own order, A and then B.
    p.describeFromServer = false;
    p.reset();
    p.paramByName("A").setAsInteger(1);
    p.paramByName("B").setAsString("y");
    EXPECT_EQ(p.selectFromProc().fieldByName("R").asInteger(), 2);
    EXPECT_EQ(p.sql(), "select * from P(:A,:B)");
    EXPECT_TRUE(p.declaredParams().empty());
}

TEST_F(SimpleManagerTest, NextSequenceValue) {
    TSimpleQuery& q = manager_.getQuery("SEQ");
    // The start value depends on how often G was used before, so the test compares with first and
    // not with a fixed number.
    const int64_t first = q.nextSequenceValue("G", 1);
    EXPECT_EQ(q.sql(), "SELECT gen_id(G,1) FROM RDB$DATABASE");
    // gen_id adds the step and returns the new value: if first is 1, a step of 5 gives 6.
    EXPECT_EQ(q.nextSequenceValue("G", 5), first + 5);
    EXPECT_EQ(q.sql(), "SELECT gen_id(G,5) FROM RDB$DATABASE");
}

}  // namespace
