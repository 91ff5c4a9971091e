// Cancelling payment documents on the sample installation, through the
// export as a host calls it: the cancellation document and its lines, the
// marking of the cancelled one, the refusals, a failure half-way, the
// effect on tax orders and master documents for each pending-payment state,
// the notification afterwards, and the pay date under an operating date.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/ConnectionFactory.h"
#include "payments/InvoiceActions.h"
#include "payments/InvoiceAnnulment.h"
#include "platform/Cp1251.h"
#include "platform/LastError.h"
#include "platform/ModuleState.h"
#include "plexanoui.h"
#include "session/SessionState.h"
#include "support/ErrorOf.h"
#include "support/TestDatabase.h"

namespace {

using namespace plexa;
using payments::InvoiceAnnulment;

// The three ids differ so that a test can tell the columns apart: the cancellation document must
// name operator 3 as its operator and operator 1 as the real one.
constexpr int kPayer = 2;
constexpr int kPayingOperator = 1;
constexpr int kCancellingOperator = 3;
// The copy of a line with this text is refused by a trigger of the test database.
constexpr const char* kRefusedCopyText = "refused copy";

// Makes an owning string of a text view, the form in which _w literals go into the session and are
// compared with what asString() returns.
std::string W(std::string_view text) { return std::string(text); }

// One line of a document. An orderId of 0 stands for a line that pays no tax order, and the total
// is not kept here because Create works it out.
struct TLine {
    int32_t orderId = 0;
    double sum = 0, vat = 0, vatPercent = 0, interest = 0;
    std::string text = "line";
};

// The defaults agree with each other: 100.42 net and 20.08 VAT make 120.50, and the single line
// carries the same amounts. Nothing derives the header from the lines, so a test that replaces the
// lines or sets interest still gets the header amounts as they stand.
struct TDocument {
    double paySum = 120.50, clearSum = 100.42, vat = 20.08, interest = 0, vatSum = 100.42, noVatSum = 0;
    std::string payType = "T";
    int32_t waitPay = 0;
    int32_t master = 0;
    std::vector<TLine> lines = {{0, 100.42, 20.08, 20, 0, "line"}};
};

// A stored row read back through a query of its own, by column name.
struct TRow {
    // Held as a member so that the result stays readable for as long as the TRow lives.
    data::TSimpleQuery query{&data::DataManager().database()};
    // The select must use :ID, the one parameter bound here. It runs at once, so a TRow has to be
    // made after the change it is meant to show.
    TRow(const std::string& select, int32_t id) {
        query.paramByName("ID").setAsInteger(id);
        query.run(select, true);
    }
    bool exists() const { return !query.isEmpty(); }
    data::TField operator[](const char* column) const { return query.fieldByName(column); }
};

// The tests share one database file, but each opens its own connection. Documents of earlier tests
// stay in the tables, so a test finds its rows by the id Create returned, or compares a count
// taken before with one taken after.
class InvoiceAnnulmentTest : public ::testing::Test {
protected:
    // Runs once, before any SetUp, and leaves the path for them. The trigger tests ID_ANUL as well
    // as the text, so Create can store a line with the refused text and only its copy, marked 'C',
    // fails.
    static void SetUpTestSuite() {
        path_ = test::CreateSchemaDatabase("annulment", true);
        auto db = test::OpenDatabase(path_);
        // The order matters: the trigger names the exception, which must exist by then.
        for (const char* sql : {
                 "create exception E_TEST_REFUSED 'refused by the test trigger'",
                 "create trigger INDETAIL_BI_TEST for INDETAIL active before insert position 5 as begin "
                 "if (NEW.ID_ANUL = 'C' and NEW.ID_TEXT = 'refused copy') then exception E_TEST_REFUSED; end",
             })
            test::ExecuteDirect(*db, sql);
    }
    void SetUp() override {
        // Has to come first: exec, Create and TRow all reach the database through the manager this
        // call sets up.
        data::OpenLibraryConnection("", 3050, path_, "", "SYSDBA");
        TSessionState& session = Session();
        session.initialised = true;
        session.userLoggedIn = true;
        session.currentUserId = kCancellingOperator;
        session.operatorName = W("Елена Димитрова"_w);
        // The starting point for every test is the server's own time; a test that wants an
        // operating date switches it on after SetUp.
        session.operatingDateInUse = false;
    }
    // Dropping the manager also removes the PostgreSQL one that the copy statement test puts in
    // place, so the next SetUp starts from its own connection.
    void TearDown() override {
        plexa::ModuleState::Instance().Reset();
        data::SetDataManager(nullptr);
    }

