// The connection object against real databases: nested transactions,
// session variables, connecting and the connection factory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "data/ConnectionFactory.h"
#include "data/SimpleQuery.h"
#include "platform/Cp1251.h"
#include "support/ErrorOf.h"
#include "support/PostgresDatabase.h"
#include "support/TestDatabase.h"

using namespace plexa;
using namespace plexa::data;

namespace {

// The IDs are copied into a set, so row order and repeats don't show: two rows with ID 5 give {5}.
// The dataset is reached through q, so it is read to its end before q goes out of scope.
std::set<int> rowsOf(TSimpleDatabase& db) {
    TSimpleQuery q(&db);
    std::set<int> ids;
    TDataSet& r = *q.run("select ID from T", true);
    for (r.first(); !r.eof(); r.next()) ids.insert(r.fieldByName("ID").asInteger());
    return ids;
}

// One database file serves the whole suite, while each test gets its own connection in db_ and
// starts with T empty. Rows that a test commits therefore stay in the file until the next SetUp.
class SimpleDatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        path_ = test::CreateEmptyDatabase("simpledb");
        auto db = test::OpenDatabase(path_);
        test::ExecuteDirect(*db, "create table T (ID integer not null)");
    }
    // The delete is needed because the file outlives the test: a row committed by an earlier test
    // would otherwise turn up in the sets compared here.
    void SetUp() override {
        db_ = test::OpenDatabase(path_);
        test::ExecuteDirect(*db_, "delete from T");
    }

    void insert(int id) {
        TSimpleQuery q(db_.get());
        q.paramByName("ID").setAsInteger(id);
        q.run("insert into T (ID) values (:ID)", false);
    }
    // What another connection sees.
    std::set<int> committedRows() {
        auto other = test::OpenDatabase(path_);
        return rowsOf(*other);
    }

    // ConnectionFactoryTest inherits this member, and its suite runs the inherited SetUpTestSuite
    // again, which assigns the path anew.
    static std::string path_;
    std::unique_ptr<TSimpleDatabase> db_;
};
std::string SimpleDatabaseTest::path_;

// The number goes up with the outermost start alone. The nested pair counts once and the rolled
// back transaction once, which gives before + 2; counting each start would give before + 3. A roll
// back does not take its number back.
TEST_F(SimpleDatabaseTest, TransactionNumbersCountUp) {
    const int before = db_->transactionCounter();
    db_->startTransaction();
    db_->startTransaction();
    db_->commit();
    db_->commit();
    db_->startTransaction();
    db_->rollback();
    EXPECT_EQ(db_->transactionCounter(), before + 2);
}

// A caller need not connect first: a start at depth 0 on a closed connection opens it and then
// counts as the outermost start.
TEST_F(SimpleDatabaseTest, StartOpensAClosedConnection) {
    db_->close();
    db_->startTransaction();
    EXPECT_TRUE(db_->connected());
    EXPECT_EQ(db_->transactionDepth(), 1);
    db_->rollback();
}

TEST_F(SimpleDatabaseTest, SessionVariablesAreSetAgainAfterEveryConnect) {
    // The quote would end a string literal if the value were pasted into SQL text, and the rest
    // would then run as a statement. Reading T at the end of the test shows that the value was
    // handled as data.
    const std::string quoted = "O'Brien'); drop table T; --";
    const std::string cyrillic{"Стойност"_w};
    db_->setSessionVariable("PLEXA_A", "first");
    // Setting a name a second time replaces its value instead of adding an entry, so three calls
    // leave two variables.
    db_->setSessionVariable("PLEXA_A", quoted);
    db_->setSessionVariable("PLEXA_B", cyrillic);
    ASSERT_EQ(db_->sessionVariables().size(), 2u);

    // The value is read back from the server's session context, not from the object's own list, so
    // it shows what was really sent. rdb$database supplies the single row that the select needs.
    auto contextValue = [&](const char* name) {
        TSimpleQuery q(db_.get());
        q.paramByName("N").setAsString(name);
        return q.run("select rdb$get_context('USER_SESSION', :N) as V from rdb$database", true)
            ->fieldByName("V")
            .asString();
    };
    EXPECT_EQ(contextValue("PLEXA_A"), quoted);
    // Closing ends the server session, and its context variables go with it. The values found
    // after connect must therefore come from the list kept in db_, which sets them again.
    db_->close();
    ASSERT_TRUE(db_->connect());
    EXPECT_EQ(contextValue("PLEXA_A"), quoted);
    EXPECT_EQ(contextValue("PLEXA_B"), cyrillic);
    EXPECT_EQ(rowsOf(*db_), std::set<int>{});  // the table is still there
}

