// Payment preparation on the sample installation: which orders a list
// loads and in which order, the payer, the document header and its lines
// with accounts, units and deal kinds, the totals and the VAT, and every
// check that refuses a payment with its text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api/CallbackClass.h"
#include "data/ConnectionFactory.h"
#include "data/RoundCents.h"
#include "interest/Lixvpersent.h"
#include "platform/Cp1251.h"
#include "platform/ModuleState.h"
#include "reference/uDDSValues.h"
#include "reference/uObUnits.h"
#include "reference/uRegInfo.h"
#include "session/SessionState.h"
#include "support/ErrorOf.h"
#include "support/TestDatabase.h"
#include "taxorders/uTaxOrders.h"
#include "taxorders/TaxOrdersList.h"

namespace {

using namespace plexa;
using namespace plexa::taxorders;
using dates::TDateTime;

// Sample catalogue: 4 interest from a date (no VAT), 5 rent with VAT 20 %
// credited to the operator's unit, 6 certificate of the operator's unit,
// 7 sketch (no VAT, a no-VAT reason), 9 brochure with VAT 20 %, 10 stay with
// VAT 9 % credited to unit 1, 11 guarantee outside the VAT ledger, 12
// interest amounts, 13 inactive, 14 of an inactive group.
constexpr int kFromDate = 4, kRent = 5, kCertificate = 6, kSketch = 7, kBrochure = 9, kStay = 10, kGuarantee = 11,
              kInterestAmount = 12, kInactive = 13, kInactiveGroup = 14;
// Added by the fixture: VAT 20 % on another VAT partition, VAT 20 % without
// a VAT partition, interest without an interest partition, a no-VAT reason
// in capitals, VAT 20 % outside the VAT ledger.
constexpr int kOtherVATPartition = 921, kNoVATPartition = 922, kNoInterestPartition = 923, kCapitalReason = 924,
              kVATOutsideLedger = 925;
// Sample payers: 2 a person, 5 a firm represented by 4.
constexpr int kPerson = 2, kFirm = 5;
// The unit given to the operator where a test needs one. In the session 0 means an operator of the
// municipality itself, and -1 an operator whose unit is missing.
constexpr int kUnit = 1;

// Some refusal texts end or begin with a lone carriage return. The texts are compared whole, so
// the expected strings must contain it in the same place.
const std::string CR = "\r";

// One database file serves all the tests, while the list, the header and the recorded errors are
// new for each test. Whatever a test changes in the database therefore stays there until SetUp
// puts it back.
class PaymentPreparationTest : public ::testing::Test {
protected:
    // Runs once, before the first test. The five added taxes stay for the whole suite, because
    // SetUp empties only TAXORDERS and never TAXI.
    static void SetUpTestSuite() {
        path_ = test::CreateSchemaDatabase("payment-preparation", true);
        auto db = test::OpenDatabase(path_);
        // The values below are matched to these columns by position. The last six are three pairs
        // of account and partition: for the amount, for the interest (_L) and for the VAT (_D).
        const std::string columns =
            "insert into TAXI (TAX_ID, TAX_TGID, TAX_ACTIVE, TAX_TEXT, TAX_LIHVA, TAX_DDS, TAX_NODDSDESCR, "
            "TAX_INCLUDEINVOICEINDDS, TAX_ACCNO, TAX_PARTNO, TAX_ACCNO_L, TAX_PARTNO_L, TAX_ACCNO_D, TAX_PARTNO_D) "
            "values ";
        // The same reason as that of the sketch tax, only in capitals, so that a document with
        // both shows whether reasons are compared without regard to case.
        const std::string capitals{"ЧЛ. 3, АЛ. 5 ОТ ЗДДС"_w};
        // What matters is which fields are empty: 922 has the VAT code 1201 of its neighbours but
        // no VAT account or partition, and 923 has the interest account 7621 with an empty
        // interest partition. Filling them in would make the refusal cases pass as ordinary
        // payments.
        for (const std::string& values : {
                 std::string("(921, 3, 'A', 'VAT elsewhere', 'N', 1201, '', 'T', '7320', '240400', '', '', "
                             "'4533', '240400')"),
                 std::string("(922, 3, 'A', 'VAT nowhere', 'N', 1201, '', 'T', '7320', '240400', '', '', '', '')"),
                 std::string("(923, 1, 'A', 'No interest account', 'C', 1200, '', 'T', '7301', '441400', '7621', "
                             "'', '', '')"),
                 std::string("(924, 3, 'A', 'Capitals', 'N', 1200, '") + capitals +
                     "', 'T', '7320', '240400', '', '', '', '')",
                 std::string("(925, 3, 'A', 'VAT outside', 'N', 1201, '', 'F', '7320', '240400', '', '', "
                             "'4532', '453200')"),
             })
            test::ExecuteDirect(*db, columns + values);
    }

