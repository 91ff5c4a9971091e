// Creating tax orders on the sample installation: the checks and their
// messages, the values written into TaxOrders, the date, text and price
// rules, the transaction, the notifications, and the catalogue prices.
#include <gtest/gtest.h>
#include "platform/ModuleState.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "api/CallbackClass.h"
#include "data/ConnectionFactory.h"
#include "session/SessionState.h"
#include "interest/Lixvpersent.h"
#include "platform/Cp1251.h"
#include "reference/uDDSValues.h"
#include "reference/uSystemString.h"
#include "support/ErrorOf.h"
#include "support/TestDatabase.h"
#include "support/TestDates.h"
#include "taxorders/TaxOrderCreation.h"
#include "taxorders/uTaxOrders.h"

namespace {

using namespace plexa;
using namespace plexa::taxorders;
using dates::TDateTime;

using plexa::test::D;

// Sample catalogue: 1 yearly tax due 30 June, 4 interest from a date, 5 rent
// (VAT group 1201, price 120), 6 payable 30 days (price 5), 8 by measure,
// 9 other interest kind by measure, 13 inactive, 14 in an inactive group.
constexpr int kYearly = 1, kFromDate = 4, kRent = 5, kCertificate = 6, kCopies = 8, kOtherKind = 9,
              kInactive = 13, kInactiveGroup = 14;
// Added by the fixture: yearly taxes due 29 February and on day code 0.
constexpr int kLeapDay = 901, kNoDueDay = 902;
// An order with this document id is refused by a trigger of the test database.
constexpr int kRefusedDocId = -13;
constexpr int kPayer = 2;

// One call of the created handler, kept field by field. The fixture fills it with a braced list,
// so the fields must stay in the order of that list; perId and newId share a type, and swapping
// them would compile without a word.
struct TCreated {
    int32_t perId, newId;
    double price, vatRate;
    int32_t vatCode;
    std::string taxText, orderText;
    TDateTime due, valid;
};

// All tests share one database file, made once for the suite, while each test opens its own
// library connection and starts with no orders. GoogleTest builds a new fixture object per test,
// so text_, errors_ and created_ start empty, but the clock shift and the session user outlive the
// object and are put back in TearDown.
class TaxOrderCreationTest : public ::testing::Test {
protected:
    // The taxes, the exception and the trigger added here stay for the whole suite, since SetUp
    // deletes nothing but orders. The exception has to be created before the trigger that names
    // it. The trigger compares TO_DOCID with the number written out in its text, so kRefusedDocId
    // must change together with it.
    static void SetUpTestSuite() {
        path_ = test::CreateSchemaDatabase("tax-orders", true);
        auto db = test::OpenDatabase(path_);
        for (const char* sql : {
                 "insert into TAXI (TAX_ID, TAX_TGID, TAX_ACTIVE, TAX_TEXT, TAX_PRICE, TAX_LIHVA, TAX_DTSTOP) "
                 "values (901, 1, 'A', 'Leap day tax', 10, 'T', 229)",
                 "insert into TAXI (TAX_ID, TAX_TGID, TAX_ACTIVE, TAX_TEXT, TAX_PRICE, TAX_LIHVA, TAX_DTSTOP) "
                 "values (902, 1, 'A', 'No due day', 10, 'T', 0)",
                 "insert into TAXI (TAX_ID, TAX_TGID, TAX_ACTIVE, TAX_TEXT, TAX_PRICE, TAX_PRICE2, TAX_PRICE3, "
                 "TAX_FLOATPRICE) values (903, 1, 'N', 'No prices', null, null, null, 'y')",
                 "create exception E_TEST_REFUSED 'refused by the test trigger'",
                 "create trigger TAXORDERS_BI_TEST for TAXORDERS active before insert position 5 as begin "
                 "if (NEW.TO_DOCID = -13) then exception E_TEST_REFUSED; end",
             })
            test::ExecuteDirect(*db, sql);
    }
    // The connection has to be opened first, because exec works on the database of the data
    // manager. The user id 3 set here is the value the tests later expect in TO_ORDEROPID.
    void SetUp() override {
        data::OpenLibraryConnection("", 3050, path_, "", "SYSDBA");
        exec("delete from TAXORDERS");
        reference::InitDDS();
        Session().currentUserId = 3;
    }
    // Two of the tests move the clock; without setting the shift back to 0, the due and valid
    // dates of later tests would be reckoned from the shifted day.
    void TearDown() override {
        dates::setClockShift(0);
        Session().currentUserId = 0;
        plexa::ModuleState::Instance().Reset();
        data::SetDataManager(nullptr);
    }