TEST_F(SimpleDatabaseTest, SessionVariableOnAClosedConnectionIsRefused) {
    db_->close();
    // Unlike startTransaction, this call does not open the connection by itself. The message has
    // two parts joined by a line break: what failed, then the reason.
    EXPECT_EQ(test::ErrorOf<ESimpleDatabase>([&] { db_->setSessionVariable("PLEXA_A", "1"); }),
              std::string("Грешка при запис на сесина променлива"_w) + "\r\n" +
                  std::string("Няма връзка с базата данни"_w));
}

TEST_F(SimpleDatabaseTest, ConnectTestOnlyAndFieldChangesClose) {
    // With true the connection is just tried: the call reports success, yet leaves the object
    // closed, even though SetUp had it open before.
    EXPECT_TRUE(db_->connect(true));
    EXPECT_FALSE(db_->connected());
    EXPECT_TRUE(db_->connect());
    EXPECT_TRUE(db_->connected());
    // The path is the one already set, so closing does not depend on the value being different.
    // Code that sets a field on an open connection has to connect again.
    db_->setDatabase(path_);
    EXPECT_FALSE(db_->connected());
}

TEST_F(SimpleDatabaseTest, FailedConnectKeepsTheMessageAndASuccessClearsIt) {
    // Setting the path closes the connection that SetUp opened, so connect really has to open the
    // missing file. It reports the failure by returning false, not by throwing, and the same
    // object can be used again afterwards.
    db_->setDatabase(test::TestFolder() + "/missing.fdb");
    EXPECT_FALSE(db_->connect());
    EXPECT_FALSE(db_->connected());
    EXPECT_FALSE(db_->lastError().empty());
    db_->setDatabase(path_);
    EXPECT_TRUE(db_->connect());
    EXPECT_EQ(db_->lastError(), "");
}

class ConnectionFactoryTest : public SimpleDatabaseTest {
protected:
    // The data manager is global and would outlive the test. Clearing it here lets the next test
    // start without one, which the HasDataManager check after a failed open relies on.
    void TearDown() override { SetDataManager(nullptr); }
};

TEST_F(ConnectionFactoryTest, LibraryAndAdditionalConnectionsCommitIndependently) {
    TSimpleManager& manager = OpenLibraryConnection("", 3050, path_, "", "SYSDBA");
    EXPECT_EQ(&DataManager(), &manager);
    EXPECT_TRUE(manager.database().connected());
    EXPECT_FALSE(manager.autoClose());

    // No arguments are passed: the database comes from the library connection opened just before,
    // so that one has to exist first. The caller owns the returned connection.
    auto extra = OpenAdditionalConnection();
    EXPECT_TRUE(extra->connected());
    EXPECT_EQ(extra->database(), path_);

    // The insert runs on extra while the manager's transaction is open. If the two shared one
    // connection, the roll back would undo row 5 and the committed set would be empty.
    manager.database().startTransaction();
    TSimpleQuery q(extra.get());
    q.run("insert into T (ID) values (5)", false);
    manager.database().rollback();
    EXPECT_EQ(committedRows(), std::set<int>{5});
}

TEST_F(ConnectionFactoryTest, FailureRaisesTheDriversMessage) {
    const std::string missing = test::TestFolder() + "/missing.fdb";
    // The probe fails on the same file with the same user, so its lastError supplies the expected
    // driver text and the test need not spell it out.
    TSimpleDatabase probe(dtFirebird);
    probe.setUserName("SYSDBA");
    probe.setDatabase(missing);
    ASSERT_FALSE(probe.connect());
    EXPECT_EQ(test::ErrorOf<Exception>([&] { OpenLibraryConnection("", 3050, missing, "", "SYSDBA"); }),
              "Failed to establish new connection to the db.\r\n" + probe.lastError());
    // A failed open must leave no half-made manager behind for later callers to find.
    EXPECT_FALSE(HasDataManager());
}