    // The connection comes first because exec and the reference readers work through it. The
    // setting in SYSTEM_STRINGS is written before ReadObUnits, which has to run again before a
    // change of it is seen.
    void SetUp() override {
        data::OpenLibraryConnection("", 3050, path_, "", "SYSDBA");
        // Order ids start again from 1000 in each test, so rows left by an earlier test would
        // share ids with the new ones.
        exec("delete from TAXORDERS");
        // Switches work by units on. LinesCarryTheUnitsOfTheirTaxes sets it to '0' in the shared
        // file, and without this line the tests after it would run without units.
        exec("update SYSTEM_STRINGS set SYS_STR = '1' where SYS_ID = 12002");
        reference::InitDDS();
        FillLihPercent();
        ReadAddOnRate();
        reference::ReadObUnits();
        reference::ReadRegInfo();
        // These session values come back in the document: the user as OperatorID, the unit as
        // OperatorUnitID and the prefix as Prefix. Tests that need another unit overwrite it
        // before they build.
        Session().currentUserId = 1;
        Session().userUnit = 0;
        Session().unitPrefix = "ОБ"_w;
        // Refusals are recorded instead of raised, so a test can check both the text and that
        // there was exactly one. The handler keeps a pointer to the fixture, which is valid
        // because list_ is a member of the same object.
        list_.OnError = [this](const std::string& text) { errors_.push_back(text); };
    }

    // The data manager and the module state are shared by the whole process, so they are cleared
    // here and not left to the destructor of the fixture. SetUp builds them again.
    void TearDown() override {
        plexa::ModuleState::Instance().Reset();
        data::SetDataManager(nullptr);
    }

    // Works only between SetUp and TearDown, since it takes the database from the current data
    // manager.
    static void exec(const std::string& sql) { test::ExecuteDirect(data::DataManager().database(), sql); }

    // The tests fill this by position, as in {kSketch, 5, "first", 1}, so a new field belongs at
    // the end; one put in the middle would shift the values of existing calls.
    struct TOrder {
        int tax;
        double price;
        std::string text;
        // The first sort key of a loaded list. Orders that leave it at 0 are told apart by their
        // id, that is, by the order in which they were added.
        int toNo = 0;
        int perId = kPerson;
        // 1 is an ordinary order. 2 is used together with the tax for interest amounts, where the
        // price itself is the interest.
        int type = 1;
        // 0 stands for no due date and is stored as null.
        TDateTime mustPay = 0;
    };

    // Inserts an open order, payable for another 30 days; returns its id.
    int add(const TOrder& order) {
        // Ids rise with each call, which lets a test foresee the order of rows with equal TO_NO.
        const int id = nextId_++;
        data::TSimpleQuery q(&data::DataManager().database());
        q.paramByName("TO_ID").setAsInteger(id);
        q.paramByName("TO_TAXID").setAsInteger(order.tax);
        q.paramByName("TO_PERID").setAsInteger(order.perId);
        q.paramByName("TO_PRICE").setAsFloat(order.price);
        q.paramByName("TO_TEXT").setAsString(order.text);
        q.paramByName("TO_NO").setAsInteger(order.toNo);
        q.paramByName("TO_TYPE").setAsInteger(order.type);
        q.paramByName("TO_VALIDDATE").setAsDateTime(dates::workstationNow() + 30);
        if (order.mustPay != 0) q.paramByName("TO_MUSTPAYDATE").setAsDateTime(order.mustPay);
        else q.paramByName("TO_MUSTPAYDATE").setNull();
        // The quantity is fixed at 4, so the single price is a quarter of the price: an order of
        // 10 has 2.5, which a double holds exactly and a test can compare with EXPECT_EQ.
        q.paramByName("TO_SINGLEPRICE").setAsFloat(order.price / 4);
        q.paramByName("TO_QUANTITY").setAsFloat(4);
        q.paramByName("TO_MEASURE").setAsString(std::string("бр."_w));
        q.run("insert into TAXORDERS (TO_ID, TO_TAXID, TO_PERID, TO_PRICE, TO_TEXT, TO_NO, TO_TYPE, TO_VALIDDATE, "
              "TO_MUSTPAYDATE, TO_SINGLEPRICE, TO_QUANTITY, TO_MEASURE) values (:TO_ID, :TO_TAXID, :TO_PERID, "
              ":TO_PRICE, :TO_TEXT, :TO_NO, :TO_TYPE, :TO_VALIDDATE, :TO_MUSTPAYDATE, :TO_SINGLEPRICE, "
              ":TO_QUANTITY, :TO_MEASURE)",
              false);
        return id;
    }

    // Gives the ids as a comma-separated list without spaces, {1, 2} as "1,2", and an empty string
    // for no ids.
    static std::string List(const std::vector<int>& ids) {
        std::string text;
        for (int id : ids) text += (text.empty() ? "" : ",") + std::to_string(id);
        return text;
    }

    std::vector<int> loadedIds() const {
        std::vector<int> ids;
        for (std::size_t i = 0; i < list_.Count(); ++i) ids.push_back(list_.Order(i).OrderID);
        return ids;
    }

