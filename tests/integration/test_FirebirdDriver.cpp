// Values through a real embedded Firebird database and back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>

#include "data/SimpleQuery.h"
#include "platform/Cp1251.h"
#include "support/ErrorOf.h"
#include "support/TestDatabase.h"

using namespace plexa;
using namespace plexa::data;

namespace {

// Sends values, statements and failures through the driver to an embedded database and checks what
// comes back and what stays behind. Table T has a column for each value type under test and is
// created once for the suite, while every test opens a connection of its own. Rows outlive the
// test that wrote them, so the tests use separate keys: 1 to 3 for single rows, 900 and above for
// the leak check.
class FirebirdDriverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        path_ = test::CreateEmptyDatabase("driver");
        auto db = test::OpenDatabase(path_);
        test::ExecuteDirect(*db,
                            "create table T (ID integer not null primary key, S smallint, I integer, "
                            "L numeric(18,0), D double precision, M numeric(18,4), N numeric(9,2), "
                            "TS timestamp, V varchar(300), C char(3), B blob sub_type 0, "
                            "TX blob sub_type 1)");
    }
    void SetUp() override { db_ = test::OpenDatabase(path_); }

    // The reset comes first because callers pass the query that has just run their insert. They
    // keep q alive for as long as they read from the returned data set.
    TDataSet& selectRow(TSimpleQuery& q, int id) {
        q.reset();
        q.paramByName("ID").setAsInteger(id);
        return *q.run("select * from T where ID = :ID", true);
    }

    static std::string path_;
    std::unique_ptr<TSimpleDatabase> db_;
};
std::string FirebirdDriverTest::path_;

TEST_F(FirebirdDriverTest, EveryValueTypeRoundTrips) {
    std::string allBytes;
    // 0x20 to 0xFF makes 224 bytes, which fits V's 300 characters and includes the quote and the
    // whole upper half of the code page.
    for (int b = 0x20; b <= 0xFF; ++b) allBytes += static_cast<char>(b);
    std::string blob(1 << 20, '\0');
    // As 7 is odd, the pattern runs through all 256 byte values, zero included, in every 256
    // bytes: 3, 10, 17 and so on. A megabyte is also more than one blob segment can hold, so the
    // driver has to write and read it in pieces.
    for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>(i * 7 + 3);
    const double when = dates::encodeDateTime({2024, 3, 15, 10, 20, 30, 0});

    TSimpleQuery q(db_.get());
    q.paramByName("ID").setAsInteger(1);
    q.paramByName("S").setAsInteger(-32000);
    q.paramByName("I").setAsInteger(2000000000);
    q.paramByName("L").setAsLargeInt(9000000000000000000LL);
    q.paramByName("D").setAsFloat(0.1);
    q.paramByName("M").setAsCurrency(1.23456789);
    q.paramByName("N").setAsFloat(12.345);
    q.paramByName("TS").setAsDateTime(when);
    q.paramByName("V").setAsString(allBytes);
    q.paramByName("C").setAsString("AB");
    q.paramByName("B").setAsBlob(blob);
    q.paramByName("TX").setAsBlob(std::string("Текст"_w));
    q.run("insert into T (ID, S, I, L, D, M, N, TS, V, C, B, TX) "
          "values (:ID, :S, :I, :L, :D, :M, :N, :TS, :V, :C, :B, :TX)", false);

    TDataSet& r = selectRow(q, 1);
    ASSERT_EQ(r.recordCount(), 1u);
    EXPECT_EQ(r.fieldByName("S").asInteger(), -32000);
    EXPECT_EQ(r.fieldByName("I").asInteger(), 2000000000);
    EXPECT_EQ(r.fieldByName("L").asLargeInt(), 9000000000000000000LL);
    EXPECT_DOUBLE_EQ(r.fieldByName("D").asFloat(), 0.1);
    // Dialect 1 keeps NUMERIC(18,4) as a double: the value went in rounded to four decimals.
    EXPECT_DOUBLE_EQ(r.fieldByName("M").asFloat(), 1.2346);
    // NUMERIC(9,2) keeps two decimals, so 12.345 comes back as 12.35.
    EXPECT_DOUBLE_EQ(r.fieldByName("N").asFloat(), 12.35);
    // A billionth of a day is about 0.09 ms, just under the 0.1 ms step of a Firebird timestamp.
    EXPECT_NEAR(r.fieldByName("TS").asDateTime(), when, 1e-9);
    EXPECT_EQ(r.fieldByName("V").asString(), allBytes);
    // CHAR(3) is padded by the server, and the driver hands the trailing blank on untrimmed.
    EXPECT_EQ(r.fieldByName("C").asString(), "AB ");
    EXPECT_EQ(r.fieldByName("B").asString(), blob);
    EXPECT_EQ(r.fieldByName("TX").asString(), std::string("Текст"_w));
}