// Against a server on loopback, when the test environment provides one.
TEST(ServerConnectionTest, WrongCredentialsKeepTheServersMessage) {
    const char* server = std::getenv("PLEXA_FB_SERVER");
    if (!server || !*server) GTEST_SKIP() << "PLEXA_FB_SERVER is not set";
    // A variable that is set but empty counts as unset, so an empty PLEXA_FB_PORT still gives
    // "3050". The result is a copy, independent of the environment's own storage.
    auto env = [](const char* name, const char* fallback) {
        const char* v = std::getenv(name);
        return std::string(v && *v ? v : fallback);
    };
    const int port = std::atoi(env("PLEXA_FB_PORT", "3050").c_str());
    const std::string user = env("PLEXA_FB_USER", "SYSDBA");
    const std::string password = env("PLEXA_FB_PASSWORD", "");
    const std::string database = env("PLEXA_FB_DATABASE", "");

    // Just the password varies between the connections made here, so a difference in their outcome
    // comes from the password.
    auto makeDb = [&](const std::string& pass) {
        auto db = std::make_unique<TSimpleDatabase>(dtFirebird);
        db->setUserName(user);
        db->setPassword(pass);
        db->setDatabase(database);
        db->setHost(server);
        db->setPort(port);
        return db;
    };
    auto good = makeDb(password);
    // The right login is tried first and must succeed. Without that, a wrong host or database
    // would make the second connection fail too, and the test would prove nothing about the
    // password.
    ASSERT_TRUE(good->connect()) << "the test login must work: " << good->lastError();
    // The first driver parameter is the database string, built as host/port:database. Host "h",
    // port 3050 and database "x" give "h/3050:x".
    EXPECT_EQ(good->driverParams().front().second, std::string(server) + "/" + std::to_string(port) + ":" + database);

    const std::string wrong = password + "-wrong";
    auto bad = makeDb(wrong);
    EXPECT_FALSE(bad->connect());
    EXPECT_FALSE(bad->connected());
    ASSERT_FALSE(bad->lastError().empty());
    EXPECT_NE(bad->lastError().find("password"), std::string::npos) << bad->lastError();

    // The password comes before the user name in this call. Both are strings, so swapping them
    // would still compile.
    EXPECT_EQ(test::ErrorOf<Exception>([&] { OpenLibraryConnection(server, port, database, wrong, user); }),
              "Failed to establish new connection to the db.\r\n" + bad->lastError());
    EXPECT_FALSE(HasDataManager());
}

// What every dialect's driver does alike, run once per dialect: Firebird on
// an embedded file, PostgreSQL on the run's server in a schema of this
// process's own (skipped when no server answers and none is named).
struct TDialectCase {
    TDialect dialect;
    // Also used as the last part of the test's name, so it may hold just letters, digits and
    // underscores and must differ between dialects.
    const char* name;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TDialectCase. Without it a failure would print the bytes of the struct.
void PrintTo(const TDialectCase& c, std::ostream* out) { *out << c.name; }

// Each dialect's database is made by the first SetUp that needs it, not once for the suite,
// because GetParam works only while a test is running. The static strings carry the outcome from
// one test to the next.
class DriverBehaviour : public ::testing::TestWithParam<TDialectCase> {
protected:
    static void TearDownTestSuite() {
        // The name is stored only after the schema was created, so a skipped or failed PostgreSQL
        // run drops nothing.
        if (!postgresSchema_.empty()) test::DropPostgresSchema(postgresSchema_);
    }
    TDialect dialect() const { return GetParam().dialect; }

    void SetUp() override {
        if (dialect() == dtFirebird && firebirdPath_.empty()) {
            firebirdPath_ = test::CreateEmptyDatabase("dialects");
            test::ExecuteDirect(*test::OpenDatabase(firebirdPath_), "create table T (ID integer not null)");
        }
        // Both strings empty means that creation has not been tried. A failure leaves its message
        // in postgresError_, so later tests report it at once instead of trying the server again.
        if (dialect() == dtPostgre && postgresSchema_.empty() && postgresError_.empty()) {
            // The process ID keeps runs that share one server out of each other's schema.
            const std::string schema = "Plexa dialects " + std::to_string(::getpid());
            postgresError_ = test::CreatePostgresSchema(schema);
            if (postgresError_.empty()) {
                // This has to come before open(), which reads postgresSchema_ to choose the schema
                // where T is created.
                postgresSchema_ = schema;
                run(*open(), "create table T (ID integer not null)");
            }
        }
        if (dialect() == dtPostgre && !postgresError_.empty()) {
            // A server that was named but cannot be reached is a failure; with none named the test
            // is skipped. Both macros return from SetUp, so open() is not reached without a
            // server.
            if (test::PostgresServerNamed()) FAIL() << "cannot connect to the PostgreSQL server: " << postgresError_;
            GTEST_SKIP() << "no PostgreSQL server: " << postgresError_;
        }
        db_ = open();
        run(*db_, "delete from T");
    }

