// Numbering payment documents on one desk (an embedded database): the
// number columns and invoice type of each kind, consecutive numbers, the
// missing counter, the work-mode check, the VAT test, the lock that a
// rolled-back payment releases, and the question about a counter that
// stays locked.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "data/ConnectionFactory.h"
#include "data/DbEventWaiter.h"
#include "data/SimpleQuery.h"
#include "payments/uDocCountLocker.h"
#include "payments/uInvoiceGenerator.h"
#include "platform/Confirmation.h"
#include "platform/Cp1251.h"
#include "platform/ModuleState.h"
#include "session/SessionState.h"
#include "support/ErrorOf.h"
#include "support/TestDatabase.h"

namespace {

using namespace plexa;
using namespace plexa::payments;
using namespace std::chrono_literals;

// The SQL texts in this file spell the set as the literal DC_ID = 1, so changing this value alone
// would separate the calls under test from the rows that the helpers reset and read.
constexpr int kCounterSet = 1;
constexpr int kDocument = 500;

// One database serves the whole suite, while the connection, the counters and the documents are
// renewed for each test. A test may therefore leave a counter locked or a document behind without
// disturbing the next one.
class InvoiceNumbererTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { path_ = test::CreateSchemaDatabase("numbering", true); }
    void SetUp() override {
        // The connection has to be open before the first exec, which reaches the database through
        // DataManager().
        data::OpenLibraryConnection("", 3050, path_, "", "SYSDBA");
        exec("update DocCounts set DC_COUNT = 0, DC_LOCKED = 0 where DC_ID = 1");
        exec("delete from InDetail");
        exec("delete from Invoices");
        // SetInvoiceNumber gets no counter set as an argument; the set comes from the session,
        // which is how the missing-counter test can point it elsewhere.
        Session().userDocCounter = kCounterSet;
        InstallationSettings().workMode = 1;
        // This is a reference to the shared settings, so what a test changes stays changed until
        // it is written again here. With these values a question is due after 5 waits of 20 ms,
        // 100 ms in all, and again 3 waits, or 60 ms, after a No.
        TCounterWaitTiming& timing = CounterWaitTiming();
        timing.AttemptWait = 20ms;
        timing.WaitsBeforeQuestion = 5;
        timing.WaitsAfterNo = 3;
        askNever();
    }
    // The path in path_ stays valid for the suite; the data manager is given up here and the next
    // SetUp connects to the same database again.
    void TearDown() override {
        ModuleState::Instance().Reset();
        data::SetDataManager(nullptr);
    }

    static void exec(const std::string& sql) { test::ExecuteDirect(data::DataManager().database(), sql); }
    // Counts and document numbers pass through a double, which holds whole numbers of this size
    // exactly, so comparing them with integers by EXPECT_EQ is sound.
    static double number(const std::string& sql) {
        data::TSimpleQuery q(&data::DataManager().database());
        return q.run(sql, true)->field(0).asFloat();
    }
    // A NULL comes back as "<null>", so a test can tell a wiped column from one holding an empty
    // string.
    static std::string text(const std::string& sql) {
        data::TSimpleQuery q(&data::DataManager().database());
        const data::TField f = q.run(sql, true)->field(0);
        return f.isNull() ? "<null>" : f.asString();
    }
    static double count(int type) {
        return number("select DC_COUNT from DocCounts where DC_ID = 1 and DC_DOCTYPE = " + std::to_string(type));
    }
    static int locked(int type) {
        return static_cast<int>(
            number("select DC_LOCKED from DocCounts where DC_ID = 1 and DC_DOCTYPE = " + std::to_string(type)));
    }

    // A document with card terminal data and lines of the given VAT rates.
    static void insertDocument(const std::vector<double>& vatRates) {
        // The header starts with values that numbering has to replace: IN_REAL 'F', terminal data,
        // and the type 'X', which no case expects. The number columns are left out; those that get
        // no number are expected to read -1.
        exec("insert into Invoices (IN_ID, IN_POSID, IN_POSRRN, IN_REAL, IN_INVOICETYPE) values (" +
             std::to_string(kDocument) + ", 7, 'RRN', 'F', 'X')");
        int line = 1;
        for (double rate : vatRates)
            exec("insert into InDetail (ID_ID, ID_NO, ID_DDSPERCENT, ID_REAL) values (" + std::to_string(kDocument) +
                 ", " + std::to_string(line++) + ", " + std::to_string(rate) + ", 'F')");
    }