    // Runs on the library's own connection. The text goes to the server as it is, without
    // parameters, so callers build it from fixed words and numbers only.
    static void exec(const std::string& sql) { test::ExecuteDirect(data::DataManager().database(), sql); }

    // A document as posting writes it: the header and line procedures of
    // the schema, then the numbers and the pending-payment state.
    static int32_t Create(const TDocument& doc) {
        data::TSimpleQuery header(&data::DataManager().database());
        header.paramByName("PERID").setAsInteger(kPayer);
        header.paramByName("PAYTYPE").setAsString(doc.payType);
        header.paramByName("PAYSUM").setAsFloat(doc.paySum);
        header.paramByName("CLEARSUM").setAsFloat(doc.clearSum);
        header.paramByName("DDS").setAsFloat(doc.vat);
        header.paramByName("LIHVI").setAsFloat(doc.interest);
        header.paramByName("DDSSUM").setAsFloat(doc.vatSum);
        header.paramByName("NODDSSUM").setAsFloat(doc.noVatSum);
        header.paramByName("OPERATOR").setAsInteger(kPayingOperator);
        // A fixed day in the past, so that a cancellation that copied the pay date instead of
        // taking the current time would be noticed. It is bound once and fills two arguments of
        // the procedure.
        header.paramByName("PAYDATE").setAsDateTime(dates::encodeDateTime({2024, 5, 6, 9, 30, 0, 0}));
        // The procedure is read with a select because it hands back the new document's id, which
        // the lines and the update below need.
        const int32_t id = header
                               .run("select IN_ID from INVOICEADDHEADER(:PERID, 0, :PAYTYPE, :PAYSUM, :CLEARSUM, "
                                    ":DDS, :LIHVI, 'C', 'comment', 'pay text', :OPERATOR, 'mol', 'payer', "
                                    ":NODDSSUM, :DDSSUM, 1, :PAYDATE, :PAYDATE, null, null)",
                                    true)
                               ->field(0)
                               .asInteger();
        // No line number is passed. The lines go in one by one in the order of the vector, and the
        // mirror test expects them numbered from 1 in that order.
        for (const TLine& line : doc.lines) {
            data::TSimpleQuery q(&data::DataManager().database());
            q.paramByName("ID").setAsInteger(id);
            q.paramByName("VID").setAsInteger(line.orderId);
            q.paramByName("SUM").setAsFloat(line.sum);
            q.paramByName("DDS").setAsFloat(line.vat);
            q.paramByName("PERCENT").setAsFloat(line.vatPercent);
            q.paramByName("LIHVI").setAsFloat(line.interest);
            // The line total is put together here: 40 net, 8 VAT and 1.5 interest give 49.5, and
            // the copy of that line must then show -49.5.
            q.paramByName("ALL").setAsFloat(line.sum + line.vat + line.interest);
            q.paramByName("TEXT").setAsString(line.text);
            q.run("execute procedure INDETAILADD(:ID, :VID, :SUM, :DDS, :PERCENT, :LIHVI, :ALL, :TEXT, '7401', "
                  "'11', '445500', null, null, null, null, null, null, null, null, 0, 'T', 'A', 'pcs', 1, 1, 0, "
                  "0, 0, 1, null, null)",
                  false);
        }
        // Every document gets the same numbers 17 and 42, so these cannot tell documents apart;
        // they only show that a cancellation carries the numbers of the document it cancels.
        exec("update INVOICES set IN_INVOICENUM = 17, IN_PKONUM = 42, IN_WAITPAY = " + std::to_string(doc.waitPay) +
             ", IN_MASTERINVOICE = " + std::to_string(doc.master) + " where IN_ID = " + std::to_string(id));
        return id;
    }