    // A new connection to the dialect's test database, which has the table T.
    std::unique_ptr<TSimpleDatabase> open() {
        if (dialect() == dtFirebird) return test::OpenDatabase(firebirdPath_);
        auto db = test::NewPostgresDatabase(postgresSchema_);
        // EXPECT is used because ASSERT returns without a value and would not compile in a
        // function that returns a pointer.
        EXPECT_TRUE(db->connect()) << db->lastError();
        return db;
    }

    static void run(TSimpleDatabase& db, const std::string& sql) {
        TSimpleQuery q(&db);
        q.run(sql, false);
    }
    void insert(int id) {
        TSimpleQuery q(db_.get());
        q.paramByName("ID").setAsInteger(id);
        q.run("insert into T (ID) values (:ID)", false);
    }
    // What another connection sees.
    std::set<int> committedRows() { return rowsOf(*open()); }
    // The text stays the same on each call and the ID is bound, which is what lets the tests below
    // compare prepared statements. The returned dataset is reached through q and must not be used
    // after it.
    TDataSet& selectRow(TSimpleQuery& q, int id) {
        q.reset();
        q.paramByName("ID").setAsInteger(id);
        return *q.run("select * from T where ID = :ID", true);
    }

    static std::string firebirdPath_, postgresSchema_, postgresError_;
    std::unique_ptr<TSimpleDatabase> db_;
};
std::string DriverBehaviour::firebirdPath_, DriverBehaviour::postgresSchema_, DriverBehaviour::postgresError_;

TEST_P(DriverBehaviour, NestedStartsCommitOnceAtTheOutermostCommit) {
    db_->startTransaction();
    db_->startTransaction();
    EXPECT_EQ(db_->transactionDepth(), 2);
    insert(1);
    db_->commit();
    EXPECT_EQ(db_->transactionDepth(), 1);
    EXPECT_TRUE(db_->inTransaction());
    // The inner commit lowers the depth from 2 to 1 and sends nothing to the database, so a second
    // connection still finds T empty.
    EXPECT_TRUE(committedRows().empty());
    db_->commit();
    EXPECT_EQ(db_->transactionDepth(), 0);
    EXPECT_FALSE(db_->inTransaction());
    EXPECT_EQ(committedRows(), (std::set<int>{1}));
}

TEST_P(DriverBehaviour, SequencesOfStartCommitRollback) {
    // S start, C commit, R roll back, a digit inserts that ID.
    const struct {
        // In "SS1RR" the first R lowers the depth from 2 to 1, and the second ends the transaction
        // and undoes row 1. In "CR1CR" the depth stays at 0, so row 1 is committed by its own
        // insert.
        const char* script;
        std::set<int> committed;
    } cases[] = {
        {"SS1R2C", {1, 2}},  // an inner roll back keeps the work for the outer commit
        {"SS1CR", {}},       // the outer roll back undoes the inner commit
        {"S1R", {}},
        {"S1C", {1}},
        {"CR1CR", {1}},      // without a transaction commit and roll back do nothing
        {"SS1RR", {}},
    };
    for (const auto& c : cases) {
        // GoogleTest calls SetUp once per test, so each further script calls it by hand for a new
        // connection and an empty T.
        SetUp();
        for (const char* step = c.script; *step; ++step) {
            switch (*step) {
                case 'S': db_->startTransaction(); break;
                case 'C': db_->commit(); break;
                case 'R': db_->rollback(); break;
                default: insert(*step - '0');
            }
        }
        EXPECT_EQ(db_->transactionDepth(), 0) << c.script;
        // Closing first leaves no open transaction that could still add to the result, so the set
        // holds what the script itself committed.
        db_->close();
        EXPECT_EQ(committedRows(), c.committed) << c.script;
    }
}

TEST_P(DriverBehaviour, CommitAndRollbackDecideWhatOthersSee) {
    insert(1);  // outside a transaction: committed at once
    EXPECT_EQ(committedRows(), std::set<int>({1}));

    db_->startTransaction();
    insert(2);
    EXPECT_EQ(committedRows(), std::set<int>({1}));  // not yet committed
    db_->rollback();
    EXPECT_FALSE(db_->inTransaction());
    EXPECT_EQ(committedRows(), std::set<int>({1}));

    db_->startTransaction();
    insert(3);
    db_->commit();
    EXPECT_EQ(committedRows(), std::set<int>({1, 3}));

    // An inner roll back leaves the work to the outer transaction.
    db_->startTransaction();
    db_->startTransaction();
    insert(4);
    db_->rollback();
    insert(5);
    db_->commit();
    EXPECT_EQ(committedRows(), std::set<int>({1, 3, 4, 5}));

    // Commit and roll back without a transaction do nothing.
    db_->commit();
    db_->rollback();
    EXPECT_EQ(committedRows(), std::set<int>({1, 3, 4, 5}));
}

// Counted only on request; the count is the statement's own, inside and
// outside a transaction.
TEST_P(DriverBehaviour, CountingRunsReturnTheRowsTheyChanged) {
    for (int id : {1, 2, 3, 4}) insert(id);
    TSimpleQuery q(db_.get());
    // The value 2 stays bound for the four statements below, as nothing resets the query between
    // them.
    q.paramByName("ID").setAsInteger(2);
    // Rows 3 and 4 match. Setting ID to itself changes no value, yet both rows count.
    EXPECT_EQ(q.runCountingRows("update T set ID = ID where ID > :ID"), 2u);
    EXPECT_EQ(q.runCountingRows("update T set ID = ID where ID > :ID + 10"), 0u);
    db_->startTransaction();
    // This removes 1 and 2, and the insert after it puts 2 back, which leaves {2, 3, 4}.
    EXPECT_EQ(q.runCountingRows("delete from T where ID <= :ID"), 2u);
    EXPECT_EQ(q.runCountingRows("insert into T (ID) values (:ID)"), 1u);
    db_->commit();
    EXPECT_EQ(committedRows(), std::set<int>({2, 3, 4}));
}

TEST_P(DriverBehaviour, RerunningAStatementDoesNotPrepareAgain) {
    TSimpleQuery q(db_.get());
    selectRow(q, 1);
    // Taken after the first run, which has already prepared the text. The 20 runs that follow
    // change just the bound value, so the count must stand still.
    const std::size_t prepared = db_->connection().preparedCount();
    for (int i = 0; i < 20; ++i) selectRow(q, i);
    EXPECT_EQ(db_->connection().preparedCount(), prepared);
}

// Query objects come and go (the pooled ones live for one use); the parse of
// a text and its prepared statement stay with the connection until it closes.
TEST_P(DriverBehaviour, ATextIsParsedOncePerConnection) {
    // Must equal the text in selectRow character for character, since the lookup goes by the text.
    const std::string text = "select * from T where ID = :ID";
    const TNamedStatement* first = nullptr;
    for (int i = 0; i < 5; ++i) {
        TSimpleQuery q(db_.get());
        selectRow(q, i);
        const TNamedStatement& named = db_->namedStatement(text);
        if (!first) first = &named;
        EXPECT_EQ(&named, first);
        EXPECT_NE(named.prepared, nullptr);
        EXPECT_EQ(named.parsed.names, std::vector<std::string>{"ID"});
    }
    db_->close();
    TSimpleQuery q(db_.get());
    selectRow(q, 1);
    // The query opened the closed connection by itself. The count is 1, so it belongs to the new
    // connection and does not carry on from the old one.
    EXPECT_EQ(db_->connection().preparedCount(), 1u) << "a new connection prepares again";
}

// A build without the PostgreSQL dialect leaves its tests out; its refusal
// to connect is tested with the unavailable dialects.
const TDialectCase kDialects[] = {
    {dtFirebird, "Firebird"},
#ifdef PLEXA_WITH_POSTGRES
    {dtPostgre, "Postgres"},
#endif
};
// The lambda makes test names end in the dialect, such as /Firebird, where the default would be an
// index.
INSTANTIATE_TEST_SUITE_P(Dialect, DriverBehaviour, ::testing::ValuesIn(kDialects),
                         [](const ::testing::TestParamInfo<TDialectCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