    // Any question fails the test: nothing here should wait that long.
    void askNever() {
        // ADD_FAILURE records the failure but does not end the test, so the false still goes back
        // to the caller as a No and the locked counter is not released by the answer.
        platform::SetConfirmationProvider(std::make_unique<platform::TFunctionConfirmation>([](const std::string&) {
            ADD_FAILURE() << "the operator was asked";
            return false;
        }));
    }

    static std::string path_;
};
std::string InvoiceNumbererTest::path_;

// One kind of document and what numbering must make of it. The field counterType is the DC_DOCTYPE
// whose count goes up, and numberedColumn is the single column that receives the new number.
struct TNumberingCase {
    const char* what;
    int workMode;
    TInvoiceGenNumber kind;
    std::vector<double> vatRates;
    const char* numberedColumn;
    int counterType;
    const char* invoiceType;
};

TEST_F(InvoiceNumbererTest, EachKindTakesItsNumberAndInvoiceType) {
    // The VAT rates decide between the two invoice rows: rates 0 and 20 add up to 20 and give 'D',
    // while 0 and 0 give 'O' in work mode 3. The three payment kinds without VAT give 'N'.
    const TNumberingCase cases[] = {
        {"work mode 4, cash without VAT: a receipt", 4, ignPKW, {0, 0}, "IN_PKWNUM", 4, "N"},
        {"work mode 1, cash without VAT: a cash receipt order", 1, ignPKO, {0}, "IN_PKONUM", 1, "N"},
        {"not cash without VAT: a receipt for a non-cash payment", 2, ignRBP, {0}, "IN_BONUM", 7, "N"},
        {"an invoice with VAT", 1, ignInvoice, {0, 20}, "IN_INVOICENUM", 3, "D"},
        {"work mode 3: an invoice without VAT", 3, ignInvoice, {0, 0}, "IN_INVOICENUM", 3, "O"},
    };
    // IN_RKONUM is the target of no case, so it has to stay at -1 throughout.
    const char* columns[] = {"IN_INVOICENUM", "IN_PKONUM", "IN_PKWNUM", "IN_BONUM", "IN_RKONUM"};
    for (const TNumberingCase& c : cases) {
        SCOPED_TRACE(c.what);
        exec("delete from InDetail");
        exec("delete from Invoices");
        // Setting 41 makes the expected number 42 whatever ran before. The last two cases share
        // counter 3, which the first of them leaves at 42, so without this line the second would
        // get 43.
        exec("update DocCounts set DC_COUNT = 41 where DC_ID = 1 and DC_DOCTYPE = " + std::to_string(c.counterType));
        insertDocument(c.vatRates);
        InstallationSettings().workMode = c.workMode;

        InvoiceNumberer::SetInvoiceNumber(kDocument, c.kind);

        const std::string where = " from Invoices where IN_ID = " + std::to_string(kDocument);
        // Checking every column, not just the numbered one, catches a number that was also written
        // to a wrong place.
        for (const char* column : columns)
            EXPECT_EQ(number(std::string("select ") + column + where), std::string(column) == c.numberedColumn ? 42 : -1)
                << column;
        EXPECT_EQ(text("select IN_INVOICETYPE" + where), c.invoiceType);
        EXPECT_EQ(text("select IN_REAL" + where), "T");
        EXPECT_EQ(text("select IN_POSID" + where), "<null>");
        EXPECT_EQ(text("select IN_POSRRN" + where), "<null>");
        // Lines are inserted with ID_REAL 'F', so a line that numbering skipped would be counted
        // here.
        EXPECT_EQ(number("select count(*) from InDetail where ID_REAL <> 'T'"), 0);
        EXPECT_EQ(count(c.counterType), 42);
        EXPECT_EQ(locked(c.counterType), 0);
        EXPECT_TRUE(TDocCountLocker::HeldLocks().empty());
    }
}

TEST_F(InvoiceNumbererTest, NumbersFollowEachOtherAndTheCounterIsFreeAfterEach) {
    exec("update DocCounts set DC_COUNT = 999 where DC_ID = 1 and DC_DOCTYPE = 4");
    EXPECT_EQ(InvoiceNumberer::GetNextNumber(4, kCounterSet), 1000);
    EXPECT_EQ(InvoiceNumberer::GetNextNumber(4, kCounterSet), 1001);
    // DC_COUNT holds the last number issued, not the next one to issue: after 1000 and 1001 have
    // been handed out it reads 1001.
    EXPECT_EQ(count(4), 1001);
    EXPECT_EQ(locked(4), 0);
    // Other types of the set keep their own count.
    EXPECT_EQ(count(1), 0);
}