TEST_F(FirebirdDriverTest, NullOfEveryTypeRoundTrips) {
    TSimpleQuery q(db_.get());
    // The key is the one column that cannot be null.
    q.paramByName("ID").setAsInteger(2);
    for (const char* name : {"S", "I", "L", "D", "M", "N", "TS", "V", "C", "B", "TX"}) q.paramByName(name).setNull();
    q.run("insert into T (ID, S, I, L, D, M, N, TS, V, C, B, TX) "
          "values (:ID, :S, :I, :L, :D, :M, :N, :TS, :V, :C, :B, :TX)", false);
    TDataSet& r = selectRow(q, 2);
    ASSERT_EQ(r.recordCount(), 1u);
    for (const char* name : {"S", "I", "L", "D", "M", "N", "TS", "V", "C", "B", "TX"})
        EXPECT_TRUE(r.fieldByName(name).isNull()) << name;
}

TEST_F(FirebirdDriverTest, LiteralsThatLookLikeParametersAreNotBound) {
    TSimpleQuery q(db_.get());
    q.paramByName("ID").setAsInteger(3);
    // The colon names stand in a literal, a block comment and a line comment. The doubled quote
    // must not end the literal, or :NOTAPARAM would look like a parameter. A name taken for one by
    // mistake has no value and would make the run fail.
    q.run("insert into T (ID, V, C) values (:ID, 'it''s :NOTAPARAM', /* :NOR */ 'x') -- :NOTEITHER", false);
    TDataSet& r = selectRow(q, 3);
    EXPECT_EQ(r.fieldByName("V").asString(), "it's :NOTAPARAM");
}

TEST_F(FirebirdDriverTest, AParameterWithoutValueIsNamed) {
    TSimpleQuery q(db_.get());
    // ID is given a value, so the message can only be about the missing V_NEW.
    q.paramByName("ID").setAsInteger(1);
    EXPECT_EQ(test::ErrorOf<EDatabaseError>([&] { q.run("update T set V = :V_NEW where ID = :ID", false); }),
              "No value for parameter V_NEW.");
}

// Selects outside a transaction read in a read-only one; a selectable
// procedure that writes is found out on its first call and its write still
// lands, exactly once.
TEST_F(FirebirdDriverTest, SelectsFromWritingProceduresWriteOnce) {
    test::ExecuteDirect(*db_, "create table W (ID integer)");
    test::ExecuteDirect(*db_,
                        "create procedure ADDW (X integer) returns (N integer) as begin "
                        "insert into W (ID) values (:X); select count(*) from W into :N; suspend; end");
    TSimpleQuery q(db_.get());
    for (int x : {1, 2}) {
        q.reset();
        q.paramByName("X").setAsInteger(x);
        // The procedure returns the row count after its own insert, so the first call gives 1 and
        // the second 2. A write that landed twice would show as a higher number.
        EXPECT_EQ(q.run("select N from ADDW(:X)", true)->fieldByName("N").asInteger(), x);
    }
    // A second connection sees committed rows only, which proves that the writes were not left
    // pending on db_.
    auto other = test::OpenDatabase(path_);
    TSimpleQuery count(other.get());
    EXPECT_EQ(count.run("select count(*) as C from W", true)->fieldByName("C").asInteger(), 2);
    q.reset();
    EXPECT_EQ(q.run("select count(*) as C from W", true)->fieldByName("C").asInteger(), 2);
}