    static void exec(const std::string& sql) { test::ExecuteDirect(data::DataManager().database(), sql); }

    static int64_t orderCount() {
        data::TSimpleQuery q(&data::DataManager().database());
        return q.run("select count(*) from TAXORDERS", true)->field(0).asLargeInt();
    }

    // The stored row of an order, read back through a query of its own.
    struct TRow {
        // The fields are read out of this query, so it is a member and lives as long as the row.
        // It binds to the data manager's database on construction, which is why a TRow can be made
        // only while the library connection is open.
        data::TSimpleQuery query{&data::DataManager().database()};
        // An order that is not there throws instead of leaving an empty result, so a test stops
        // with the missing id and does not compare fields of no row.
        explicit TRow(int id) {
            query.paramByName("TO_ID").setAsInteger(id);
            query.run("select * from TAXORDERS where TO_ID = :TO_ID", true);
            if (query.isEmpty()) throw Exception("no order " + std::to_string(id));
        }
        data::TField operator[](const char* column) const { return query.fieldByName(column); }
    };

    // Arguments that a plain tax accepts as they are. Year and ToDate lie in different years, so a
    // due date in 2024 must come from Year and one in 2023 from ToDate. Quantity and SinglePrice
    // keep their defaults, which a tax by measure refuses.
    static TInsertTaxOrderArgs Args(int taxId) {
        TInsertTaxOrderArgs args;
        args.TaxID = taxId;
        args.PerID = kPayer;
        args.Year = 2024;
        args.ToDate = D(15, 3, 2023);
        return args;
    }

    // Runs the creation with handlers that record and then return. An error handler that returns
    // is a case of its own: the failure must still come out as an exception. Both lists grow with
    // each call in a test, so after a successful insert the newest order is created_.back().
    int32_t insert(const TInsertTaxOrderArgs& args) {
        return TaxOrderCreation::InsertTaxOrder(
            args, text_, [this](const std::string& t) { errors_.push_back(t); },
            [this](int32_t perId, int32_t newId, double price, double vatRate, int32_t vatCode,
                   const std::string& taxText, const std::string& orderText, TDateTime due, TDateTime valid) {
                created_.push_back({perId, newId, price, vatRate, vatCode, taxText, orderText, due, valid});
            });
    }