    // Loads the orders into a cleared list and builds the document.
    bool build(const std::vector<int>& ids) {
        // InitListFromList adds to what is already loaded, so without Clear a second build in the
        // same test would also contain the orders of the first. A false result covers both a
        // refusal and nothing to pay; errors_ tells them apart.
        list_.Clear();
        list_.InitListFromList(List(ids), true);
        return list_.BuildDocument(header_);
    }

    // Static because SetUpTestSuite sets it before any fixture object exists.
    static std::string path_;
    int nextId_ = 1000;
    TTaxOrdersList list_;
    TInvoiceHeader header_;
    std::vector<std::string> errors_;
};
std::string PaymentPreparationTest::path_;

TEST_F(PaymentPreparationTest, LoadsOnlyOpenPayableOrdersInNumberOrderOnce) {
    // Added first but numbered 2, so neither the order of adding nor the ids give the expected
    // result. The four loaded rows sort as (1, 1001), (1, 1002), (2, 1000), (3, 1006), by TO_NO
    // and then id. The orders that must stay out have TO_NO 0 and would show up at the front.
    const int third = add({kSketch, 5, "third", 2});
    const int first = add({kSketch, 5, "first", 1});
    const int second = add({kSketch, 5, "second", 1});
    const int paid = add({kSketch, 5, "paid"});
    const int cancelled = add({kSketch, 5, "cancelled"});
    const int reserved = add({kSketch, 5, "reserved"});
    const int notReserved = add({kSketch, 5, "TO_WPID null", 3});
    const int expired = add({kSketch, 5, "expired"});
    const int lastDay = add({kSketch, 5, "valid until today"});
    const int inactive = add({kInactive, 5, "inactive tax"});
    const int inactiveGroup = add({kInactiveGroup, 5, "inactive group"});
    const int hostGroup = add({kSketch, 5, "group 1000000"});
    exec("update TAXORDERS set TO_PAID = 'T' where TO_ID = " + std::to_string(paid));
    exec("update TAXORDERS set TO_ANUL = 'T' where TO_ID = " + std::to_string(cancelled));
    // A value of 5 marks the order as reserved and keeps it out. The null set on the next line
    // must not, although in SQL a plain comparison with null is never true.
    exec("update TAXORDERS set TO_WPID = 5 where TO_ID = " + std::to_string(reserved));
    exec("update TAXORDERS set TO_WPID = null where TO_ID = " + std::to_string(notReserved));
    exec("update TAXORDERS set TO_VALIDDATE = current_timestamp - 1 where TO_ID = " + std::to_string(expired));
    // In Firebird 'TODAY' is the current date without a time of day. This order is absent from the
    // expected list, so a validity of today is no longer enough for payment.
    exec("update TAXORDERS set TO_VALIDDATE = 'TODAY' where TO_ID = " + std::to_string(lastDay));
    exec("update TAXORDERS set TO_GROUP = 1000000 where TO_ID = " + std::to_string(hostGroup));

    // The list also contains an id with no order, 99999, the id of the third order twice, and
    // spaces at both ends. None of these may cause a failure or an extra row.
    list_.InitListFromList(" " + List({third, paid, cancelled, reserved, notReserved, expired, lastDay, inactive,
                                       inactiveGroup, hostGroup, 99999, second, first, third}) + " ",
                           true);
    EXPECT_EQ(loadedIds(), (std::vector<int>{first, second, third, notReserved}))
        << "TO_NO, then TO_ID; the same id twice is loaded once";
    EXPECT_EQ(list_.PerID(), kPerson);

    // Both ids are in the list from the first call, so the count stays 4: duplicates are dropped
    // across calls and not just within one string.
    list_.InitListFromList(List({second, first}), true);
    EXPECT_EQ(list_.Count(), 4u) << "orders already in the list are not loaded again";

    // After Clear the payer is -1, which means none, so the next load can choose a new one.
    list_.Clear();
    EXPECT_EQ(list_.Count(), 0u);
    EXPECT_EQ(list_.PerID(), -1);
    EXPECT_EQ(list_.LoadedPerID(), -1);
}

TEST_F(PaymentPreparationTest, ManyOrdersInOneListKeepTheirOrder) {
    // More identifiers than one statement takes: the rows of all statements
    // still come as one sequence in TO_NO order.
    std::vector<int> ids;
    // The ids are foreseen from nextId_, which the block below uses but does not advance. Calling
    // add() later in this test would hand out the same ids again.
    for (int i = 0; i < 1100; ++i) ids.push_back(nextId_ + i);
    // TO_NO runs against the ids: the order with id 1000 has number 1100 and the last one, 2099,
    // has number 1. If the rows of several statements were merely put one after another, the ids
    // of the first statement would come first and the comparison below would fail.
    exec("execute block as declare i integer = 0; begin while (i < 1100) do begin "
         "insert into TAXORDERS (TO_ID, TO_TAXID, TO_PERID, TO_PRICE, TO_TEXT, TO_NO, TO_VALIDDATE) values (" +
         std::to_string(nextId_) + " + :i, 7, 2, 1, 'x', 1100 - :i, current_timestamp + 30); i = i + 1; end end");
    list_.InitListFromList(List(ids), true);
    ASSERT_EQ(list_.Count(), 1100u);
    // An assertion that stops at the first wrong position, because one misplaced row could
    // otherwise report up to 1100 failures.
    for (std::size_t i = 0; i < list_.Count(); ++i) ASSERT_EQ(list_.Order(i).OrderID, ids[1099 - i]) << i;
}

TEST_F(PaymentPreparationTest, ThePayerIsTheOneOfTheFirstRow) {
    // The firm's order has the lower TO_NO but is named second in the list passed to build. The
    // payer therefore follows the sorted rows and not the sequence of the ids.
    const int firms = add({kSketch, 5, "firm's", 1, kFirm});
    const int persons = add({kSketch, 5, "person's", 2, kPerson});
    ASSERT_TRUE(build({persons, firms}));
    EXPECT_EQ(list_.PerID(), kFirm);
    EXPECT_EQ(header_.PerID, kFirm);
    EXPECT_EQ(header_.LineCount(), 2u) << "orders of other payers go into the same document";
    EXPECT_EQ(list_.Payer().Kind, 'F');
    EXPECT_EQ(list_.Payer().Name, "Строител \"Бор\" ООД"_w);
    EXPECT_EQ(header_.PaidBy, "Петър Стоянов Петров"_w) << "a firm pays through its representative";

    // The same list is used again for a person, which also shows that the firm and its
    // representative do not remain from the first build.
    ASSERT_TRUE(build({persons}));
    EXPECT_EQ(list_.Payer().Kind, 'T');
    EXPECT_EQ(header_.PaidBy, "Иван Петров Иванов"_w) << "a person pays in person";
}

TEST_F(PaymentPreparationTest, TheHeaderAndATaxLineCarryEveryValue) {
    const int brochure = add({kBrochure, 10, "Брошура"_w.data(), 1});
    const int sketch = add({kSketch, 7, "Скица"_w.data(), 2});
    // Taken just before the build so that PayDate can be compared with it. Dates count in days, so
    // the tolerance of 1/1440 is one minute.
    const TDateTime before = dates::workstationNow();
    ASSERT_TRUE(build({brochure, sketch}));
    EXPECT_TRUE(errors_.empty());

    EXPECT_EQ(header_.InvoiceID, 0);
    EXPECT_EQ(header_.PerID, kPerson);
    EXPECT_EQ(header_.PayID, 0);
    EXPECT_EQ(header_.PayType, "T");
    EXPECT_EQ(header_.PayWay, "C");
    EXPECT_EQ(header_.Comment, "");
    EXPECT_EQ(header_.PayText, "Плащане на такси"_w);
    EXPECT_EQ(header_.OperatorID, 1);
    EXPECT_EQ(header_.MunicipalityMol, "") << "documents in the municipality's name";
    EXPECT_EQ(header_.Factor, 1);
    EXPECT_NEAR(header_.PayDate, before, 1.0 / 1440) << "the operating date, which is not in use: now";
    EXPECT_EQ(header_.RealPayDate, header_.PayDate);
    EXPECT_EQ(header_.VATEventDate, header_.PayDate);
    EXPECT_EQ(header_.Prefix, "ОБ"_w);
    EXPECT_EQ(header_.OperatorUnitID, 0);
    EXPECT_TRUE(header_.IncludeInVATLedger);
    EXPECT_EQ(header_.NoVATReasons, "чл. 3, ал. 5 от ЗДДС"_w);
    // 10 for the brochure and 7 for the sketch make 17. Only the 10 carries VAT, 20 % of it being
    // 2, so the base splits into 10 with VAT and 7 without, and the total is 17 + 2 = 19.
    EXPECT_EQ(header_.SumWithoutVAT, 17.0);
    EXPECT_EQ(header_.VAT, 2.0);
    EXPECT_EQ(header_.Interest, 0.0);
    EXPECT_EQ(header_.VATBase, 10.0);
    EXPECT_EQ(header_.BaseWithoutVAT, 7.0);
    EXPECT_EQ(header_.Total, 19.0);
    EXPECT_EQ(header_.PaidOrderIDs(), (std::vector<int32_t>{brochure, sketch}));

    ASSERT_EQ(header_.LineCount(), 2u);
    const TInvoiceDetail& line = header_.Lines[0];
    EXPECT_EQ(line.LineNo, 1);
    EXPECT_EQ(line.OrderID, brochure);
    EXPECT_EQ(line.PaidOrderID, brochure);
    EXPECT_EQ(line.Amount, 10.0);
    EXPECT_EQ(line.VAT, 2.0);
    EXPECT_EQ(line.VATRate, 20.0);
    EXPECT_EQ(line.Interest, 0.0);
    EXPECT_EQ(line.Total, 12.0);
    EXPECT_EQ(line.Text, "Брошура"_w);
    // The third value is not among the columns the fixture fills in TAXI: tax 921 is entered with
    // 4533 and 240400 alone and still gets 1003. It has to be found from other data.
    EXPECT_EQ(line.Account, (TTaxAccount{"7320", "240400", "1003"}));
    EXPECT_EQ(line.VATAccount, (TTaxAccount{"4532", "453200", "1003"}));
    EXPECT_EQ(line.InterestAccount, TTaxAccount{});
    EXPECT_EQ(line.PeriodStart, 0);
    EXPECT_EQ(line.PeriodEnd, 0);
    EXPECT_EQ(line.TaxID, kBrochure);
    EXPECT_EQ(line.SubType, 'A');
    EXPECT_EQ(line.SinglePrice, 2.5);
    EXPECT_EQ(line.Quantity, 4.0);
    EXPECT_EQ(line.Measure, "бр."_w);
    EXPECT_EQ(line.Factor, 0.0);
    EXPECT_EQ(line.UnitID, 0);
    EXPECT_EQ(line.VATUnitID, 0);
    EXPECT_EQ(line.InterestUnitID, 0);
    EXPECT_EQ(line.DealKindCode, "01");
    EXPECT_EQ(line.DealKindText, "Доставка на стоки"_w);

    const TInvoiceDetail& plain = header_.Lines[1];
    EXPECT_EQ(plain.LineNo, 2);
    EXPECT_EQ(plain.VAT, 0.0);
    EXPECT_EQ(plain.Total, 7.0);
    EXPECT_EQ(plain.Account, (TTaxAccount{"7312", "271100", "1002"}));
    EXPECT_EQ(plain.VATAccount, (TTaxAccount{"", "", ""}));
    EXPECT_EQ(plain.DealKindCode, "02");
}

TEST_F(PaymentPreparationTest, TheVATIsWorkedOutPerRateFromTheRoundedBase) {
    // The table separates two roundings: lines keep their VAT unrounded, while the header rounds
    // one amount per rate, taken from the sum of the bases at that rate.
    const struct {
        const char* name;
        std::vector<std::pair<int, double>> orders;  // tax, price
        // Compared exactly, so the expected values are written as price * rate / 100 in that
        // sequence of operations. Another sequence could differ in the last bit.
        std::vector<double> lineVAT;
        double vatBase, vat, total;
    } cases[] = {
        // Each line keeps its unrounded VAT; the header's is 20 % of 20.01.
        {"10.00 and 10.01 at 20 %", {{kBrochure, 10.00}, {kBrochure, 10.01}}, {2.0, 10.01 * 20 / 100}, 20.01, 4.00,
         24.01},
        // 2.002 and 0.9045 become 2.00 and 0.90; the last line's rate alone
        // would give 9 % of 20.06 = 1.81.
        {"20 % and 9 %", {{kBrochure, 10.01}, {kStay, 10.05}}, {10.01 * 20 / 100, 10.05 * 9 / 100}, 20.06, 2.90,
         22.96},
        {"no VAT", {{kSketch, 3.10}, {kSketch, 0.20}}, {0, 0}, 0, 0, 3.30},
    };
    for (const auto& c : cases) {
        std::vector<int> ids;
        // The name of the case becomes the text of its orders. TO_NO stays 0, so the lines follow
        // the ids and match lineVAT by position.
        for (const auto& [tax, price] : c.orders) ids.push_back(add({tax, price, c.name}));
        ASSERT_TRUE(build(ids)) << c.name;
        ASSERT_EQ(header_.LineCount(), c.lineVAT.size()) << c.name;
        for (std::size_t i = 0; i < c.lineVAT.size(); ++i) {
            EXPECT_EQ(header_.Lines[i].VAT, c.lineVAT[i]) << c.name << " line " << i;
            // The line total is rounded although its VAT is not: 10.01 + 2.002 = 12.012 gives
            // 12.01.
            EXPECT_EQ(header_.Lines[i].Total, RoundCents(header_.Lines[i].Amount + c.lineVAT[i])) << c.name;
        }
        EXPECT_EQ(header_.VATBase, c.vatBase) << c.name;
        // The VAT and the total are sums of rounded amounts, such as 2.00 + 0.90, and may differ
        // from the written number in the last bits. The base above is still compared exactly.
        EXPECT_DOUBLE_EQ(header_.VAT, c.vat) << c.name;
        EXPECT_DOUBLE_EQ(header_.Total, c.total) << c.name;
    }
}

TEST_F(PaymentPreparationTest, AnOrderBelowACentIsSkipped) {
    // 0.004 rounds to 0.00, so there is nothing to put on a line, yet the order is loaded like any
    // other.
    const int tiny = add({kSketch, 0.004, "tiny", 1});
    const int real = add({kSketch, 5, "real", 2});
    ASSERT_TRUE(build({tiny, real}));
    ASSERT_EQ(header_.LineCount(), 1u);
    EXPECT_EQ(header_.Lines[0].OrderID, real);
    EXPECT_EQ(header_.PaidOrderIDs(), std::vector<int32_t>{real}) << "the skipped order stays open";

    // The calls from here on show the ways to get false without a refusal: only an amount below a
    // cent, an id with no open order, and a blank list. A caller cannot take false alone as an
    // error.
    EXPECT_FALSE(build({tiny})) << "nothing to pay";
    EXPECT_TRUE(errors_.empty()) << "and no refusal";
    EXPECT_FALSE(build({99999})) << "no open order";
    EXPECT_TRUE(errors_.empty());
    list_.Clear();
    list_.InitListFromList("  ", true);
    EXPECT_FALSE(list_.BuildDocument(header_)) << "an empty list";
    EXPECT_TRUE(errors_.empty());
}

TEST_F(PaymentPreparationTest, AnOverdueOrderGivesATaxLineAndAnInterestLine) {
    const int overdue = add({kFromDate, 100, "Акт 12"_w.data(), 0, kPerson, 1, dates::encodeDate(2023, 3, 15)});
    ASSERT_TRUE(build({overdue}));
    // Read from the list and not written as a number, because the interest on an unpaid order
    // depends on the day the test runs. The check that it exceeds a cent makes sure that there is
    // an interest line to look at.
    const double interest = list_.Order(0).Interest;
    ASSERT_GT(interest, 0.01);
    ASSERT_EQ(header_.LineCount(), 2u);

    const TInvoiceDetail& tax = header_.Lines[0];
    EXPECT_EQ(tax.OrderID, overdue);
    EXPECT_EQ(tax.Amount, 100.0);
    EXPECT_EQ(tax.Interest, 0.0);
    EXPECT_EQ(tax.Text, "Акт 12"_w);

    // The interest line holds its money in Interest and leaves Amount at 0, so the two sums in the
    // header do not count it twice. Its own Interest stays unrounded and only Total is rounded.
    const TInvoiceDetail& line = header_.Lines[1];
    EXPECT_EQ(line.LineNo, 2);
    EXPECT_EQ(line.OrderID, 0) << "an interest line names no order";
    EXPECT_EQ(line.PaidOrderID, overdue) << "but pays it";
    EXPECT_EQ(line.TaxID, 0);
    EXPECT_EQ(line.Amount, 0.0);
    EXPECT_EQ(line.VAT, 0.0);
    EXPECT_EQ(line.Interest, interest);
    EXPECT_EQ(line.Total, RoundCents(interest));
    EXPECT_EQ(line.Text, "Лихви към Акт 12"_w);
    EXPECT_EQ(line.Account, TTaxAccount{});
    EXPECT_EQ(line.InterestAccount, (TTaxAccount{"7621", "449000", "1001"}));
    EXPECT_EQ(line.VATAccount, (TTaxAccount{"", "", ""})) << "the accounts of VAT on interest";
    EXPECT_EQ(line.SinglePrice, 0.0);
    EXPECT_EQ(line.Quantity, 0.0);
    EXPECT_EQ(line.Measure, "");
    EXPECT_EQ(line.SubType, 'A');

    EXPECT_EQ(header_.Interest, RoundCents(interest));
    EXPECT_EQ(header_.BaseWithoutVAT, RoundCents(100 + interest)) << "an interest line's base is its interest";
    EXPECT_DOUBLE_EQ(header_.Total, 100 + RoundCents(interest));
    // Two lines pay the same order, but its id is listed once.
    EXPECT_EQ(header_.PaidOrderIDs(), std::vector<int32_t>{overdue});
}

TEST_F(PaymentPreparationTest, AnInterestOrderGivesOneInterestLine) {
    // Type 2 with a price of 12.34 and no due date: the price goes straight to Interest, no tax
    // line is made, and the text is used without the words that a line of accrued interest puts in
    // front.
    const int amount = add({kInterestAmount, 12.34, "Лихва по акт 5"_w.data(), 0, kPerson, 2});
    ASSERT_TRUE(build({amount}));
    ASSERT_EQ(header_.LineCount(), 1u);
    const TInvoiceDetail& line = header_.Lines[0];
    EXPECT_EQ(line.OrderID, 0);
    EXPECT_EQ(line.PaidOrderID, amount);
    EXPECT_EQ(line.Interest, 12.34) << "its price";
    EXPECT_EQ(line.Total, 12.34);
    EXPECT_EQ(line.Text, "Лихва по акт 5"_w) << "its own text";
    EXPECT_EQ(line.InterestAccount, (TTaxAccount{"7621", "449000", "1001"}));
    EXPECT_EQ(header_.Interest, 12.34);
    EXPECT_EQ(header_.SumWithoutVAT, 0.0);
}

TEST_F(PaymentPreparationTest, EveryCheckRefusesWithItsText) {
    const struct {
        const char* name;
        // The position in this vector becomes both TO_NO and the number in the order's text. The
        // first tax is thus checked first, and "case 0" in a refusal names it.
        std::vector<int> taxes;
        std::string text;
        // 0 unless the case is about the unit; the missing unit is given as -1.
        int userUnit = 0;
    } cases[] = {
        {"VAT without a VAT partition", {kNoVATPartition},
         std::string("Няма посочени сметки ДДС за такса "_w) + "case 0" + CR},
        {"VAT on two partitions", {kBrochure, kOtherVATPartition},
         std::string("Една фактура не може да съдържа такси, чието ДДС се осчетоводява по различни сметка и партида."_w)},
        {"outside the ledger, then VAT", {kGuarantee, kBrochure},
         std::string("Фактура, съдържащата такса, която не се включва в ДДС дневника трябва да се плати самостоятелно."_w)},
        {"VAT, then outside the ledger", {kBrochure, kGuarantee},
         std::string("Фактура, съдържащата такса, която не се включва в ДДС дневника трябва да се плати самостоятелно."_w)},
        {"VAT outside the ledger with a tax inside", {kSketch, kVATOutsideLedger},
         std::string("Фактура, съдържащата такса, която не се включва в ДДС дневника трябва да се плати самостоятелно."_w)},
        {"interest without an interest partition", {kNoInterestPartition},
         std::string("Няма посочени сметки Лихви за такса "_w) + "case 0" + CR},
        {"the operator's unit is missing", {kCertificate},
         CR + std::string("Потребителят няма коркенто поделение за регистрирания потребител."_w), -1},
        {"the first failure ends the pass", {kNoVATPartition, kNoInterestPartition},
         std::string("Няма посочени сметки ДДС за такса "_w) + "case 0" + CR},
    };
    for (const auto& c : cases) {
        // The recorder keeps adding to the vector, so the text of the previous case would
        // otherwise still be in it.
        errors_.clear();
        Session().userUnit = c.userUnit;
        std::vector<int> ids;
        // All these orders are long overdue, so that the tax without an interest partition has
        // interest to book and its check is reached. The other cases are refused for their own
        // reasons regardless.
        for (std::size_t i = 0; i < c.taxes.size(); ++i)
            ids.push_back(add({c.taxes[i], 10, "case " + std::to_string(i), static_cast<int>(i), kPerson, 1,
                               dates::encodeDate(2023, 3, 15)}));
        EXPECT_FALSE(build(ids)) << c.name;
        // The whole vector is compared, so a second text would fail the test. In the last case
        // both taxes are faulty and only the first one is reported.
        EXPECT_EQ(errors_, std::vector<std::string>{c.text}) << c.name;
    }
}

// Uses the list of the session instead of the fixture's own, with the handler that raises. The
// refusal then leaves BuildDocument as an exception, its text prefixed with the name of the
// callback.
TEST_F(PaymentPreparationTest, TheSessionsHandlerRaisesPreparePaymentError) {
    CreateTaxOrdersList(api::TCallbackClass::PreparePaymentError);
    TTaxOrdersList* list = TaxOrdersList();
    ASSERT_NE(list, nullptr);
    const int id = add({kNoVATPartition, 10, "X"});
    list->InitListFromList(std::to_string(id), true);
    TInvoiceHeader header;
    EXPECT_EQ(test::ErrorOf<EPlexaNoUIException>([&] { list->BuildDocument(header); }),
              "PreparePaymentError: " + std::string("Няма посочени сметки ДДС за такса X"_w) + CR);
    // After the release the accessor returns null, so the pointer taken above must not be used any
    // more.
    ReleaseTaxOrdersList();
    EXPECT_EQ(TaxOrdersList(), nullptr);
}

TEST_F(PaymentPreparationTest, ATaxOutsideTheLedgerWithTaxesWithoutVATKeepsTheDocumentOutOfIt) {
    // Three taxes with two different reasons: the sketch and the capitals tax differ only in case.
    // The sketch has the lower TO_NO, so its spelling is the one kept.
    const int guarantee = add({kGuarantee, 100, "guarantee", 1});
    const int sketch = add({kSketch, 5, "sketch", 2});
    const int capitals = add({kCapitalReason, 5, "capitals", 3});
    ASSERT_TRUE(build({guarantee, sketch, capitals}));
    EXPECT_TRUE(errors_.empty());
    EXPECT_FALSE(header_.IncludeInVATLedger);
    EXPECT_EQ(header_.NoVATReasons, "чл. 3, ал. 5 от ЗДДС, чл. 45 от ЗДДС"_w)
        << "distinct without regard to case, sorted, the first spelling kept";

    // The same header is filled again, which shows that the ledger flag is set anew by each build
    // and does not stay false.
    ASSERT_TRUE(build({sketch}));
    EXPECT_TRUE(header_.IncludeInVATLedger);
}

TEST_F(PaymentPreparationTest, LinesCarryTheUnitsOfTheirTaxes) {
    Session().userUnit = kUnit;
    const TDateTime due = dates::encodeDate(2023, 3, 15);
    // The overdue rent gives two lines and the stay one, hence three lines below. The units in the
    // remarks are those of the amount, the interest and the VAT; -100 is replaced by the unit of
    // the operator, while 1 is taken as it is.
    const int rent = add({kRent, 120, "rent", 1, kPerson, 1, due});  // units -100, -100, 0
    const int stay = add({kStay, 25, "stay", 2});                    // units 1, 0, 1
    ASSERT_TRUE(build({rent, stay}));
    ASSERT_EQ(header_.LineCount(), 3u);
    EXPECT_EQ(header_.Lines[0].UnitID, kUnit) << "-100: the operator's unit";
    EXPECT_EQ(header_.Lines[0].VATUnitID, 0);
    EXPECT_EQ(header_.Lines[0].DealKindText, "Наем"_w);
    EXPECT_EQ(header_.Lines[1].Text, "Лихви към rent"_w);
    EXPECT_EQ(header_.Lines[1].InterestUnitID, kUnit);
    EXPECT_EQ(header_.Lines[1].UnitID, 0);
    EXPECT_EQ(header_.Lines[1].DealKindText, "Наем"_w) << "the interest line has the tax's deal kind";
    EXPECT_EQ(header_.Lines[1].VATAccount, (TTaxAccount{"4532", "453200", "1003"}));
    EXPECT_EQ(header_.Lines[2].UnitID, 1);
    EXPECT_EQ(header_.Lines[2].VATUnitID, 1);
    EXPECT_EQ(header_.OperatorUnitID, kUnit);

    exec("update SYSTEM_STRINGS set SYS_STR = '0' where SYS_ID = 12002");
    // The setting is held in memory, so changing the row alone has no effect until it is read
    // again.
    reference::ReadObUnits();
    Session().userUnit = -1;
    ASSERT_TRUE(build({rent, stay})) << "without work by units a missing unit does not matter";
    for (const TInvoiceDetail& line : header_.Lines) {
        EXPECT_EQ(line.UnitID, 0);
        EXPECT_EQ(line.VATUnitID, 0);
        EXPECT_EQ(line.InterestUnitID, 0);
    }
}

TEST_F(PaymentPreparationTest, DocumentsInTheUnitsNameCarryItsRepresentative) {
    InstallationSettings().issueInUnitName = true;
    const int id = add({kSketch, 5, "sketch"});
    // A copy and not a reference, because the build is then checked for leaving the shared
    // registration data as they were. A reference would compare the data with themselves.
    const reference::TRegInfo before = reference::RegInfo();
    ASSERT_EQ(before.MolName, "Иван Петров Иванов"_w);

    Session().userUnit = kUnit;
    ASSERT_TRUE(build({id}));
    EXPECT_EQ(header_.MunicipalityMol, "Стоян Георгиев Колев"_w) << "the representative of unit 1";
    // Using the unit's representative must touch only the document. If these shared fields were
    // changed, later documents would carry the wrong name.
    const reference::TRegInfo& after = reference::RegInfo();
    EXPECT_EQ(after.Name, before.Name);
    EXPECT_EQ(after.EGN, before.EGN);
    EXPECT_EQ(after.MolName, before.MolName);
    EXPECT_EQ(after.MolList, before.MolList);
    EXPECT_EQ(after.MolCount, before.MolCount);
    EXPECT_EQ(after.Account, before.Account);
    EXPECT_EQ(after.IBAN, before.IBAN);

    Session().userUnit = 0;
    ASSERT_TRUE(build({id}));
    EXPECT_EQ(header_.MunicipalityMol, before.MolName) << "an operator of the municipality";

    // With the setting off the name stays empty even for an operator who has a unit.
    InstallationSettings().issueInUnitName = false;
    Session().userUnit = kUnit;
    ASSERT_TRUE(build({id}));
    EXPECT_EQ(header_.MunicipalityMol, "");
}

// The lookup is static and needs no loaded list. A tax without VAT and a tax that does not exist
// both give three empty strings and not a failure, and VAT on interest uses the VAT accounts of
// the rent.
TEST_F(PaymentPreparationTest, AccountsOfATaxByKind) {
    const struct {
        int tax;
        TTaxAccountKind kind;
        TTaxAccount account;
    } cases[] = {
        {kRent, TTaxAccountKind::Amount, {"7321", "240500", "1003"}},
        {kRent, TTaxAccountKind::Interest, {"7623", "249100", "1003"}},
        {kRent, TTaxAccountKind::VAT, {"4532", "453200", "1003"}},
        {kRent, TTaxAccountKind::VATOnInterest, {"4532", "453200", "1003"}},
        {kFromDate, TTaxAccountKind::Interest, {"7621", "449000", "1001"}},
        {kFromDate, TTaxAccountKind::VAT, {"", "", ""}},
        {kOtherVATPartition, TTaxAccountKind::VAT, {"4533", "240400", "1003"}},
        {99999, TTaxAccountKind::Amount, {"", "", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TTaxOrdersList::GetTaxAccData(c.tax, c.kind), c.account)
            << c.tax << " kind " << static_cast<int>(c.kind);
}

}  // namespace
