// Values, transactions and session variables through a real PostgreSQL
// server. The server is named by PLEXA_PG_HOST, PLEXA_PG_PORT, PLEXA_PG_USER,
// PLEXA_PG_PASSWORD and PLEXA_PG_DATABASE; without PLEXA_PG_HOST the tests
// are skipped when no server answers on the defaults.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "data/SimpleDatabase.h"
#include "data/SimpleQuery.h"
#include "data/SimpleTable.h"
#include "data/TransactionScope.h"
#include "platform/Cp1251.h"
#include "support/ErrorOf.h"
#include "support/PostgresDatabase.h"

using namespace plexa;
using namespace plexa::data;

namespace {

using test::NewPostgresDatabase;

// For statements without parameters or a result. A statement the server refuses raises
// EDatabaseError, which some tests wait for.
void execute(TSimpleDatabase& db, const std::string& sql) {
    TSimpleQuery q(&db);
    q.run(sql, false);
}

// Every byte Windows-1251 gives a character, from the blank up.
std::string everyWin1251Character() {
    // 0x98 is left out because the code page has no character there. The remaining 223 characters
    // fit the varchar(300) column, while the doubled text of 446 goes only into the unlimited one.
    std::string text;
    for (int b = 0x20; b <= 0xFF; ++b)
        if (b != 0x98) text += static_cast<char>(b);
    return text;
}

// Each test process works in a schema of its own (its name needs quoting),
// so that test processes running side by side do not meet.
class PostgresDriverTest : public ::testing::Test {
protected:
    // Creating the schema reports failure as a text instead of raising it; an empty text means
    // that the schema exists. SetUp and TearDownTestSuite both decide by it.
    static void SetUpTestSuite() {
        // The quotation marks and blanks in the name make every use of the schema depend on
        // correct quoting, and the process id keeps it apart from other processes.
        schema_ = "Plexa \"driver\" " + std::to_string(::getpid());
        connectError_ = test::CreatePostgresSchema(schema_);
    }
    static void TearDownTestSuite() {
        if (connectError_.empty()) test::DropPostgresSchema(schema_);
    }

    // A server that was named but does not answer is a failure; without a name the tests are only
    // skipped, so a machine without PostgreSQL still passes.
    void SetUp() override {
        if (!connectError_.empty()) {
            if (test::PostgresServerNamed()) FAIL() << "cannot connect to the PostgreSQL server: " << connectError_;
            GTEST_SKIP() << "no PostgreSQL server: " << connectError_;
        }
        // The connection is new for each test, but the schema lasts for the whole suite, so tables
        // made by one test are still there for the next.
        db_ = NewPostgresDatabase(schema_);
        ASSERT_TRUE(db_->connect()) << db_->lastError();
    }

    // The table name becomes part of the text and the id is bound. The returned rows belong to q,
    // so they are to be read before q is used again.
    TDataSet& selectRow(TSimpleQuery& q, const std::string& table, int id) {
        q.reset();
        q.paramByName("ID").setAsInteger(id);
        return *q.run("select * from " + table + " where ID = :ID", true);
    }