    // Static because SetUpTestSuite, which fills it, runs before any fixture object exists.
    static std::string path_;
    std::string text_;
    std::vector<std::string> errors_;
    std::vector<TCreated> created_;
};
std::string TaxOrderCreationTest::path_;

struct RefusalCase {
    const char* name;
    TInsertTaxOrderArgs args;
    std::string message;
};

// Takes the arguments by value and returns the changed copy, so a case can be written as one
// expression inside a table and the base arguments stay as they were.
TInsertTaxOrderArgs With(TInsertTaxOrderArgs args, auto change) {
    change(args);
    return args;
}

// A refusal comes as an exception with the exact message and does not pass through the error
// handler, so errors_ stays empty. The boundary values sit next to accepted ones: 31.12.1994 is
// the day before the first accepted date, and two pieces at 0.004 make 0.008, still under a cent.
TEST_F(TaxOrderCreationTest, EveryCheckRefusesWithItsMessageAndWritesNothing) {
    auto args = [](int tax) { return TaxOrderCreationTest::Args(tax); };
    const RefusalCase cases[] = {
        {"unknown payer", With(args(kCertificate), [](auto& a) { a.PerID = 999; }),
         "InsertTaxOrder: There is no person with Per_ID = 999."},
        {"unknown tax", args(999), "InsertTaxOrder: There is no active tax with Tax_ID = 999."},
        {"inactive tax", args(kInactive), "InsertTaxOrder: There is no active tax with Tax_ID = 13."},
        {"tax of an inactive group", args(kInactiveGroup), "InsertTaxOrder: There is no active tax with Tax_ID = 14."},
        {"by measure without quantity", args(kCopies), "InsertTaxOrder: Please define Quantity and SinglePrice!!!!!"},
        {"by measure below a cent", With(args(kCopies), [](auto& a) { a.Quantity = 2, a.SinglePrice = 0.004; }),
         "InsertTaxOrder: Please define Quantity and SinglePrice!!!!!"},
        {"yearly tax without a year", With(args(kYearly), [](auto& a) { a.Year = 0; }),
         "InsertTaxOrder: Please define AYear."},
        {"interest from a date before 1995", With(args(kFromDate), [](auto& a) { a.ToDate = D(31, 12, 1994); }),
         "InsertTaxOrder: Please define AToDate."},
        {"29 February of a common year", With(args(kLeapDay), [](auto& a) { a.Year = 2023; }),
         "InsertTaxOrder: The due day 229 of the tax (month * 100 + day) is not a valid date in the year 2023."},
        {"a due day code of 0", args(kNoDueDay),
         "InsertTaxOrder: The due day 0 of the tax (month * 100 + day) is not a valid date in the year 2024."},
    };
    for (const RefusalCase& c : cases) {
        EXPECT_EQ(test::ErrorOf<EPlexaNoUIException>([&] { insert(c.args); }), c.message) << c.name;
        // Checked after each case, as a transaction left open by one refusal would otherwise be
        // carried into the next case.
        EXPECT_FALSE(data::DataManager().database().inTransaction()) << c.name;
    }
    // Counted once after the loop: a row written by any of the cases would show here.
    EXPECT_EQ(orderCount(), 0);
    EXPECT_TRUE(errors_.empty());
    EXPECT_TRUE(created_.empty());
}

TEST_F(TaxOrderCreationTest, WritesEveryColumnByItsRule) {
    TInsertTaxOrderArgs args = Args(kCertificate);
    // The given price is kept although 3 times 1.234567 would make 3.70. It is stored to two
    // decimals, 12.35, while the single price keeps four, 1.2346.
    args.Price = 12.3456;
    args.SinglePrice = 1.234567;
    args.Quantity = 3;
    args.DocID = 77;
    args.Group = 1000001;
    args.PriceType = 7;
    args.Text = "Удостоверение за \"Наследници\""_w;
    args.ExtNumber = " ext-1 ";
    const int32_t id = insert(args);

    TRow row(id);
    EXPECT_EQ(row["TO_TAXID"].asInteger(), kCertificate);
    EXPECT_EQ(row["TO_PERID"].asInteger(), kPayer);
    EXPECT_EQ(row["TO_PRICE"].asFloat(), 12.35);
    EXPECT_EQ(row["TO_SINGLEPRICE"].asFloat(), 1.2346);
    EXPECT_EQ(row["TO_QUANTITY"].asFloat(), 3.0);
    EXPECT_EQ(row["TO_ORDEROPID"].asInteger(), 3) << "the logged-in user";
    EXPECT_EQ(row["TO_NO"].asInteger(), 0);
    EXPECT_EQ(row["TO_TEXT"].asString(), "Удостоверение за \"\"Наследници\"\""_w) << "double quotes doubled";
    EXPECT_EQ(text_, args.Text) << "the text handed back keeps its quotes";
    EXPECT_EQ(row["TO_GROUP"].asInteger(), 1000001);
    EXPECT_EQ(row["TO_DOCID"].asInteger(), 77);
    EXPECT_EQ(row["TO_EXTNUMBER"].asString(), " ext-1 ") << "the external number as given";
    // The expected value needs the length constructor: a literal holding just a zero character
    // would turn into a string of length 0 and could not be told from an empty column.
    EXPECT_EQ(row["TO_APPCHAR"].asString(), std::string(1, '\0')) << "one character of code 0";
    EXPECT_EQ(row["TO_INCLUDEINVOICEINDDS"].asString(), " ") << "written empty, padded by the CHAR(1) column";
    EXPECT_EQ(row["TO_MEASURE"].asString(), "");
    EXPECT_EQ(row["TO_PRICETYPE"].asInteger(), 7);
    EXPECT_EQ(row["TO_LEADTAXID"].asInteger(), -1);
    EXPECT_EQ(row["TO_TYPE"].asInteger(), 1);
    EXPECT_EQ(row["TO_INTEREST_LEADTAXID"].asInteger(), -1);
    EXPECT_EQ(row["TO_PAID"].asString(), "F");
    EXPECT_EQ(row["TO_ANUL"].asString(), "F");
    EXPECT_FALSE(data::DataManager().database().inTransaction()) << "committed";
}

TEST_F(TaxOrderCreationTest, LongTextsAreCutBeforeTheirQuotesAreDoubled) {
    TInsertTaxOrderArgs args = Args(kCertificate);
    // 255 characters, of which the cut at 250 keeps the 249 letters and the first quote; doubling
    // then gives 251. Doubling first and cutting afterwards would leave a single quote at the end,
    // so the expected text tells the two orders apart.
    args.Text = std::string(249, 'a') + "\"\"tail";
    // 300 quotes are cut to 250 and doubled to 500, so the column has to hold twice the length of
    // the cut.
    args.ExtNumber = std::string(300, '"');
    TRow row(insert(args));
    EXPECT_EQ(row["TO_TEXT"].asString(), std::string(249, 'a') + "\"\"") << "250 characters, then doubled";
    EXPECT_EQ(row["TO_EXTNUMBER"].asString(), std::string(500, '"'));
    EXPECT_EQ(text_, args.Text) << "the text handed back is not cut";
}

struct PriceCase {
    double given, stored;
};

TEST_F(TaxOrderCreationTest, APriceBelowACentTakesTheCataloguePrice) {
    // 0.01 is the lowest price taken as given; anything below it, negative prices included, gives
    // way to the catalogue's 5. The last two show the rounding: 7.125 is exact in binary, a true
    // tie, and goes to the even cent 7.12, while 2.675 is held slightly below its decimal value
    // and becomes 2.67.
    const PriceCase cases[] = {{0, 5}, {0.004, 5}, {0.0099, 5}, {0.01, 0.01}, {-3, 5}, {2.675, 2.67}, {7.125, 7.12}};
    for (const PriceCase& c : cases) {
        TInsertTaxOrderArgs args = Args(kCertificate);
        args.Price = c.given;
        TRow row(insert(args));
        EXPECT_EQ(row["TO_PRICE"].asFloat(), c.stored) << c.given;
        // For 2.675 the handler gets 2.675 while the row holds 2.67, so the two may differ by a
        // fraction of a cent.
        EXPECT_EQ(created_.back().price, c.given < 0.01 ? 5 : c.given) << "the handler sees the unrounded price";
    }
}

struct TextCase {
    const char* name;
    std::string text, extNumber, expected;
};

// Both texts are trimmed before they are judged empty, so blanks count as nothing. The external
// number is appended only to the tax's name: in the first case the given text stands alone
// although "123" came with it. The result must be the same in the text handed back, the row and
// the handler; none of the texts holds a double quote, which the row would store doubled.
TEST_F(TaxOrderCreationTest, TheOrderTextDefaultsToTheTaxsNameAndTheExternalNumber) {
    const std::string tax{"Удостоверение за наследници"_w};
    const TextCase cases[] = {
        {"given text, trimmed", "  Моят текст \r\n"_w.data(), "123", "Моят текст"_w.data()},
        {"empty text, external number trimmed", "", "  123  ", tax + " - 123"},
        {"blank text counts as empty", "   ", "A-7", tax + " - A-7"},
        {"no external number", "", "", tax},
        {"blank external number", "", " \t ", tax},
    };
    for (const TextCase& c : cases) {
        TInsertTaxOrderArgs args = Args(kCertificate);
        args.Text = c.text;
        args.ExtNumber = c.extNumber;
        const int32_t id = insert(args);
        EXPECT_EQ(text_, c.expected) << c.name;
        EXPECT_EQ(TRow(id)["TO_TEXT"].asString(), c.expected) << c.name;
        EXPECT_EQ(created_.back().orderText, c.expected) << c.name;
    }
}

TEST_F(TaxOrderCreationTest, DueAndValidDatesFollowTheInterestKind) {
    const TDateTime latest = D(1, 1, 2050);

    TRow yearly(insert(Args(kYearly)));
    EXPECT_EQ(yearly["TO_MUSTPAYDATE"].asDateTime(), D(30, 6, 2024)) << "AToDate ignored";
    EXPECT_EQ(yearly["TO_VALIDDATE"].asDateTime(), latest);

    // The same due day code, 229, is refused for 2023 in the table of refusals; 2024 has a 29
    // February.
    TInsertTaxOrderArgs leap = Args(kLeapDay);
    TRow leapDay(insert(leap));
    EXPECT_EQ(leapDay["TO_MUSTPAYDATE"].asDateTime(), D(29, 2, 2024));

    TInsertTaxOrderArgs fromDate = Args(kFromDate);
    // Half a day is noon, which shows that the time of day is kept in the due date. The Year of 0
    // below would be refused for a yearly tax but plays no part for this kind.
    fromDate.ToDate = D(15, 3, 2023) + 0.5;
    fromDate.Year = 0;
    TRow interest(insert(fromDate));
    EXPECT_EQ(interest["TO_MUSTPAYDATE"].asDateTime(), D(15, 3, 2023) + 0.5) << "AToDate as given, AYear ignored";
    EXPECT_EQ(interest["TO_VALIDDATE"].asDateTime(), latest);
    TInsertTaxOrderArgs firstDay = Args(kFromDate);
    firstDay.ToDate = D(1, 1, 1995);
    EXPECT_NO_THROW(insert(firstDay)) << "01.01.1995 is accepted";

    // The clock seam decides "now": 100 days ahead.
    dates::setClockShift(100);
    // systemNow() does not include the shift, so the test adds the 100 days itself.
    const TDateTime now = dates::systemNow() + 100;
    TRow payable(insert(Args(kCertificate)));
    EXPECT_EQ(payable["TO_MUSTPAYDATE"].asDateTime(), 0) << "the zero date";
    // The creation reads the clock a little later than the test did, hence the tolerance of 1/1440
    // of a day, one minute.
    EXPECT_NEAR(payable["TO_VALIDDATE"].asDateTime(), now + 30, 1.0 / 1440) << "TAX_LIFE days from now";

    TInsertTaxOrderArgs other = Args(kOtherKind);
    // A tax by measure is refused without both values, so they are given here although the test
    // looks at the dates alone.
    other.Quantity = 2;
    other.SinglePrice = 2.5;
    TRow longLived(insert(other));
    EXPECT_EQ(longLived["TO_MUSTPAYDATE"].asDateTime(), 0);
    EXPECT_NEAR(longLived["TO_VALIDDATE"].asDateTime(), now + 10000, 1.0 / 1440);
}

TEST_F(TaxOrderCreationTest, TheCreatedHandlerHearsOfTheOrderWithItsVATGroup) {
    // No price, text or external number is given, so the handler must receive the catalogue price
    // of 120 and the tax's name as both texts.
    TInsertTaxOrderArgs args = Args(kRent);
    args.ToDate = D(10, 1, 2024);
    const int32_t id = insert(args);
    ASSERT_EQ(created_.size(), 1u);
    const TCreated& c = created_.front();
    EXPECT_EQ(c.perId, kPayer);
    EXPECT_EQ(c.newId, id);
    EXPECT_EQ(c.price, 120);
    EXPECT_EQ(c.vatRate, 20);
    EXPECT_EQ(c.vatCode, 1201);
    EXPECT_EQ(c.taxText, "Наем на общински имот"_w);
    EXPECT_EQ(c.orderText, "Наем на общински имот"_w);
    EXPECT_EQ(c.due, D(10, 1, 2024));
    EXPECT_EQ(c.valid, D(1, 1, 2050));
    EXPECT_TRUE(errors_.empty());
}

// Transaction numbers are handed out one after another, so the gap between
// two reads of CURRENT_TRANSACTION (each in a transaction of its own) tells
// how many transactions the work between them started.
TEST_F(TaxOrderCreationTest, TheChecksAndTheWriteShareOneTransactionPerOrder) {
    auto currentTransaction = [] {
        data::TSimpleQuery q(&data::DataManager().database());
        return q.run("select current_transaction from rdb$database", true)->field(0).asLargeInt();
    };
    insert(Args(kCertificate));  // statements prepared, outside the count
    // The second read uses up a number itself, hence the extra 1 taken off. If the first read ran
    // as transaction 100, the order as 101 and the second read as 102, the result is 102 - 100 - 1
    // = 1.
    const auto startedBy = [&](const TInsertTaxOrderArgs& args) {
        const int64_t before = currentTransaction();
        // The refusal is swallowed so that the second read still takes place and the refused order
        // can be counted as well.
        try {
            insert(args);
        } catch (const EPlexaNoUIException&) {
        }
        return currentTransaction() - before - 1;
    };
    EXPECT_EQ(startedBy(Args(kCertificate)), 1) << "an order";
    EXPECT_EQ(startedBy(With(Args(kCertificate), [](auto& a) { a.PerID = 999; })), 1) << "a refused order";
    // The order inserted before the counting and the first counted one; the refused one left no
    // row.
    EXPECT_EQ(orderCount(), 2);
}

TEST_F(TaxOrderCreationTest, AFailingInsertReachesTheHostThroughTheErrorHandlerAndRollsBack) {
    TInsertTaxOrderArgs args = Args(kCertificate);
    args.DocID = kRefusedDocId;
    std::string text;
    const std::string message = test::ErrorOf<EPlexaNoUIException>([&] {
        // The library's own error handler stands in for the recording one. It turns the report
        // into an EPlexaNoUIException and puts "TaxOrder creation error: " in front, a prefix that
        // the recording handler of the next test does not see.
        TaxOrderCreation::InsertTaxOrder(args, text, api::TCallbackClass::TaxOrderCreationError, nullptr);
    });
    const std::string head = "TaxOrder creation error: " + "Грешка при запис в БД."_ws + "\rSource: CreateOrders\r";
    // Only the head is compared exactly. The rest carries the database's own error text, so the
    // trigger's message is searched for anywhere in it.
    EXPECT_EQ(message.substr(0, head.size()), head);
    EXPECT_NE(message.find("refused by the test trigger"), std::string::npos) << message;
    EXPECT_FALSE(data::DataManager().database().inTransaction());
    EXPECT_EQ(orderCount(), 0);
}

TEST_F(TaxOrderCreationTest, AFailedWriteIsNeverASuccessEvenWhenTheErrorHandlerReturns) {
    TInsertTaxOrderArgs args = Args(kCertificate);
    args.DocID = kRefusedDocId;
    EXPECT_THROW(insert(args), Exception);
    // An assertion that ends the test, because the next lines read errors_[0].
    ASSERT_EQ(errors_.size(), 1u);
    const std::string head = "Грешка при запис в БД."_ws + "\rSource: CreateOrders\r";
    EXPECT_EQ(errors_[0].substr(0, head.size()), head);
    EXPECT_TRUE(created_.empty()) << "no order announced";
    EXPECT_EQ(orderCount(), 0);
}

TEST_F(TaxOrderCreationTest, AFailingCreatedHandlerRollsTheWrittenOrderBack) {
    std::string text;
    // The handler is called while the order's transaction is still open. That is why an exception
    // thrown here can undo the row already written, and why a handler must not take the order as
    // final.
    const auto failing = [](int32_t, int32_t, double, double, int32_t, const std::string&, const std::string&,
                            TDateTime, TDateTime) { throw Exception("the receivable could not be registered"); };
    EXPECT_EQ(test::ErrorOf<Exception>(
                  [&] { TaxOrderCreation::InsertTaxOrder(Args(kCertificate), text, nullptr, failing); }),
              "the receivable could not be registered")
        << "passed on for the export to wrap";
    EXPECT_FALSE(data::DataManager().database().inTransaction());
    EXPECT_EQ(orderCount(), 0);
    EXPECT_NO_THROW(insert(Args(kCertificate))) << "the connection works on";
    EXPECT_EQ(orderCount(), 1);
}

// Unlike the creation, which refuses taxes 13 and 14, the price lookup takes them. Tax 903 has
// NULL in all three prices, read as 0, and a lower-case 'y' that counts as a floating price. An
// unknown id is an error and not a set of zeros.
TEST_F(TaxOrderCreationTest, GetTaxPricesReadsAnyTaxActiveOrNot) {
    struct Case {
        int taxId;
        TTaxPrices expected;
    };
    const Case cases[] = {
        {kCertificate, {5, 10, 15, false}},
        {kRent, {120, 240, 0, true}},
        {kInactive, {3, 0, 0, false}},
        {kInactiveGroup, {10, 0, 0, false}},
        {903, {0, 0, 0, true}},
    };
    for (const Case& c : cases) {
        const TTaxPrices p = TaxOrderCreation::GetTaxPrices(c.taxId);
        EXPECT_EQ(p.Price, c.expected.Price) << c.taxId;
        EXPECT_EQ(p.Price2, c.expected.Price2) << c.taxId;
        EXPECT_EQ(p.Price3, c.expected.Price3) << c.taxId;
        EXPECT_EQ(p.FloatPrice, c.expected.FloatPrice) << c.taxId;
    }
    EXPECT_EQ(test::ErrorOf<EPlexaNoUIException>([] { TaxOrderCreation::GetTaxPrices(999); }),
              "Tax with id 999 does not exist!");
}

TEST_F(TaxOrderCreationTest, ACreatedOrderLoadsFromTheJoinedRowWithItsInterest) {
    FillLihPercent();
    TaxOrderSettings().addOnRate = 10;
    SetVATOnInterest(true);
    TInsertTaxOrderArgs args = Args(kRent);
    args.ToDate = D(30, 6, 2024);
    args.Price = 1000;
    const int32_t id = insert(args);
    // The distance from today to 10.07.2024 in whole days, so the library sees that date on
    // whatever day the test runs. The order is due on 30.06.2024, which makes it 10 days late.
    dates::setClockShift(D(10, 7, 2024) - dates::dateOf(dates::systemNow()));

    data::TSimpleQuery q(&data::DataManager().database());
    q.paramByName("TO_ID").setAsInteger(id);
    // The order, its tax and the tax's group arrive as one row, and the order is loaded from the
    // result of this query, which therefore has to stay alive until the loading is done.
    q.run("select * from TaxOrders inner join taxi on (TO_TaxID = TAX_ID) inner join TaxiGroups on "
          "(TAX_TGID = TG_ID) where TO_ID = :TO_ID",
          true);
    TTaxOrder order;
    order.LoadFromDataSet(q.result());
    EXPECT_EQ(order.OrderID, id);
    EXPECT_EQ(order.VATRate, 20);
    EXPECT_EQ(order.InterestKind, kInterestFromDate);
    EXPECT_EQ(order.ObUnit, -100);
    // 10 days at 3.70 + 10 % a year on 1000.00: 3.81, with 20 % VAT 0.76.
    EXPECT_EQ(order.VATOnInterest, 0.76);
    // The interest includes its VAT: 3.81 + 0.76 = 4.57. The 3.81 rests on a year of 360 days,
    // 1000 * 13.70 % * 10 / 360 = 3.806; with 365 days it would be 3.75.
    EXPECT_EQ(order.Interest, 4.57);
    // 20 % of the price of 1000 alone; the VAT on the interest is not part of it.
    EXPECT_DOUBLE_EQ(order.VATAmount, 200);
}

// An absent value in stored means that there is no row at all, which is a different case from a
// row with an empty text. storedAfter is what the setting must read as once the rate has been
// read.
struct AddOnCase {
    const char* name;
    std::optional<std::string> stored;
    double rate;
    std::string storedAfter;
};

TEST_F(TaxOrderCreationTest, TheAddOnRateIsReadAsADecimalAndRepairedWhenItIsNot) {
    const AddOnCase cases[] = {
        {"a whole number", "10", 10, "10"},
        {"a decimal point", "2.5", 2.5, "2.5"},
        {"a decimal comma is not a number here", "2,5", 0, "0"},
        {"a word", "ten", 0, "0"},
        {"the empty text", "", 0, "0"},
        {"no row", std::nullopt, 0, "0"},
    };
    for (const AddOnCase& c : cases) {
        // Each case starts without the row, since the one before it may have left a repaired "0"
        // behind.
        exec("delete from system_strings where sys_id = 4004");
        // The text goes into the SQL literal as it stands, so a case containing an apostrophe
        // would have to double it.
        if (c.stored) exec("insert into system_strings (sys_id, sys_str) values (4004, '" + *c.stored + "')");
        // No case expects -1, so a read that left the old rate in place would fail even where the
        // result should be 0.
        TaxOrderSettings().addOnRate = -1;
        ReadAddOnRate();
        EXPECT_EQ(TaxOrderSettings().addOnRate, c.rate) << c.name;
        EXPECT_EQ(reference::SystemString::ReadStr(4004), c.storedAfter) << c.name;
    }
}

}  // namespace