    // The id is drawn from the sequence first because the caller needs it for a document line. The
    // order starts as paid with TO_WPID 77, a value other than 0, so that reopening it shows in
    // both columns.
    static int32_t PaidOrder() {
        data::TSimpleQuery q(&data::DataManager().database());
        const int32_t id = static_cast<int32_t>(q.nextSequenceValue("TO_ID_GEN"));
        exec("insert into TAXORDERS (TO_ID, TO_TAXID, TO_PERID, TO_PRICE, TO_PAID, TO_WPID) values (" +
             std::to_string(id) + ", 6, 2, 5, 'T', 77)");
        return id;
    }

    // The select must return a single row whose first column is the count, and must use :ID even
    // where the count spans the whole table.
    static int64_t Count(const std::string& select, int32_t id) {
        TRow row(select, id);
        return row.query.field(0).asLargeInt();
    }
    // The cancellation documents of a document.
    static int64_t Cancellations(int32_t id) {
        return Count("select count(*) from INVOICES where IN_ANULEDID = :ID", id);
    }
    // Follows the link from the cancellation back to its document and gives nullopt when there is
    // none. With several it would return just the first row, which is why the mirror test also
    // checks that Cancellations gives 1.
    static std::optional<int32_t> CancellationOf(int32_t id) {
        TRow row("select IN_ID from INVOICES where IN_ANULEDID = :ID", id);
        if (!row.exists()) return std::nullopt;
        return row["IN_ID"].asInteger();
    }
    // The states these tests meet are 'A' for an active document, 'B' for a cancelled one and 'C'
    // for the cancellation document itself.
    static std::string State(int32_t id) {
        TRow row("select IN_ANUL from INVOICES where IN_ID = :ID", id);
        return row["IN_ANUL"].asString();
    }
    // What the export raises for the document.
    static std::string FailureOf(int32_t id, const char* reason, const char* file = __builtin_FILE(),
                                 int line = __builtin_LINE()) {
        // The default file and line are taken where FailureOf is called, so a failed expectation
        // points to the test and not to this helper.
        return test::ErrorOf<EPlexaNoUIException>([&] { AnulInvoice(id, reason); }, file, line);
    }