// Counter set 99 has no row. Raising WaitsBeforeQuestion to 100 moves the question from 100 ms to
// 2 s at 20 ms an attempt, which leaves room for the missing row to be reported first.
TEST_F(InvoiceNumbererTest, AMissingCounterFailsAndLeavesNothingLocked) {
    // A counter without a row is found missing after the quick looks of the
    // first in line and one attempt's wait, which with this fixture's timing
    // end right at the question's moment: on a loaded machine the question
    // came first.
    CounterWaitTiming().WaitsBeforeQuestion = 100;
    Session().userDocCounter = 99;
    insertDocument({0});
    EXPECT_EQ(test::ErrorOf<EInvoiceException>([] { InvoiceNumberer::SetInvoiceNumber(kDocument, ignPKO); }),
              std::string("Броячът не е открит!"_w));
    // The failed call must not mark the document as real, so it still has the 'F' it was inserted
    // with.
    EXPECT_EQ(text("select IN_REAL from Invoices where IN_ID = " + std::to_string(kDocument)), "F");
    EXPECT_TRUE(TDocCountLocker::HeldLocks().empty());
}

// The counter has to come out untouched as well: neither a number used up nor a lock left behind.
TEST_F(InvoiceNumbererTest, AnUndefinedWorkModeTakesNoNumber) {
    insertDocument({0});
    InstallationSettings().workMode = -1;
    EXPECT_EQ(test::ErrorOf<EVistrelWorkModel>([] { InvoiceNumberer::SetInvoiceNumber(kDocument, ignPKO); }),
              std::string("Не е дефиниран режим на работа."_w));
    EXPECT_EQ(count(1), 0);
    EXPECT_EQ(locked(1), 0);
}

TEST_F(InvoiceNumbererTest, VatOfADocumentIsTheSumOfItsLineRates) {
    struct {
        std::vector<double> rates;
        // The limit applies to the sum, not to a single line: 0.004 + 0.005 = 0.009 is still no
        // VAT, while 0.005 + 0.005 = 0.01 is. A document without lines counts as one without VAT.
        bool withVat;
    } cases[] = {{{}, false}, {{0, 0}, false}, {{0.004, 0.005}, false}, {{0.005, 0.005}, true}, {{0, 9}, true}};
    for (const auto& c : cases) {
        exec("delete from InDetail");
        exec("delete from Invoices");
        insertDocument(c.rates);
        EXPECT_EQ(InvoiceNumberer::IsWithDDS(kDocument), c.withVat) << c.rates.size() << " lines";
    }
}

TEST_F(InvoiceNumbererTest, ARolledBackPaymentUnlocksItsCounterAndItsNumberIsIssuedAgain) {
    data::TSimpleDatabase& db = data::DataManager().database();
    {
        // Declared before the transaction starts, so that its destructor runs at the closing
        // brace, after the rollback. That order is what lets it unlock the counter.
        TDocCountLockScope locks;
        db.startTransaction();
        EXPECT_EQ(InvoiceNumberer::GetNextNumber(1, kCounterSet), 1);
        // The lock is still listed as held after the number was given, because the release belongs
        // to the open transaction and can yet be undone.
        ASSERT_EQ(TDocCountLocker::HeldLocks().size(), 1u);
        db.rollback();
    }
    EXPECT_EQ(locked(1), 0);
    EXPECT_EQ(count(1), 0);
    EXPECT_TRUE(TDocCountLocker::HeldLocks().empty());
    // The next payment neither waits nor asks, and gets the same number. A
    // wait lasts one attempt at least: here long enough that the work alone
    // on a loaded machine (or under the sanitizers) never looks like one.
    CounterWaitTiming().AttemptWait = 2s;
    const auto started = std::chrono::steady_clock::now();
    // The rollback took the count from 1 back to 0, so the same number 1 is due again and the
    // sequence has no gap.
    EXPECT_EQ(InvoiceNumberer::GetNextNumber(1, kCounterSet), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, CounterWaitTiming().AttemptWait);
}

// Unlocking while the payment's own release is uncommitted would wait for
// this very desk for ever.
TEST_F(InvoiceNumbererTest, AScopeEndingBeforeTheRollBackLeavesTheLockInsteadOfWaitingForItself) {
    data::TSimpleDatabase& db = data::DataManager().database();
    {
        TDocCountLockScope locks;
        db.startTransaction();
        EXPECT_EQ(InvoiceNumberer::GetNextNumber(1, kCounterSet), 1);
    }
    db.rollback();
    // The lock outlives the rollback while the count returns to 0: the lock was written outside
    // the payment's transaction, the new count inside it.
    EXPECT_EQ(locked(1), 1);
    EXPECT_EQ(count(1), 0);
}