    static std::string schema_;
    static std::string connectError_;
    std::unique_ptr<TSimpleDatabase> db_;
};
std::string PostgresDriverTest::schema_;
std::string PostgresDriverTest::connectError_;

// Two tests use this table in the same schema, whichever runs first, hence "if not exists". They
// keep apart by writing ids 1 and 2.
const char* const kValuesTable =
    "create table if not exists VALS (ID integer primary key, S smallint, I integer, L bigint, D double precision, "
    "M numeric(18,4), N numeric(9,2), W numeric(18,0), TS timestamp, DT date, V varchar(300), C char(3), "
    "TX text, B bytea, F boolean)";

// Writes each type once through a parameter and reads it back, with values picked near the limits
// of the type or where a conversion would lose something.
TEST_F(PostgresDriverTest, EveryValueTypeRoundTrips) {
    execute(*db_, kValuesTable);
    const std::string text = everyWin1251Character();
    std::string blob(1 << 20, '\0');
    // The factor 7 is odd, so the pattern runs through all 256 byte values before it repeats: it
    // starts 3, 10, 17, and index 219 gives a zero byte. A blob cut at a zero or treated as text
    // would come back different.
    for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>(i * 7 + 3);
    const double when = dates::encodeDateTime({2024, 3, 15, 10, 20, 30, 123});

    TSimpleQuery q(db_.get());
    q.paramByName("ID").setAsInteger(1);
    q.paramByName("S").setAsInteger(-32000);
    q.paramByName("I").setAsInteger(-2000000000);
    // Too large for a double to hold exactly, so a detour through floating point would lose the
    // final 1.
    q.paramByName("L").setAsLargeInt(9000000000000000001LL);
    q.paramByName("D").setAsFloat(1.0 / 3.0);
    // One digit more than numeric(18,4) keeps: the server rounds .34567 to .3457, and 12.345 below
    // becomes 12.35 in the same way.
    q.paramByName("M").setAsCurrency(-123456789012.34567);
    q.paramByName("N").setAsFloat(12.345);
    q.paramByName("W").setAsLargeInt(-999999999999999999LL);
    q.paramByName("TS").setAsDateTime(when);
    // The value still has its time of day; as a date only 15 March 2024 may arrive.
    q.paramByName("DT").setAsDate(when);
    q.paramByName("V").setAsString(text);
    q.paramByName("C").setAsString("AB");
    q.paramByName("TX").setAsString(text + text);
    q.paramByName("B").setAsBlob(blob);
    q.paramByName("F").setAsBoolean(true);
    q.run("insert into VALS (ID, S, I, L, D, M, N, W, TS, DT, V, C, TX, B, F) "
          "values (:ID, :S, :I, :L, :D, :M, :N, :W, :TS, :DT, :V, :C, :TX, :B, :F)", false);

    TDataSet& r = selectRow(q, "VALS", 1);
    ASSERT_EQ(r.recordCount(), 1u);
    EXPECT_EQ(r.fieldByName("S").value(), TVariant(int16_t{-32000}));
    EXPECT_EQ(r.fieldByName("I").value(), TVariant(int32_t{-2000000000}));
    EXPECT_EQ(r.fieldByName("L").value(), TVariant(int64_t{9000000000000000001LL}));
    EXPECT_EQ(r.fieldByName("D").value(), TVariant(1.0 / 3.0));  // every digit kept
    // A numeric with decimals comes back as a double, while W with scale 0 comes back as a 64-bit
    // integer and so keeps all its eighteen digits.
    EXPECT_EQ(r.fieldByName("M").value().type(), TVarType::varDouble);
    EXPECT_EQ(r.fieldByName("M").asFloat(), -123456789012.3457);
    EXPECT_EQ(r.fieldByName("N").asFloat(), 12.35);
    EXPECT_EQ(r.fieldByName("W").value(), TVariant(int64_t{-999999999999999999LL}));
    EXPECT_EQ(r.fieldByName("TS").value().type(), TVarType::varDate);
    // A billionth of a day is under a tenth of a millisecond, so the 123 milliseconds must have
    // survived.
    EXPECT_NEAR(r.fieldByName("TS").asDateTime(), when, 1e-9);
    EXPECT_EQ(r.fieldByName("DT").asDateTime(), dates::encodeDate(2024, 3, 15));
    EXPECT_EQ(r.fieldByName("V").asString(), text);
    // The server fills a char(3) column with blanks, and the driver does not cut them off.
    EXPECT_EQ(r.fieldByName("C").asString(), "AB ");
    EXPECT_EQ(r.fieldByName("TX").asString(), text + text);
    EXPECT_EQ(r.fieldByName("B").asString(), blob);
    EXPECT_EQ(r.fieldByName("F").value(), TVariant(true));

    // The definitions tell more than the values do: M is described as a decimal with its scale of
    // 4 although its value is a double, and V reports its declared length of 300.
    const auto& defs = r.fieldDefs();
    EXPECT_EQ(defs[static_cast<std::size_t>(r.fieldIndex("M"))].type, TFieldType::ftBCD);
    EXPECT_EQ(defs[static_cast<std::size_t>(r.fieldIndex("M"))].scale, 4);
    EXPECT_EQ(defs[static_cast<std::size_t>(r.fieldIndex("V"))].size, 300);
    EXPECT_EQ(defs[static_cast<std::size_t>(r.fieldIndex("B"))].type, TFieldType::ftBlob);
}

TEST_F(PostgresDriverTest, NullOfEveryTypeRoundTrips) {
    execute(*db_, kValuesTable);
    // Every column except ID, which as the primary key cannot be null.
    const char* const columns[] = {"S", "I", "L", "D", "M", "N", "W", "TS", "DT", "V", "C", "TX", "B", "F"};
    TSimpleQuery q(db_.get());
    q.paramByName("ID").setAsInteger(2);
    // Both lists grow in the same loop, so each column stands opposite its own marker: "ID,S,I"
    // goes with ":ID,:S,:I".
    std::string names = "ID", markers = ":ID";
    for (const char* c : columns) {
        q.paramByName(c).setNull();  // no type given: the server's type of the column decides
        names += std::string(",") + c;
        markers += std::string(",:") + c;
    }
    q.run("insert into VALS (" + names + ") values (" + markers + ")", false);

    TDataSet& r = selectRow(q, "VALS", 2);
    ASSERT_EQ(r.recordCount(), 1u);
    for (const char* c : columns) EXPECT_TRUE(r.fieldByName(c).value().isNull()) << c;

    // A null whose type nothing tells still travels.
    q.reset();
    // Here the parameter is not written to a column, so there is no column type the server could
    // take over.
    q.paramByName("X").setNull();
    EXPECT_TRUE(q.run("select :X as X", true)->fieldByName("X").value().isNull());
}

TEST_F(PostgresDriverTest, Win1251TextsAreConvertedByTheServer) {
    const std::string text = everyWin1251Character();
    TSimpleQuery q(db_.get());
    q.paramByName("T").setAsString(text);
    // One bound value serves all three uses of :T, so the text, its length and its bytes describe
    // the same parameter.
    TDataSet& s = *q.run("select :T as T, length(:T) as CHARS, convert_to(:T, 'UTF8') as UTF8", true);
    EXPECT_EQ(s.fieldByName("T").asString(), text);
    // The server stores characters, not bytes: one character per byte sent.
    EXPECT_EQ(s.fieldByName("CHARS").asInteger(), static_cast<int>(text.size()));
    // The text coming back unchanged would not reveal two conversion errors that undo each other.
    // The UTF-8 bytes made by the server are therefore compared with a conversion done on this
    // side.
    EXPECT_EQ(s.fieldByName("UTF8").asString(), cp1251::toUtf8(text));

    // A literal in the statement text is converted the same way.
    EXPECT_EQ(q.run("select 'Грешка' as G"_ws, true)->fieldByName("G").asString(),
              "Грешка"_ws);
}

TEST_F(PostgresDriverTest, ByteWithoutCharacterIsRefused) {
    TSimpleQuery q(db_.get());
    // The escape ends before the z, which is not a hexadecimal digit, so the text has three bytes
    // with the refused one in the middle.
    q.paramByName("T").setAsString("a\x98z");
    EXPECT_THROW(q.run("select :T as T", true), EDatabaseError);
    // The connection stays usable.
    EXPECT_EQ(q.run("select 1 as ONE", true)->fieldByName("ONE").asInteger(), 1);
}

TEST_F(PostgresDriverTest, DateTimesMeanTheSameMomentOnTheServer) {
    execute(*db_, "create table TIMES (ID integer primary key, TS timestamp, DT date, TM time)");
    struct Case {
        dates::DateParts parts;
        const char* serverText;
    };
    // The cases cover milliseconds, day zero of the date values, a date before it, the last moment
    // of a leap day and the first year.
    const Case cases[] = {
        {{2024, 3, 15, 10, 20, 30, 123}, "2024-03-15 10:20:30.123"},
        {{1899, 12, 30, 0, 0, 0, 0}, "1899-12-30 00:00:00.000"},
        {{1850, 6, 1, 18, 0, 0, 0}, "1850-06-01 18:00:00.000"},  // negative day count
        {{2000, 2, 29, 23, 59, 59, 999}, "2000-02-29 23:59:59.999"},
        {{1, 1, 1, 0, 0, 1, 0}, "0001-01-01 00:00:01.000"},
    };
    TSimpleQuery q(db_.get());
    int id = 0;
    for (const Case& c : cases) {
        // The same value is bound for all three columns, and the column type decides what is kept:
        // the whole moment, the day or the time.
        const double when = dates::encodeDateTime(c.parts);
        q.reset();
        q.paramByName("ID").setAsInteger(++id);
        q.paramByName("TS").setAsDateTime(when);
        q.paramByName("DT").setAsDateTime(when);
        q.paramByName("TM").setAsDateTime(when);
        q.run("insert into TIMES values (:ID, :TS, :DT, :TM)", false);

        q.reset();
        q.paramByName("ID").setAsInteger(id);
        TDataSet& r = *q.run("select TS, DT, TM, to_char(TS, 'YYYY-MM-DD HH24:MI:SS.MS') as TEXT "
                             "from TIMES where ID = :ID", true);
        // The server's own text shows what was stored without the driver's reading of it, so an
        // error made both in writing and in reading cannot hide.
        EXPECT_EQ(r.fieldByName("TEXT").asString(), c.serverText);
        const dates::DateParts back = dates::decode(r.fieldByName("TS").asDateTime());
        // Seconds and milliseconds are compared separately, as text and as a number, because the
        // date values themselves may differ in their last digits.
        EXPECT_EQ(dates::formatDateTimeSeconds(r.fieldByName("TS").asDateTime()),
                  dates::formatDateTimeSeconds(when)) << c.serverText;
        EXPECT_EQ(back.millisecond, c.parts.millisecond) << c.serverText;
        EXPECT_EQ(r.fieldByName("DT").asDateTime(), dates::dateOf(when)) << c.serverText;
        // Before day zero the fraction still counts forward in size: 18:00 on 1 June 1850 is
        // -18109.75, and the time is 0.75 of a day, not 0.25.
        const double time = std::fabs(when - std::trunc(when));
        EXPECT_NEAR(r.fieldByName("TM").asDateTime(), time, 1e-9) << c.serverText;
    }
}

TEST_F(PostgresDriverTest, NextSequenceValue) {
    execute(*db_, "create sequence SEQ_T start with 41");
    TSimpleQuery q(db_.get());
    EXPECT_EQ(q.nextSequenceValue("SEQ_T"), 41);
    EXPECT_EQ(q.nextSequenceValue("SEQ_T", 5), 42);  // the step belongs to the sequence
}

TEST_F(PostgresDriverTest, SessionVariablesSurviveReconnect) {
    // The quote, the semicolon and the comment mark would break a statement the value was pasted
    // into, and the Cyrillic letters need converting on the way.
    const std::string value = "O'Brien; drop table x --" + "Иван"_ws;
    db_->setSessionVariable("USER_ID", "17");
    db_->setSessionVariable("USER_NAME", value);
    // Returns a copy of the value, as the query that holds the row ends with the lambda.
    auto read = [](TSimpleDatabase& db, const char* name) {
        TSimpleQuery q(&db);
        q.paramByName("N").setAsString(name);
        return q.run("select sv.get(:N) as V", true)->fieldByName("V").value();
    };
    EXPECT_EQ(read(*db_, "USER_ID").asString(), "17");
    EXPECT_EQ(read(*db_, "USER_NAME").asString(), value);

    // The server forgets its session settings when the session ends, so the values read after
    // connecting again can only have been set anew by the database object.
    db_->close();
    ASSERT_TRUE(db_->connect()) << db_->lastError();
    EXPECT_EQ(read(*db_, "USER_ID").asString(), "17");
    EXPECT_EQ(read(*db_, "USER_NAME").asString(), value);

    // They belong to the session: another connection does not see them.
    auto other = NewPostgresDatabase(schema_);
    ASSERT_TRUE(other->connect()) << other->lastError();
    EXPECT_TRUE(read(*other, "USER_ID").isNull());
}

// Adds a second connection that sees only what the first has committed, which lets the tests tell
// a commit from a rollback.
class PostgresTransactionTest : public PostgresDriverTest {
protected:
    void SetUp() override {
        PostgresDriverTest::SetUp();
        // A skip or a failed assertion only returns from the base SetUp and not from this one;
        // without this line the code below would go on with no usable connection.
        if (IsSkipped() || HasFatalFailure()) return;
        execute(*db_, "create table if not exists TRX (ID integer primary key)");
        // The table outlives each test, and the row counts below expect it to start empty.
        execute(*db_, "delete from TRX");
        observer_ = NewPostgresDatabase(schema_);
        ASSERT_TRUE(observer_->connect()) << observer_->lastError();
    }
    void insert(int id) {
        TSimpleQuery q(db_.get());
        q.paramByName("ID").setAsInteger(id);
        q.run("insert into TRX (ID) values (:ID)", false);
    }
    // The rows as another connection sees them.
    std::vector<int> committedRows() {
        TSimpleQuery q(observer_.get());
        // Sorted, since the callers compare with a vector in ascending order.
        TDataSet& r = *q.run("select ID from TRX order by ID", true);
        std::vector<int> ids;
        for (r.first(); !r.eof(); r.next()) ids.push_back(r.field(0).asInteger());
        return ids;
    }
    std::unique_ptr<TSimpleDatabase> observer_;
};

// PostgreSQL on its own refuses all further statements in a transaction once one has failed. That
// insert(2) and the commit still work shows that the driver confines the failure to the statement.
TEST_F(PostgresTransactionTest, FailingStatementUndoesOnlyItself) {
    db_->startTransaction();
    insert(1);
    EXPECT_THROW(insert(1), EDatabaseError);  // duplicate key
    // This one fails because of its text, the one before it because of its data, so both ways of
    // failing are tried inside the same transaction.
    EXPECT_THROW(execute(*db_, "select no_such_column from TRX"), EDatabaseError);
    insert(2);
    db_->commit();
    EXPECT_EQ(committedRows(), std::vector<int>({1, 2}));
}

TEST_F(PostgresTransactionTest, ServerErrorsCarryTheirSqlStateAndMeaning) {
    // Inserted outside a transaction and so committed at once, which lets the observer find the
    // row and lock it further down.
    insert(1);
    test::ExpectRaised<EDatabaseError>([&] { insert(1); }, [](const EDatabaseError& duplicate) {
        EXPECT_TRUE(duplicate.isUniqueViolation()) << duplicate.message();
        EXPECT_EQ(duplicate.sqlState(), "23505");
    });

    test::ExpectRaised<EDatabaseError>(
        [&] { RunInTransaction(*db_, TTransactionOptions::ReadOnly(), [&] { insert(2); }); },
        [](const EDatabaseError& readOnly) {
            EXPECT_TRUE(readOnly.isReadOnlyRefusal()) << readOnly.message();
            EXPECT_EQ(readOnly.sqlState(), "25006");
        });

    // A row another transaction holds: no wait, or a timeout of a second.
    observer_->startTransaction();
    // The uncommitted update holds the lock on the row until the rollback after the loop, so both
    // turns meet it.
    execute(*observer_, "update TRX set ID = 10 where ID = 1");
    // Both ways of not waiting for long end in the same SQLSTATE, so only the time taken tells
    // them apart.
    for (const TTransactionOptions& options : {TTransactionOptions::NoWait(), TTransactionOptions::LockTimeout(1)}) {
        const auto start = std::chrono::steady_clock::now();
        test::ExpectRaised<EDatabaseError>(
            [&] { RunInTransaction(*db_, options, [&] { execute(*db_, "update TRX set ID = 11 where ID = 1"); }); },
            [](const EDatabaseError& busy) {
                EXPECT_TRUE(busy.isLockConflict()) << busy.message();
                EXPECT_EQ(busy.sqlState(), "55P03");
            });
        const auto waited = std::chrono::steady_clock::now() - start;
        // The lower limit of 950 milliseconds leaves a little room below the full second for
        // differences in timing.
        if (options.lockWait == TLockWait::NoWait) EXPECT_LT(waited, std::chrono::milliseconds(500));
        else EXPECT_GE(waited, std::chrono::milliseconds(950));
        EXPECT_FALSE(db_->inTransaction());
    }
    observer_->rollback();
    // Still 1: neither the observer's 10 nor the 11 of the refused updates was kept.
    EXPECT_EQ(committedRows(), std::vector<int>({1}));
}

TEST_F(PostgresTransactionTest, CloseRollsBackTheOpenTransaction) {
    db_->startTransaction();
    insert(7);
    // Had close() committed the work, the observer would now see row 7.
    db_->close();
    EXPECT_TRUE(committedRows().empty());
}

TEST_F(PostgresDriverTest, StatementTextIsPreparedOncePerConnection) {
    execute(*db_, "create table PREP (ID integer primary key, NAME varchar(20))");
    TSimpleTable t(db_.get(), "PREP");
    IDbConnection& connection = db_->connection();
    for (int id = 1; id <= 3; ++id) {
        t.reset();
        t.param("ID").setAsInteger(id);
        t.param("NAME").setAsString("N" + std::to_string(id));
        t.post();
    }
    // Taken after the inserts, so the difference below belongs to count() alone: two calls with
    // the same text may add just one prepared statement.
    const std::size_t afterInserts = connection.preparedCount();
    t.reset();
    EXPECT_EQ(t.count(), 3);
    EXPECT_EQ(t.count(), 3);
    EXPECT_EQ(connection.preparedCount(), afterInserts + 1);

    IDbStatement& a = connection.prepare("select $1::int + $2::int");
    // Compares addresses: the same text has to give back the very same statement object, not an
    // equal one.
    EXPECT_EQ(&connection.prepare("select $1::int + $2::int"), &a);
    EXPECT_EQ(a.paramCount(), 2u);

    // A text the server refuses is not kept.
    const std::size_t before = connection.preparedCount();
    EXPECT_THROW(connection.prepare("select from where"), EDatabaseError);
    EXPECT_EQ(connection.preparedCount(), before);

    // A kept statement still runs after its table changed its columns.
    t.reset();
    t.param("ID").setAsInteger(2);
    // Runs the select once while the table has two columns, so that there is a kept statement for
    // the change below to outdate.
    EXPECT_EQ(t.select().fieldCount(), 2u);
    // PostgreSQL refuses to run a prepared statement whose result columns have changed, so the
    // select after this can only succeed, with three columns, if that case is handled.
    execute(*db_, "alter table PREP add column EXTRA integer");
    t.reset();
    t.param("ID").setAsInteger(2);
    TDataSet& r = t.select();
    EXPECT_EQ(r.fieldCount(), 3u);
    EXPECT_EQ(r.fieldByName("NAME").asString(), "N2");
}

// connect() reports a refusal by returning false and leaving the server's text in lastError(),
// without raising. The test needs a server that really asks this user for a password.
TEST_F(PostgresDriverTest, WrongPasswordIsTheLastError) {
    auto db = NewPostgresDatabase();
    db->setPassword("not the password");
    EXPECT_FALSE(db->connect());
    EXPECT_NE(db->lastError().find("password authentication failed"), std::string::npos) << db->lastError();
    EXPECT_FALSE(db->connected());
}

}  // namespace