// However a statement ends (rows read, rows written, a blob either way, a
// value that does not fit, a refusal of the server outside or inside a
// transaction, a text that does not prepare, a connection closed with its
// transaction open), the server keeps no transaction of the connection and
// no statement beyond those its cache holds, and a closed connection leaves
// no attachment: every object of the client library was ended or released.
TEST_F(FirebirdDriverTest, NoPathLeavesATransactionStatementOrAttachmentBehind) {
    // The monitoring queries run on their own connection, so their transactions and statements are
    // not counted against db_.
    auto observer = test::OpenDatabase(path_);
    // The clause passed in must use :ID, the only parameter that gets a value.
    auto countOf = [&](const std::string& from, int64_t attachment) {
        TSimpleQuery q(observer.get());
        q.paramByName("ID").setAsLargeInt(attachment);
        return q.run("select count(*) as C " + from, true)->fieldByName("C").asLargeInt();
    };
    auto attachmentOf = [](TSimpleDatabase& db) {
        TSimpleQuery q(&db);
        return q.run("select current_connection as ID from rdb$database", true)->fieldByName("ID").asLargeInt();
    };
    auto insert = [&](int id, const std::string& text) {
        TSimpleQuery q(db_.get());
        q.paramByName("ID").setAsInteger(id);
        q.paramByName("V").setAsString(text);
        q.paramByName("B").setAsBlob(std::string(100000, 'b'));
        q.run("insert into T (ID, V, B) values (:ID, :V, :B)", false);
    };
    int kept = 0;  // the key of the row each round keeps
    // The order matters: the first path writes the row that the second reads and that the third
    // and fifth collide with. The fourth fails because 301 characters do not fit V. The last
    // closes the connection with an insert pending and connects again for the next round.
    const std::function<void()> paths[] = {
        [&] { insert(kept, "kept"); },
        [&] {
            TSimpleQuery q(db_.get());
            EXPECT_EQ(selectRow(q, kept).fieldByName("B").asString().size(), 100000u);
        },
        [&] { EXPECT_THROW(insert(kept, "a second row of the same key"), EDatabaseError); },
        [&] { EXPECT_THROW(insert(kept + 1, std::string(301, 'v')), EDatabaseError); },
        [&] {
            db_->startTransaction();
            EXPECT_THROW(insert(kept, "inside a transaction"), EDatabaseError);
            db_->rollback();
        },
        [&] {
            TSimpleQuery q(db_.get());
            EXPECT_THROW(q.run("select NO_SUCH_COLUMN from T", true), EDatabaseError);
        },
        [&] {
            db_->startTransaction();
            insert(kept + 2, "never committed");
            db_->close();
            ASSERT_TRUE(db_->connect());
        },
    };
    for (int round = 0; round < 2; ++round) {
        // The rounds keep rows 900 and 910; the other keys they try, up to two higher, do not
        // overlap.
        kept = 900 + 10 * round;
        for (std::size_t i = 0; i < std::size(paths); ++i) {
            SCOPED_TRACE("round " + std::to_string(round) + ", path " + std::to_string(i));
            paths[i]();
            // Asked again after every path, since the last one reconnects and so gets a new
            // attachment number.
            const int64_t id = attachmentOf(*db_);
            EXPECT_EQ(countOf("from mon$transactions where mon$attachment_id = :ID", id), 0)
                << "the short transaction of the id query itself has ended";
            // Cached statements stay prepared on purpose, so the server's count is compared with
            // the cache's own and not with zero.
            EXPECT_EQ(countOf("from mon$statements where mon$attachment_id = :ID", id),
                      static_cast<int64_t>(db_->connection().preparedCount()));
        }
    }
    // The connection has to be gone before attachments are counted. The query leaves out the
    // observer itself and the server's system attachments, so anything still counted is a
    // connection that was not released.
    db_.reset();
    const char* others = "from mon$attachments where mon$attachment_id <> :ID and mon$system_flag = 0";
    EXPECT_EQ(countOf(others, attachmentOf(*observer)), 0);
    TSimpleQuery rows(observer.get());
    // Only the kept rows 900 and 910 remain: the other inserts were refused or lost with their
    // uncommitted transaction.
    EXPECT_EQ(rows.run("select count(*) as C from T where ID >= 900", true)->fieldByName("C").asInteger(), 2);
}

}  // namespace