TEST_F(InvoiceNumbererTest, ACommittedPaymentKeepsItsNumberAndLeavesTheCounterFree) {
    data::TSimpleDatabase& db = data::DataManager().database();
    {
        TDocCountLockScope locks;
        db.startTransaction();
        EXPECT_EQ(InvoiceNumberer::GetNextNumber(1, kCounterSet), 1);
        db.commit();
        // This must follow a successful commit. From then on the release made within the payment
        // is permanent, and the scope has nothing left to unlock.
        locks.Committed();
    }
    EXPECT_EQ(count(1), 1);
    EXPECT_EQ(locked(1), 0);
    EXPECT_TRUE(TDocCountLocker::HeldLocks().empty());
}

// A counter that a desk which died left locked.
TEST_F(InvoiceNumbererTest, AStaleLockIsAskedAboutAfterTheWaitsAndNoWaitsMore) {
    exec("update DocCounts set DC_COUNT = 7, DC_LOCKED = 1 where DC_ID = 1 and DC_DOCTYPE = 1");
    std::vector<std::string> questions;
    std::vector<std::chrono::steady_clock::time_point> asked;
    const auto started = std::chrono::steady_clock::now();
    platform::SetConfirmationProvider(std::make_unique<platform::TFunctionConfirmation>([&](const std::string& q) {
        questions.push_back(q);
        asked.push_back(std::chrono::steady_clock::now());
        // The question is stored before the size is tested, so the size is 1, 2 and 3 on the three
        // calls and the answers are false, false, true.
        return questions.size() >= 3;  // No, No, then Yes
    }));

    EXPECT_EQ(InvoiceNumberer::GetNextNumber(1, kCounterSet), 8);

    // An ASSERT, since the lines below index up to the third entry of both vectors.
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions[0], std::string("Брояча на документи е заключен. Желаете ли да го отключите?\r\n"
                                        "ВНИМАНИЕ: това може да доведе до доблиране на номерата на платежните "
                                        "документи !!!"_w));
    const TCounterWaitTiming& timing = CounterWaitTiming();
    // These are lower bounds of 100 ms and twice 60 ms. No upper bound is checked, as a loaded
    // machine may take longer.
    EXPECT_GE(asked[0] - started, timing.AttemptWait * timing.WaitsBeforeQuestion);
    EXPECT_GE(asked[1] - asked[0], timing.AttemptWait * timing.WaitsAfterNo);
    EXPECT_GE(asked[2] - asked[1], timing.AttemptWait * timing.WaitsAfterNo);
    EXPECT_EQ(locked(1), 0);
    EXPECT_EQ(count(1), 8);
}

TEST_F(InvoiceNumbererTest, TheReleaseEventReachesAnEmbeddedDesk) {
    exec("update DocCounts set DC_LOCKED = 1 where DC_ID = 1 and DC_DOCTYPE = 7");
    std::string why;
    auto waiter = data::OpenEventWaiter(data::DataManager().database(), &why);
    ASSERT_TRUE(waiter->deliversEvents()) << why;
    waiter->arm(TDocCountLocker::ReleaseEventName(kCounterSet, 7));
    // Nothing has been released since arming, so this wait must run out. Otherwise the later
    // success could stem from an earlier event.
    EXPECT_FALSE(waiter->wait(100ms));
    // Plain SQL does the unlocking here, not TDocCountLocker, so the event has to come from the
    // database itself.
    exec("update DocCounts set DC_LOCKED = 0 where DC_ID = 1 and DC_DOCTYPE = 7");
    EXPECT_TRUE(waiter->wait(2s));
}

TEST_F(InvoiceNumbererTest, TheDefaultProviderNeverUnlocks) {
    exec("update DocCounts set DC_LOCKED = 1 where DC_ID = 1 and DC_DOCTYPE = 4");
    // Passing null replaces the provider from SetUp, which would fail the test on a question, with
    // the default one, whose answer is No.
    platform::SetConfirmationProvider(nullptr);
    // Lock alone does not wait: the counter is reported busy and stays so.
    EXPECT_FALSE(TDocCountLocker::Lock(kCounterSet, 4));
    EXPECT_FALSE(platform::AskConfirmation(CounterLockedQuestion()));
    EXPECT_EQ(locked(4), 1);
}

}  // namespace