    static std::string path_;
};
// Written once by SetUpTestSuite and read by every SetUp.
std::string InvoiceAnnulmentTest::path_;

// The copy is checked in three groups: the amounts that change sign, the columns the cancellation
// sets itself, and all remaining columns, which must equal the original's. The lines are then
// compared pair by pair.
TEST_F(InvoiceAnnulmentTest, TheCancellationMirrorsTheDocumentWithNegatedAmounts) {
    TDocument doc;
    // The same 1.5 stands in the header and on the second line, so the negated interest is seen in
    // both places.
    doc.interest = 1.5;
    doc.lines = {{0, 50, 10, 20, 0, "first"}, {0, 40, 8, 20, 1.5, "second"}, {0, 10.42, 2.08, 20, 0, "third"}};
    const int32_t id = Create(doc);
    AnulInvoice(id, "wrong payer");

    const std::optional<int32_t> copyId = CancellationOf(id);
    // Stops the test here when there is no copy, since *copyId is read below.
    ASSERT_TRUE(copyId);
    EXPECT_EQ(Cancellations(id), 1);
    // Both rows are read with the same select *, which gives them the same column order; the loop
    // over the remaining columns relies on that when it compares by index.
    TRow original("select * from INVOICES where IN_ID = :ID", id);
    TRow copy("select * from INVOICES where IN_ID = :ID", *copyId);

    const std::map<std::string, double> negated = {{"IN_PAYSUM", -120.50},   {"IN_PAYCLEARSUM", -100.42},
                                                   {"IN_PAYDDS", -20.08},    {"IN_PAYLIHVI", -1.5},
                                                   {"IN_PAYDDSSUM", -100.42}, {"IN_PAYNODDSSUM", 0}};
    for (const auto& [column, value] : negated) EXPECT_DOUBLE_EQ(copy[column.c_str()].asFloat(), value) << column;
    // The comparison above takes -0.0 and 0.0 as equal, so the sign of the zero needs a check of
    // its own.
    EXPECT_FALSE(std::signbit(copy["IN_PAYNODDSSUM"].asFloat())) << "a zero amount stays a plain zero";
    EXPECT_EQ(copy["IN_ANUL"].asString(), "C");
    EXPECT_EQ(copy["IN_ANULEDID"].asInteger(), id);
    EXPECT_EQ(copy["IN_PAYTEXT"].asString(), W("Анулирано плащане"_w));
    EXPECT_EQ(copy["IN_COMMENT"].asString(), "wrong payer");
    // The operator who cancels signs the copy, while the one who took the payment moves to
    // IN_REALOPERATORID: 3 here and 1 there.
    EXPECT_EQ(copy["IN_OPERATORID"].asInteger(), kCancellingOperator);
    EXPECT_EQ(copy["IN_OPERATORNAME"].asString(), W("Елена Димитрова"_w));
    EXPECT_EQ(copy["IN_REALOPERATORID"].asInteger(), kPayingOperator);
    EXPECT_EQ(copy["IN_INVOICENUM"].asFloat(), 17);
    EXPECT_EQ(copy["IN_PKONUM"].asFloat(), 42);
    // Without an operating date the server's time of the cancellation.
    EXPECT_NEAR(copy["IN_PAYDATE"].asDateTime(), dates::workstationNow(), 5.0 / 1440);
    EXPECT_EQ(copy["IN_CLEARPAYDATE"].asDateTime(), dates::dateOf(copy["IN_PAYDATE"].asDateTime()));

    // Every other column is the cancelled document's.
    const std::set<std::string> overridden = {"IN_ID",        "IN_PAYSUM",       "IN_PAYCLEARSUM",   "IN_PAYDDS",
                                              "IN_PAYLIHVI",  "IN_PAYDDSSUM",    "IN_PAYNODDSSUM",   "IN_PAYDATE",
                                              "IN_CLEARPAYDATE", "IN_ANULEDID",  "IN_OPERATORID",    "IN_OPERATORNAME",
                                              "IN_REALOPERATORID", "IN_ANUL",    "IN_PAYTEXT",       "IN_COMMENT"};
    // Going through the column definitions means that a column added to the schema is compared
    // without a change here. One that a cancellation sets itself has to be added to the set above,
    // or this loop fails.
    const data::TDataSet& columns = original.query.result();
    for (std::size_t i = 0; i < columns.fieldCount(); ++i) {
        const std::string& name = columns.fieldDefs()[i].name;
        if (overridden.count(name)) continue;
        EXPECT_EQ(copy.query.field(i).value(), original.query.field(i).value()) << name;
    }

    // The cancelled document keeps its amounts. Only its state changes, and its comment is
    // replaced by the fixed prefix with the reason after it.
    EXPECT_EQ(original["IN_ANUL"].asString(), "B");
    EXPECT_EQ(original["IN_COMMENT"].asString(), W("Анулиран документ - wrong payer"_w));
    EXPECT_DOUBLE_EQ(original["IN_PAYSUM"].asFloat(), 120.50);

    data::TSimpleQuery lines(&data::DataManager().database());
    lines.paramByName("ORIGINAL").setAsInteger(id);
    lines.paramByName("COPY").setAsInteger(*copyId);
    // Each copied line is joined to the original with the same number, whose columns come back
    // under O_ names. A copy without a partner would drop out of the join, so the row count is
    // checked before the values.
    data::TDataSet& rows = *lines.run(
        "select c.ID_NO, c.ID_SUM, c.ID_DDS, c.ID_LIHVI, c.ID_ALL, c.ID_DDSPERCENT, c.ID_TEXT, c.ID_REAL, c.ID_ANUL, "
        "c.ID_ACCNO, o.ID_SUM as O_SUM, o.ID_DDS as O_DDS, o.ID_LIHVI as O_LIHVI, o.ID_ALL as O_ALL, "
        "o.ID_ANUL as O_ANUL from INDETAIL c join INDETAIL o on (o.ID_ID = :ORIGINAL and o.ID_NO = c.ID_NO) "
        "where c.ID_ID = :COPY order by c.ID_NO",
        true);
    ASSERT_EQ(rows.recordCount(), 3u);
    // The counter runs along with the rows, giving both the expected line number and, less one,
    // the index into doc.lines.
    for (int no = 1; !rows.eof(); rows.next(), ++no) {
        SCOPED_TRACE(no);
        EXPECT_EQ(rows.fieldByName("ID_NO").asInteger(), no);
        // Each name is used twice, as ID_SUM of the copy and O_SUM of the original. A zero passes
        // with either sign here.
        for (const char* column : {"SUM", "DDS", "LIHVI", "ALL"})
            EXPECT_EQ(rows.fieldByName((std::string("ID_") + column).c_str()).asFloat(),
                      -rows.fieldByName((std::string("O_") + column).c_str()).asFloat())
                << column;
        // The VAT percentage is a rate, not an amount, and keeps its sign.
        EXPECT_EQ(rows.fieldByName("ID_DDSPERCENT").asFloat(), 20);
        EXPECT_EQ(rows.fieldByName("ID_TEXT").asString(), doc.lines[static_cast<std::size_t>(no - 1)].text);
        EXPECT_EQ(rows.fieldByName("ID_ACCNO").asString(), "7401");
        EXPECT_EQ(rows.fieldByName("ID_REAL").asString(), "T");
        EXPECT_EQ(rows.fieldByName("ID_ANUL").asString(), "C");
        EXPECT_EQ(rows.fieldByName("O_ANUL").asString(), "B");
    }
    EXPECT_EQ(LastErrorText(), "");
}

// The three cases share one message, so the caller cannot tell a cancelled document from one that
// does not exist.
TEST_F(InvoiceAnnulmentTest, OnlyAnActiveDocumentIsCancelled) {
    const int32_t id = Create({});
    AnulInvoice(id, "first");
    const int32_t copyId = *CancellationOf(id);
    const struct {
        const char* name;
        int32_t id;
    } cases[] = {{"the document again", id}, {"its cancellation document", copyId}, {"no such document", 987654}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected =
            "Invoice with id " + std::to_string(c.id) + " does not exist or is already annuled!";
        // The text is checked twice because a host can get it from the exception or ask for the
        // last error afterwards.
        EXPECT_EQ(FailureOf(c.id, "again"), expected);
        EXPECT_EQ(LastErrorText(), expected);
    }
    // The refused calls leave no trace: there is still one cancellation, it has none of its own,
    // and the comment holds the first reason.
    EXPECT_EQ(Cancellations(id), 1);
    EXPECT_EQ(Cancellations(copyId), 0);
    EXPECT_EQ(State(copyId), "C");
    TRow original("select IN_COMMENT from INVOICES where IN_ID = :ID", id);
    EXPECT_EQ(original["IN_COMMENT"].asString(), W("Анулиран документ - first"_w));
}

// A null reason is refused with a message of its own and changes nothing. An empty one goes
// through.
TEST_F(InvoiceAnnulmentTest, AnEmptyReasonIsAReasonANullOneIsNot) {
    const int32_t refused = Create({});
    EXPECT_EQ(FailureOf(refused, nullptr), "Please define reason for annuling choosen invoice.");
    EXPECT_EQ(State(refused), "A");
    EXPECT_EQ(Cancellations(refused), 0);

    const int32_t id = Create({});
    AnulInvoice(id, "");
    TRow original("select IN_COMMENT from INVOICES where IN_ID = :ID", id);
    // The prefix keeps its closing blank with nothing after it, while the copy's comment is the
    // bare, empty reason.
    EXPECT_EQ(original["IN_COMMENT"].asString(), W("Анулиран документ - "_w));
    TRow copy("select IN_COMMENT from INVOICES where IN_ANULEDID = :ID", id);
    ASSERT_TRUE(copy.exists());
    EXPECT_EQ(copy["IN_COMMENT"].asString(), "");
}

TEST_F(InvoiceAnnulmentTest, AFailingLineCopyLeavesTheDocumentActiveAndNoCancellation) {
    TDocument doc;
    // Type "T" with state 1 is the combination that reopens the orders, so an order still paid at
    // the end shows that this effect did not survive the failure either.
    doc.waitPay = 1;
    const int32_t order = PaidOrder();
    // The refused line stands between two good ones, so that a failure on it does not depend on
    // its being the first or the last to be copied.
    doc.lines = {{order, 50, 10, 20, 0, "first"}, {0, 40, 8, 20, 0, kRefusedCopyText}, {0, 10.42, 2.08, 20, 0, "x"}};
    const int32_t id = Create(doc);
    int told = 0;
    InvoiceAnnulment::SetPostedHandler([&](int32_t) { ++told; });
    // Counts the lines of all documents, since copied lines left without their header could not be
    // found through Cancellations. The earlier tests' lines are in both counts and cancel out.
    const int64_t linesBefore = Count("select count(*) from INDETAIL where ID_ID >= :ID", 0);

    const std::string failure = FailureOf(id, "reason");
    // A search that may match only at position 0 tests the beginning: the export puts the class
    // name of the database error before its text.
    EXPECT_EQ(failure.rfind("EDatabaseError: ", 0), 0u) << failure;
    EXPECT_NE(failure.find("E_TEST_REFUSED"), std::string::npos) << failure;
    EXPECT_EQ(LastErrorText(), failure);

    EXPECT_EQ(State(id), "A");
    EXPECT_EQ(Count("select count(*) from INDETAIL where ID_ID = :ID and ID_ANUL <> 'A'", id), 0);
    EXPECT_EQ(Cancellations(id), 0);
    EXPECT_EQ(Count("select count(*) from INDETAIL where ID_ID >= :ID", 0), linesBefore);
    TRow paid("select TO_PAID from TAXORDERS where TO_ID = :ID", order);
    EXPECT_EQ(paid["TO_PAID"].asString(), "T");
    EXPECT_EQ(told, 0);
    // The failure must not leave a transaction open, or the next call on this connection would run
    // inside it.
    EXPECT_FALSE(data::DataManager().database().inTransaction());
}

// What a cancellation does to the orders it paid, to its master document
// and to whom it tells, by the pending-payment state.
TEST_F(InvoiceAnnulmentTest, EachPendingPaymentStateHasItsEffect) {
    // Read by effect: orders reopen only for type "T" in state 1, the master waits again only for
    // "T" in state 4, and the handler is told for "T" in states 0 and 4 and for "R" in state 4.
    // The other rows expect no effect.
    const struct {
        const char* payType;
        int32_t waitPay;
        bool ordersReopened, masterWaitsAgain, told;
    } cases[] = {
        {"T", 0, false, false, true},  {"T", 1, true, false, false}, {"T", 4, false, true, true},
        {"T", 2, false, false, false}, {"T", 3, false, false, false}, {"R", 1, false, false, false},
        {"R", 4, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("IN_PAYTYPE ") + c.payType + ", IN_WAITPAY " + std::to_string(c.waitPay));
        TDocument masterDoc;
        // The master starts in state 2, so both outcomes can be told apart: 1 when it waits again,
        // 2 when it is left alone.
        masterDoc.waitPay = 2;
        const int32_t master = Create(masterDoc);
        const int32_t first = PaidOrder(), second = PaidOrder();
        TDocument doc;
        doc.payType = c.payType;
        doc.waitPay = c.waitPay;
        doc.master = master;
        // The line without an order stands between the two that pay one, so the second order is
        // reached only if the work goes on past it.
        doc.lines = {{first, 50, 10, 20, 0, "first"}, {0, 0, 0, 0, 1.2, "interest"}, {second, 40, 8, 20, 0, "x"}};
        const int32_t id = Create(doc);
        std::vector<int32_t> told;
        // Each turn sets a handler bound to its own vector. Comparing the whole vector afterwards
        // checks the number of calls too, and that the id is the cancelled document's and not the
        // copy's.
        InvoiceAnnulment::SetPostedHandler([&](int32_t invoiceId) { told.push_back(invoiceId); });

        AnulInvoice(id, "reason");

        for (int32_t order : {first, second}) {
            TRow row("select TO_PAID, TO_WPID from TAXORDERS where TO_ID = :ID", order);
            EXPECT_EQ(row["TO_PAID"].asString(), c.ordersReopened ? "F" : "T");
            // Reopening an order also takes away its TO_WPID, so 77 becomes 0.
            EXPECT_EQ(row["TO_WPID"].asInteger(), c.ordersReopened ? 0 : 77);
        }
        TRow masterRow("select IN_WAITPAY, IN_ANUL from INVOICES where IN_ID = :ID", master);
        EXPECT_EQ(masterRow["IN_WAITPAY"].asInteger(), c.masterWaitsAgain ? 1 : 2);
        EXPECT_EQ(masterRow["IN_ANUL"].asString(), "A");
        EXPECT_EQ(told, c.told ? std::vector<int32_t>{id} : std::vector<int32_t>{});
        EXPECT_EQ(State(id), "B");
    }
}

TEST_F(InvoiceAnnulmentTest, AFailingNotificationLeavesTheCancellationStanding) {
    const int32_t id = Create({});
    // The handler runs after the cancellation is complete, so its failure neither reaches the
    // caller nor stays behind as the last error.
    InvoiceAnnulment::SetPostedHandler([](int32_t) { throw Exception("takings are down"); });
    AnulInvoice(id, "reason");
    EXPECT_EQ(State(id), "B");
    EXPECT_EQ(Cancellations(id), 1);
    EXPECT_EQ(LastErrorText(), "");

    const int32_t other = Create({});
    // An int is not derived from any exception class, so only a handler that catches everything
    // keeps it from reaching the caller.
    InvoiceAnnulment::SetPostedHandler([](int32_t) { throw 42; });
    AnulInvoice(other, "reason");
    EXPECT_EQ(State(other), "B");
}

TEST_F(InvoiceAnnulmentTest, UnderAnOperatingDateTheCancellationCarriesItAsABoundValue) {
    Session().operatingDateInUse = true;
    // The 37 seconds and 250 milliseconds are there to be lost: the document is expected to carry
    // 10:00:00, the date and time down to the minute.
    Session().operatingDate = dates::encodeDateTime({2021, 3, 15, 10, 0, 37, 250});
    const int32_t id = Create({});
    AnulInvoice(id, "reason");
    TRow copy("select IN_PAYDATE, IN_CLEARPAYDATE from INVOICES where IN_ANULEDID = :ID", id);
    ASSERT_TRUE(copy.exists());
    EXPECT_EQ(dates::formatDateTimeSeconds(copy["IN_PAYDATE"].asDateTime()), "15.03.2021 10:00:00");
    EXPECT_EQ(copy["IN_CLEARPAYDATE"].asDateTime(), dates::encodeDate(2021, 3, 15));
}

TEST_F(InvoiceAnnulmentTest, TheCopyStatementNamesEveryColumnButTheWorkedOutOnes) {
    // Only the column definitions matter to the statement builder, so the data set has no rows.
    // IN_CLEARPAYDATE and RecId are the two names that must not appear in the statement.
    data::TDataSet row;
    row.setFieldDefs({{"IN_ID", data::TFieldType::ftInteger},
                      {"IN_PAYDATE", data::TFieldType::ftTimeStamp},
                      {"IN_CLEARPAYDATE", data::TFieldType::ftTimeStamp},
                      {"RecId", data::TFieldType::ftInteger},
                      {"IN_COMMENT", data::TFieldType::ftString}});
    EXPECT_EQ(payments::InvoiceActions::BuildCopyInsert("Invoices", row),
              "insert into Invoices (IN_ID, IN_PAYDATE, IN_COMMENT) values (:IN_ID, CURRENT_TIMESTAMP, :IN_COMMENT)");
    // With an operating date the pay date becomes a parameter like the others; without one it is
    // the server's time, written in the words of the connected database.
    Session().operatingDateInUse = true;
    EXPECT_EQ(payments::InvoiceActions::BuildCopyInsert("Invoices", row),
              "insert into Invoices (IN_ID, IN_PAYDATE, IN_COMMENT) values (:IN_ID, :IN_PAYDATE, :IN_COMMENT)");

    // PostgreSQL's current time without a time zone.
    data::SetDataManager(std::make_unique<data::TSimpleManager>(data::dtPostgre));
    Session().operatingDateInUse = false;
    EXPECT_EQ(payments::InvoiceActions::BuildCopyInsert("Invoices", row),
              "insert into Invoices (IN_ID, IN_PAYDATE, IN_COMMENT) values (:IN_ID, LOCALTIMESTAMP, :IN_COMMENT)");
}

// Calls the step beneath the export directly. It raises its own exception type with its own text,
// and it must refuse before it calls back, since the callback is where a caller adds its work to
// the cancellation.
TEST_F(InvoiceAnnulmentTest, CancelDocumentRefusesADocumentThatIsNotActive) {
    const int32_t id = Create({});
    AnulInvoice(id, "reason");
    bool called = false;
    EXPECT_EQ(test::ErrorOf<payments::EInvoiceException>([&] {
                  payments::InvoiceActions::CancelDocument(id, "again", [&](auto&, auto&, int32_t) { called = true; });
              }),
              W("Посоченото плащане е анулирано или не съществува."_w));
    EXPECT_FALSE(called);
    EXPECT_EQ(Cancellations(id), 1);
}

}  // namespace
