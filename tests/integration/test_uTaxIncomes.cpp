// The takings of the sample installation as the cash desk keeps them: the
// income switch, a taking for every created order, the settlement of a
// payment document and its reversal, each all or nothing, and the operations
// on the takings tables.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/ConnectionFactory.h"
#include "platform/Cp1251.h"
#include "platform/DebugTrace.h"
#include "platform/ModuleState.h"
#include "reference/uCommonDBChecks.h"
#include "reference/uDDSValues.h"
#include "reference/uSystemString.h"
#include "session/SessionState.h"
#include "support/ErrorOf.h"
#include "support/TestDatabase.h"
#include "takings/uIncomeConnection.h"
#include "takings/uTakingManager.h"
#include "payments/SettlementsDue.h"
#include "takings/PendingSettlements.h"
#include "takings/TakingSettlement.h"
#include "takings/uTaxIncomes.h"
#include "taxorders/TaxOrderCreation.h"

namespace {

using namespace plexa;
using namespace plexa::takings;

// Sample catalogue: 5 rent with VAT group 1201 (20 %), 6 a certificate at 5.
constexpr int kRent = 5, kCertificate = 6;
// kUser is the session's user, whom expected rows and annulments carry. The documents written
// below carry operator 1, so the tests can tell whose id was stored.
constexpr int kPayer = 2, kUser = 3;
// Payment rows of these amounts are refused by a trigger of the test
// database: a payment row of 66.66, an annulment entry of -44.44, an
// expected row of 13.13; so are links of the taking 0.
constexpr double kRefusedPayment = 66.66, kRefusedAnnulment = 44.44, kRefusedExpected = 13.13;
// Several SQL texts below spell this id out as 500, so a change here has to be made there too.
constexpr int kDocument = 500;

// All tests share one database file, made once for the suite, and their work is really committed.
// They are kept apart by SetUp, which empties the tables and turns the switches on, and by
// TearDown, which drops the state held by the process.
class TaxIncomesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        path_ = test::CreateSchemaDatabase("takings", true);
        // The temporary folder of the income procedure goes into the test's.
        const char* tmp = std::getenv("TMPDIR");
        // The value is copied because the setenv that follows may make the pointer from getenv
        // invalid. The optional keeps "not set" apart from "set but empty" for the restoring.
        savedTmp_ = tmp ? std::optional<std::string>(tmp) : std::nullopt;
        setenv("TMPDIR", test::TestFolder().c_str(), 1);
        auto db = test::OpenDatabase(path_);
        // The triggers make the server itself refuse chosen rows, so a failure can be placed at a
        // chosen step. The annulment is matched by its negative amount: a payment of 44.44 passes
        // and its reversal of -44.44 is refused.
        for (const char* sql : {
                 "create exception E_TEST_REFUSED 'refused by the test trigger'",
                 "create trigger PAYTAKING_BI_TEST for PAYTAKING active before insert position 5 as begin "
                 "if (NEW.PT_PAYSUM = 66.66 or NEW.PT_PAYSUM = -44.44 or NEW.PT_EXPECTEDSUM = 13.13) then "
                 "exception E_TEST_REFUSED; end",
                 "create trigger TTO_BI_TEST for TAKINGTAXORDER active before insert as begin "
                 "if (NEW.TTO_TID = 0) then exception E_TEST_REFUSED; end",
             })
            test::ExecuteDirect(*db, sql);
    }
    static void TearDownTestSuite() {
        if (savedTmp_) setenv("TMPDIR", savedTmp_->c_str(), 1);
        else unsetenv("TMPDIR");
    }
    void SetUp() override {
        data::OpenLibraryConnection("", 3050, path_, "", "SYSDBA");
        // Rows that refer to others go first: PAYTAKING and TAKINGTAXORDER before TAKING, INDETAIL
        // before INVOICES.
        for (const char* table : {"PAYTAKING", "TAKINGTAXORDER", "TAKING", "INDETAIL", "INVOICES", "DAYPAYMENTS",
                                  "TAXORDERS"})
            exec(std::string("delete from ") + table);
        // Some tests store '0' in one of the two switches, and that would last in the shared file.
        exec("update SYSTEM_STRINGS set SYS_STR = '1' where SYS_ID in (14001, 14002)");
        reference::InitDDS();
        // The takings made by a test carry this user as T_OPERATORID, and INCUSERS receives the
        // name under the same id.
        Session().currentUserId = kUser;
        Session().operatorName = "Елена Димитрова"_ws;
    }
    // This runs after a failed test too, so a shifted clock or an open trace does not reach the
    // next one. The reset also forgets the decided income switch, which lets the next test decide
    // it anew.
    void TearDown() override {
        dates::setClockShift(0);
        SetDebugTraceEnabled(false);
        unsetenv("PLEXA_TRACE_FILE");
        ModuleState::Instance().Reset();
        data::SetDataManager(nullptr);
    }

    static void exec(const std::string& sql) { test::ExecuteDirect(data::DataManager().database(), sql); }

    // The rows of a select, each row's columns joined with "|".
    static std::vector<std::string> rows(const std::string& sql) {
        // A null column is written as "null" and an empty text as nothing, so the columns 150,
        // null and an empty text give "150|null|".
        data::TSimpleQuery q(&data::DataManager().database());
        data::TDataSet& set = *q.run(sql, true);
        std::vector<std::string> out;
        for (set.first(); !set.eof(); set.next()) {
            std::string row;
            for (std::size_t i = 0; i < set.fieldCount(); ++i)
                row += (i ? "|" : "") + (set.field(i).isNull() ? std::string("null") : set.field(i).asString());
            out.push_back(row);
        }
        return out;
    }
    static std::string value(const std::string& sql) {
        const auto found = rows(sql);
        // The marker keeps "no row" apart from a row whose column is empty. Of several rows the
        // first is returned.
        return found.empty() ? std::string("<no row>") : found.front();
    }

    // The order goes through the real creation code. With withTaking false the handler is empty,
    // so the order exists without a taking, as one made while nobody listened. A refusal is thrown
    // by the error callback and ends the test.
    static int32_t createOrder(int taxId, double price, const std::string& text, bool withTaking = true) {
        taxorders::TInsertTaxOrderArgs args;
        args.TaxID = taxId;
        args.PerID = kPayer;
        args.Price = price;
        args.Text = text;
        args.ToDate = dates::encodeDate(2024, 3, 15);
        std::string textOut;
        return taxorders::TaxOrderCreation::InsertTaxOrder(
            args, textOut, [](const std::string& t) { throw Exception(t); },
            withTaking ? taxorders::TNewTaxOrderList::OrderCreatedHandler(TaxIncomes::IncomeNewTaxOrder)
                       : taxorders::TNewTaxOrderList::OrderCreatedHandler());
    }

    // A posted document as the payment leaves it: the header and one line
    // per entry (order id, amount, VAT, VAT rate, interest), numbered 1, 2, ...
    struct TLine {
        // The three amounts are separate: sum holds neither the VAT nor the interest, and the
        // line's total is all three added.
        int32_t orderId;
        double sum, dds, ddsPercent, interest;
    };
    // The header's total is the sum of all line totals. For the five lines of the settlement test
    // below that is 120 + 3.25 + 5 + 5 + 7.5 = 140.75, with 20 of it VAT.
    static void writeDocument(int id, const std::vector<TLine>& lines) {
        double total = 0, vat = 0;
        for (const TLine& l : lines) total += l.sum + l.dds + l.interest, vat += l.dds;
        // The stream writes six significant digits by default, so 140.75 is exact, but 12345.67
        // would reach the SQL as 12345.7. Keep the amounts of test documents short.
        std::ostringstream header;
        header << "insert into INVOICES (IN_ID, IN_PERID, IN_PAYTYPE, IN_PAYWAY, IN_PAYDATE, IN_PAYSUM, IN_PAYDDS, "
                  "IN_OPERATORID, IN_OPERATORNAME, IN_WAITPAY) values ("
               << id << ", " << kPayer << ", 'T', 'V', '14.03.2024 10:30', " << total << ", " << vat
               << ", 1, 'Maria Petrova', 0)";
        exec(header.str());
        // The position plus one becomes ID_NO, the line number by which a paid order points to its
        // line.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const TLine& l = lines[i];
            std::ostringstream line;
            line << "insert into INDETAIL (ID_ID, ID_NO, ID_VID, ID_SUM, ID_DDS, ID_DDSPERCENT, ID_LIHVI, ID_ALL, "
                    "ID_TEXT) values ("
                 << id << ", " << i + 1 << ", " << l.orderId << ", " << l.sum << ", " << l.dds << ", "
                 << l.ddsPercent << ", " << l.interest << ", " << l.sum + l.dds + l.interest << ", 'line "
                 << i + 1 << "')";
            exec(line.str());
        }
    }
    // The taking is found by the id of its order, so the tests need not keep the taking's id
    // themselves.
    static int32_t takingOf(int32_t orderId) { return TTaking::DBGetTakingIDByTaxOrderID(orderId); }

    static std::string path_;
    static std::optional<std::string> savedTmp_;
};
std::string TaxIncomesTest::path_;
std::optional<std::string> TaxIncomesTest::savedTmp_;

TEST(IncomeSwitch, LowestByteOfTheNumberDecides) {
    // 256 is 0x100, whose lowest byte is 0, so it is off; 257 is 0x101 and on; -1 has the lowest
    // byte 255 and is on. A text that is not a whole number is off, and "1.5" is not read as 1.
    const std::pair<const char*, bool> cases[] = {{"1", true},   {"0", false},  {"256", false}, {"257", true},
                                                  {"-1", true},  {"255", true}, {"", false},    {"abc", false},
                                                  {"1.5", false}};
    for (const auto& [text, on] : cases) EXPECT_EQ(IncomeConnection::SwitchOn(text), on) << '"' << text << '"';
}

TEST(PostedPayment, EveryPaidOrderSettlesByTheLineOfItsOwnAmount) {
    taxorders::TInvoiceHeader document;
    document.InvoiceID = 812;
    auto line = [&](int32_t orderId, int32_t paidOrderId) {
        taxorders::TInvoiceDetail detail;
        // The number is taken before the line is added, hence the plus one; the lines count from
        // 1.
        detail.LineNo = static_cast<int32_t>(document.Lines.size()) + 1;
        detail.OrderID = orderId;
        detail.PaidOrderID = paidOrderId;
        document.Lines.push_back(detail);
    };
    line(11, 11);  // an overdue tax order ...
    line(0, 11);   // ... and the interest on it
    line(0, 12);   // an interest order: its interest line is its amount
    line(13, 13);
    const TPostedPayment payment = TaxIncomes::PostedPaymentOf(document, "ПКO 9");
    EXPECT_EQ(payment.DocumentID, 812);
    EXPECT_EQ(payment.DocumentNumber, "ПКO 9");
    // Collecting pairs lets one comparison check the order ids, their lines, their sequence and
    // that nothing else is in the list.
    std::vector<std::pair<int32_t, int32_t>> settled;
    for (const TPaidOrder& order : payment.PaidOrders) settled.emplace_back(order.OrderID, order.LineNo);
    EXPECT_EQ(settled, (std::vector<std::pair<int32_t, int32_t>>{{11, 1}, {12, 3}, {13, 4}}));
}

TEST_F(TaxIncomesTest, WithTheSecondSwitchOffNothingHappens) {
    // The switch has to be stored before Initialise, which reads it once and keeps the answer.
    exec("update SYSTEM_STRINGS set SYS_STR = '0' where SYS_ID = 14002");
    IncomeConnection::Initialise();
    ASSERT_FALSE(IncomeConnection::Enabled());

    // The handler is still passed here, so the creation does call it and the handler itself has to
    // do nothing.
    const int32_t order = createOrder(kCertificate, 5, "");
    writeDocument(kDocument, {{order, 5, 0, 0, 0}});
    TaxIncomes::IncomePayment({kDocument, "ПКO 1"_ws, {{order, 1}}});
    // A payment row another application left on a taking of this document.
    exec("insert into TAKING (T_ID, T_TTID, T_APPCODE) values (77, 1, 'X')");
    // The row names the document in PT_INID, so an annulment that ignored the switch would find it
    // and reverse it.
    exec("insert into PAYTAKING (PT_ID, PT_PAYSUM, PT_INID) values (77, 5, 500)");
    TaxIncomes::IncomeAnulPayment(kDocument);

    // The one taking is the row inserted by hand; the order created above brought none.
    EXPECT_EQ(value("select count(*) from TAKING"), "1");
    EXPECT_EQ(value("select count(*) from TAKINGTAXORDER"), "0");
    EXPECT_EQ(rows("select PT_NUM, PT_PAYSTATUS from PAYTAKING"), std::vector<std::string>{"0|0"});
    EXPECT_EQ(value("select T_STATE from TAKING"), "0");

    // The switch was decided for the process: turning it on takes a new one.
    exec("update SYSTEM_STRINGS set SYS_STR = '1' where SYS_ID = 14002");
    IncomeConnection::Initialise();
    EXPECT_FALSE(IncomeConnection::Enabled());
}

// A shift of 1.0 / 24 of a day puts the workstation one hour off the database. The test then
// covers the repeated initialisation, the place of the temporary folder and the wording of a
// failed step.
TEST_F(TaxIncomesTest, GlobalInitProcedureNamesItsFailingStepAndFailsOnTheClock) {
    // The clock check of the procedure fails the initialisation; the switch
    // stays undecided, so the next initialisation tries again.
    dates::setClockShift(1.0 / 24);
    // The clock difference is noticed.
    test::ExpectRaised<reference::EVisDatabaseTimeDifference>([] { IncomeConnection::Initialise(); });
    EXPECT_FALSE(IncomeConnection::Enabled());
    // With the right clock the same process can still be switched on, because the failed attempt
    // left no decision behind.
    dates::setClockShift(0);
    IncomeConnection::Initialise();
    EXPECT_TRUE(IncomeConnection::Enabled());
    // The folder lies under the TMPDIR set for the suite, in a part for the system user and a name
    // that begins with the process id. The comparison is by prefix, since what follows the dash is
    // not fixed.
    const std::string own = test::TestFolder() + "/_VisIncomes-" + std::to_string(getuid()) + "/";
    EXPECT_EQ(Session().tempFolder.path().rfind(own + std::to_string(getpid()) + "-", 0), 0u) << Session().tempFolder.path();

    // Without a manager the first step that needs the database fails. The procedure is called
    // directly because Initialise has already decided the switch.
    data::SetDataManager(nullptr);
    const std::string message = test::ErrorOf<EIncomeInitException>([] { IncomeConnection::GlobalInitProcedure(); });
    EXPECT_EQ(message.rfind("uInitManager.GlobalInitProcedure.uDDSValues: ", 0), 0u) << message;
}

TEST_F(TaxIncomesTest, ACreatedOrderGetsItsTakingWithItsExpectedRowAndLink) {
    IncomeConnection::Initialise();
    const int32_t order = createOrder(kRent, 150, "Наем за март"_ws);
    const int32_t taking = takingOf(order);
    // The id goes into the queries below, so the test stops here if there is no taking.
    ASSERT_GT(taking, 0);
    const std::string id = std::to_string(taking);
    // The order's id is kept in T_APPID1 under the application code P. The VAT is worked out from
    // the tax's group: 20 % of 150 gives 30, while T_DUTYSUM stays at 150 without it.
    EXPECT_EQ(value("select T_TTID, T_APPCODE, T_APPID1, T_APPID2, T_APPID3, T_APPID4, T_OPERATORID, T_REASON, "
                    "T_REASONNUM, T_DUTYSUM, T_DDSPERCENT, T_DUTYDDS, T_DDSPERCENTID, T_PERSONID, T_SECONDTYPE, "
                    "T_ISTAX, T_ONLYSIGN, T_STATE, T_ACTNOMTXT, T_COMMENT from TAKING where T_ID = " + id),
              "1|P|" + std::to_string(order) + "|0|0|0|3|" + "Наем за март"_ws + "||150|20|30|1201|2|" +
                  "Наем на общински имот"_ws + "|0|F|0||");
    // Dates of the taking: today whole, and the order's dates whole.
    EXPECT_EQ(value("select count(*) from TAKING t join TAXORDERS o on (o.TO_ID = t.T_APPID1) where "
                    "t.T_REASONDATE = ASTRIPTIME(current_timestamp) and t.T_VALIDTODATE = ASTRIPTIME(o.TO_VALIDDATE) and "
                    "t.T_MUSTPAYDATE = ASTRIPTIME(o.TO_MUSTPAYDATE) and t.T_GENERATEDATE is not null"),
              "1");
    // The row with number 0 holds what is expected, 150 and 30 VAT, and has no paid amount and no
    // document. The last column is the payment date minus today, so its 0 shows a date without a
    // time.
    EXPECT_EQ(rows("select PT_NUM, PT_PAYWAY, PT_PAYDOCNUM, PT_EXPECTEDSUM, PT_EXPECTEDDDS, PT_PAYSUM, "
                   "PT_PAYDDSPERCENT, PT_INID, PT_OPERATORID, PT_TEXT, PT_PAYSTATUS, PT_EXTERNALID1, "
                   "PT_EXTERNALID2, PT_PAYDATE - ASTRIPTIME(current_timestamp) from PAYTAKING where PT_ID = " + id),
              std::vector<std::string>{"0|1||150|30|0|20|0|3|" + "СЛУЖЕБНО ГЕНЕРИРАНО"_ws +
                                       "|0|0|0|0"});
    EXPECT_EQ(rows("select TTO_TID, TTO_TOID from TAKINGTAXORDER"),
              std::vector<std::string>{id + "|" + std::to_string(order)});
    EXPECT_EQ(value("select U_NAME from INCUSERS where U_ID = 3"), "Елена Димитрова"_ws);

    // Loading also fills what no column of TAKING holds: the totals over the payment rows and the
    // linked order. The expected row counts towards ExpectedTotal but is no valid payment.
    TTaking loaded;
    ASSERT_TRUE(loaded.DBLoad(taking));
    EXPECT_EQ(loaded.AppCode, 'P');
    EXPECT_EQ(loaded.AppName, "Vistrel Plexa");
    EXPECT_EQ(loaded.AppID[0], order);
    EXPECT_EQ(loaded.OperatorName, "Елена Димитрова"_ws);
    EXPECT_EQ(loaded.SectionID, 1);
    EXPECT_EQ(loaded.SectionName, "Местни данъци и такси"_ws);
    EXPECT_EQ(loaded.DutyDDS, 30);
    EXPECT_EQ(loaded.ExpectedTotal, 150);
    EXPECT_EQ(loaded.PaidTotal, 0);
    EXPECT_FALSE(loaded.HasValidPayments);
    EXPECT_EQ(loaded.TaxOrderID, order);
    EXPECT_FALSE(TTaking().DBLoad(taking + 1000)) << "no row, nothing loaded";
}

TEST_F(TaxIncomesTest, AnEmptyOrderTextGivesTheTaxText) {
    IncomeConnection::Initialise();
    // The order is created with an empty text, and the taking still ends with the name of the tax
    // as its reason.
    const int32_t byExport = createOrder(kCertificate, 5, "");
    EXPECT_EQ(value("select T_REASON from TAKING where T_ID = " + std::to_string(takingOf(byExport))),
              "Удостоверение за наследници"_ws);
    // The handler's own rule, for a creator that hands over no text.
    TaxIncomes::IncomeNewTaxOrder(kPayer, 4242, 5, 0, 1200, "Такса"_ws, "", dates::encodeDate(2024, 4, 1),
                                  dates::encodeDate(2050, 1, 1));
    // The handler is called without an order row of that id; the text of the tax then serves both
    // as the reason and as the second type.
    EXPECT_EQ(value("select T_REASON, T_SECONDTYPE from TAKING where T_APPID1 = 4242"),
              "Такса|Такса"_ws);
}

// The handler runs inside the transaction that creates the order. An error in it therefore has to
// undo the order, the taking and the link together, and also reach the caller.
TEST_F(TaxIncomesTest, AFailedExpectedRowRollsTheOrderBackWithItsTaking) {
    IncomeConnection::Initialise();
    // The price becomes PT_EXPECTEDSUM, where the trigger refuses 13.13.
    EXPECT_THROW(createOrder(kCertificate, kRefusedExpected, "refused"), std::exception);
    EXPECT_EQ(value("select count(*) from TAXORDERS"), "0");
    EXPECT_EQ(value("select count(*) from TAKING"), "0");
    EXPECT_EQ(value("select count(*) from TAKINGTAXORDER"), "0");
    EXPECT_FALSE(data::DataManager().database().inTransaction());
}

// One document pays five lines of different kinds and is then annulled. The test follows which
// lines give payment rows, where each value comes from and how the annulment treats takings of
// another application.
TEST_F(TaxIncomesTest, APaymentSettlesThePaidOrdersThatHaveTakingsIncludingInterestOrders) {
    IncomeConnection::Initialise();
    const int32_t rent = createOrder(kRent, 100, "Наем"_ws);
    const int32_t certificate = createOrder(kCertificate, 5, "");
    // This order is among the paid ones but has no taking, so the settlement has to pass it over
    // without an error.
    const int32_t untracked = createOrder(kCertificate, 5, "", false);
    // An interest order of a sibling application with a taking of its own:
    // its line carries no order id and its amount as interest.
    const int32_t interestOrder = 9001;
    TNewTaking values;
    // Type 7 sets this taking apart from those of the tax orders, which have type 1; the check of
    // the annulled takings below selects by it.
    values.TypeID = 7;
    values.DutySum = 7.5;
    // The application code X is what makes the annulment treat this taking as foreign.
    const int32_t foreign = TTaking::DBCreateTaking('X', 1, 2, 3, 4, values, 1, "");
    TTaking loaded;
    loaded.DBLoad(foreign);
    loaded.DBConnectTakingToTaxOrder(interestOrder);

    // The numbers of the paid orders below refer to these positions. The second line is left out
    // there, so the interest on the rent gives no row.
    writeDocument(kDocument, {{rent, 100, 20, 20, 0},
                              {0, 0, 0, 0, 3.25},  // interest on the rent: no taking of its own
                              {certificate, 5, 0, 0, 0},
                              {untracked, 5, 0, 0, 0},
                              {0, 0, 0, 0, 7.5}});
    const std::string number = "Ф 125 , ПКO 77"_ws;
    TaxIncomes::IncomePayment(
        {kDocument, number, {{rent, 1}, {certificate, 3}, {untracked, 4}, {interestOrder, 5}}});

    // Three rows result. PT_PAYSUM is the amount of the order's own line: 100 for the rent without
    // its VAT, and 7.5 for the interest order, whose line holds nothing but interest.
    // PT_REALPAYSUM repeats the document's total of 140.75 in every row. Date and operator come
    // from the document, not from the session.
    EXPECT_EQ(rows("select PT_ID, PT_NUM, PT_PAYWAY, PT_PAYDOCNUM, PT_EXPECTEDSUM, PT_PAYSUM, PT_PAYDDS, "
                   "PT_PAYDDSPERCENT, PT_REALPAYSUM, PT_REALDDSSUM, PT_INID, PT_OPERATORID, PT_TEXT, "
                   "PT_PAYSTATUS, PT_PAYDATE from PAYTAKING where PT_NUM > 0 order by PT_ID"),
              (std::vector<std::string>{
                  std::to_string(takingOf(rent)) + "|1|3|" + number + "|0|100|20|20|140.75|20|500|1|line 1|0|" +
                      "14.03.2024 10:30:00",
                  std::to_string(takingOf(certificate)) + "|1|3|" + number + "|0|5|0|0|140.75|20|500|1|line 3|0|" +
                      "14.03.2024 10:30:00",
                  std::to_string(foreign) + "|1|3|" + number + "|0|7.5|0|0|140.75|20|500|1|line 5|0|" +
                      "14.03.2024 10:30:00"}));
    EXPECT_EQ(value("select U_NAME from INCUSERS where U_ID = 1"), "Maria Petrova") << "the document's operator";
    TTaking paid;
    paid.DBLoad(takingOf(rent));
    EXPECT_TRUE(paid.HasValidPayments);
    // PaidTotal adds up PT_PAYSUM, so the 20 of VAT is not in it.
    EXPECT_EQ(paid.PaidTotal, 100);

    // The annulment reverses every row of the document: tax orders' takings
    // are annulled, the other application's taking only loses its links.
    TaxIncomes::IncomeAnulPayment(kDocument);
    // A reversal is a new row with the next number and the amounts negated; PT_ANULNUM names the
    // row it reverses. PT_REALPAYSUM stays positive, and the operator is now the session's user 3
    // instead of the document's 1.
    EXPECT_EQ(rows("select PT_ID, PT_NUM, PT_PAYSUM, PT_PAYDDS, PT_EXPECTEDSUM, PT_PAYWAY, PT_PAYDOCNUM, "
                   "PT_REALPAYSUM, PT_INID, PT_OPERATORID, PT_PAYSTATUS, PT_ANULNUM, PT_TEXT from PAYTAKING "
                   "where PT_PAYSTATUS = 2 order by PT_ID"),
              (std::vector<std::string>{
                  std::to_string(takingOf(rent)) + "|2|-100|-20|0|3|" + number + "|140.75|500|3|2|1|" +
                      "Анулирано плащане от Vistrel Plexa"_ws,
                  std::to_string(takingOf(certificate)) + "|2|-5|0|0|3|" + number + "|140.75|500|3|2|1|" +
                      "Анулирано плащане от Vistrel Plexa"_ws,
                  std::to_string(foreign) + "|2|-7.5|0|0|3|" + number + "|140.75|500|3|2|1|" +
                      "Анулирано плащане от Vistrel Plexa"_ws}));
    // The reversed rows stay in the table and change their status from 0 to 1.
    EXPECT_EQ(value("select count(*) from PAYTAKING where PT_NUM = 1 and PT_PAYSTATUS = 1"), "3");
    // A reversal is dated with the moment of the annulment and not with the document's date; a
    // minute is allowed for the run.
    EXPECT_EQ(value("select count(*) from PAYTAKING where PT_PAYSTATUS = 2 and "
                    "abs(datediff(second from PT_PAYDATE to current_timestamp)) < 60"),
              "3");
    // The two takings of type 1 have to give the same row, hence a list of two equal texts.
    EXPECT_EQ(rows("select T_STATE, T_ANULOPERATORID, T_ANULREASON, T_ANULDATE - ASTRIPTIME(current_timestamp) from TAKING "
                   "where T_TTID = 1"),
              std::vector<std::string>(2, "1|3|" + "Анулирано плащане от Vistrel Plexa"_ws + "|0"));
    EXPECT_EQ(value("select T_STATE from TAKING where T_ID = " + std::to_string(foreign)), "0");
    EXPECT_EQ(value("select count(*) from TAKINGTAXORDER where TTO_TID = " + std::to_string(foreign)), "0");
    EXPECT_EQ(value("select count(*) from TAKINGTAXORDER"), "2") << "the tax orders' takings keep their links";
}

// The refused order stands second of three, so a payment row has already been written when the
// failure comes, and one is still to follow.
TEST_F(TaxIncomesTest, AFailureInTheMiddleOfASettlementLeavesNoneOfItsRows) {
    IncomeConnection::Initialise();
    const int32_t first = createOrder(kCertificate, 5, "");
    // Creating this order works: its expected row has 66.66 as PT_EXPECTEDSUM, and the trigger
    // refuses that amount as PT_PAYSUM.
    const int32_t refused = createOrder(kCertificate, kRefusedPayment, "");
    const int32_t last = createOrder(kCertificate, 7, "");
    writeDocument(kDocument, {{first, 5, 0, 0, 0}, {refused, kRefusedPayment, 0, 0, 0}, {last, 7, 0, 0, 0}});
    const TPostedPayment payment{kDocument, "ПКO 1"_ws, {{first, 1}, {refused, 2}, {last, 3}}};
    EXPECT_EQ(test::ErrorOf<ETaxIncomeException>([&] { TaxIncomes::IncomePayment(payment); }),
              "uTaxIncomes.IncomePayment: Неуспешено погасяване на вземане"_ws);
    EXPECT_EQ(value("select count(*) from PAYTAKING where PT_INID = 500"), "0");
    EXPECT_FALSE(data::DataManager().database().inTransaction());

    // After the payment's commit the failure never escapes: the settlement
    // the payment recorded as due stays so, with the attempt counted and its
    // message, and the trace names the document.
    const std::string trace = test::TestFolder() + "/settlement.trace";
    setenv("PLEXA_TRACE_FILE", trace.c_str(), 1);
    SetDebugTraceEnabled(true);
    payments::SettlementsDue::SetRecording(true);
    // The payment itself does not run in this test, so the entry it would have left is recorded
    // here.
    payments::SettlementsDue::Record(kDocument, payments::TSettlementKind::Payment);
    // An exception that escaped from this call would fail the test; the failure may show in the
    // trace and in the recorded entry.
    PendingSettlements::SettlePaymentAfterCommit(payment);
    std::ifstream in(trace);
    // The extra parentheses around the first iterator keep the line from being read as the
    // declaration of a function.
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("The takings of paid document 500 were not settled; the settlement stays due: "
                           "uTaxIncomes.IncomePayment: "),
              std::string::npos)
        << written;
    EXPECT_EQ(value("select count(*) from PAYTAKING where PT_INID = 500"), "0");
    // The kind and the count of attempts are joined, so "P1" means a payment tried once.
    EXPECT_EQ(value("select SD_KIND || SD_ATTEMPTS || ' ' || SD_LASTERROR from SETTLEMENTSDUE where SD_INID = 500"),
              "P1 " + std::string("uTaxIncomes.IncomePayment: Неуспешено погасяване на вземане"_w));
    // SetUp does not empty this table, so the test has to remove its own entry.
    exec("delete from SETTLEMENTSDUE");
}

TEST_F(TaxIncomesTest, AFailureInTheMiddleOfAReversalLeavesEverythingAsPaid) {
    IncomeConnection::Initialise();
    const int32_t first = createOrder(kCertificate, 5, "");
    // The payment of 44.44 passes the trigger, so the failure comes at the second reversal, after
    // the first one was written.
    const int32_t refused = createOrder(kCertificate, kRefusedAnnulment, "");
    writeDocument(kDocument, {{first, 5, 0, 0, 0}, {refused, kRefusedAnnulment, 0, 0, 0}});
    TaxIncomes::IncomePayment({kDocument, "ПКO 1"_ws, {{first, 1}, {refused, 2}}});
    // The reversal proves nothing unless both payments are there, so the test stops if one is
    // missing.
    ASSERT_EQ(value("select count(*) from PAYTAKING where PT_INID = 500"), "2");
    const std::string message = test::ErrorOf<ETaxIncomeException>([] { TaxIncomes::IncomeAnulPayment(kDocument); });
    EXPECT_EQ(message.rfind("TaxIncomes.IncomeAnulPayment: ", 0), 0u) << message;
    EXPECT_NE(message.find("refused by the test trigger"), std::string::npos) << message;
    // Both rows keep number 1 and status 0, and no reversing row has stayed.
    EXPECT_EQ(rows("select PT_NUM, PT_PAYSTATUS from PAYTAKING where PT_INID = 500"),
              (std::vector<std::string>{"1|0", "1|0"}));
    EXPECT_EQ(value("select count(*) from TAKING where T_STATE <> 0"), "0");
    PendingSettlements::SettleAnnulmentAfterCommit(kDocument);  // swallowed
    EXPECT_EQ(value("select count(*) from TAKING where T_STATE <> 0"), "0");
}

TEST_F(TaxIncomesTest, AnnullingAPaymentRowThatDoesNotExistWritesNothing) {
    IncomeConnection::Initialise();
    const int32_t taking = takingOf(createOrder(kCertificate, 5, ""));
    // The taking has its expected row with number 0 and nothing under number 3, so the call has to
    // throw before it writes.
    EXPECT_THROW(TTaking::DBAnulTakingPayment(taking, 3, kUser, "x", dates::workstationNow()), Exception);
    EXPECT_EQ(rows("select PT_NUM, PT_PAYSTATUS from PAYTAKING"), std::vector<std::string>{"0|0"});
}

// The rows are numbered within their taking, and the number handed back is the one the insert
// gave.
TEST_F(TaxIncomesTest, PaymentRowsGetTheNumberTheirInsertReturnsAndTextsAreCut) {
    IncomeConnection::Initialise();
    const int32_t taking = takingOf(createOrder(kCertificate, 5, ""));
    TNewPayment payment;
    payment.PaySum = 1;
    payment.Text = std::string(250, 'x');
    // The expected row already has the number 0, so the first payment gets 1.
    EXPECT_EQ(TTaking::DBCreateNewPaymentId(taking, payment), 1);
    // Another application's rows of another taking do not disturb the count.
    exec("insert into TAKING (T_ID, T_TTID) values (99, 1)");
    // These three rows would push the next number up if the count ran over the whole table; the
    // taking still gets 2 after them.
    for (int i = 0; i < 3; ++i) exec("insert into PAYTAKING (PT_ID) values (99)");
    EXPECT_EQ(TTaking::DBCreateNewPaymentId(taking, payment), 2);
    // The text of 250 characters is cut to 200 before it is stored, so a long text does not cost
    // the payment row.
    EXPECT_EQ(value("select char_length(PT_TEXT) from PAYTAKING where PT_ID = " + std::to_string(taking) +
                    " and PT_NUM = 2"),
              "200");
    payment.PaySum = kRefusedPayment;
    // This method reports a refusal by its result and not by an exception, so a caller has to
    // check for -1.
    EXPECT_EQ(TTaking::DBCreateNewPaymentId(taking, payment), -1) << "a refused row answers -1";
}

TEST_F(TaxIncomesTest, ARepeatedLinkIsTakenAsMadeAndOtherFailuresPass) {
    IncomeConnection::Initialise();
    const int32_t order = createOrder(kCertificate, 5, "");
    TTaking taking;
    ASSERT_TRUE(taking.DBLoad(takingOf(order)));
    // createOrder has already made this link. The second attempt meets the unique key, which
    // counts as success because the wanted row exists.
    EXPECT_TRUE(taking.DBConnectTakingToTaxOrder(order));
    EXPECT_EQ(value("select count(*) from TAKINGTAXORDER"), "1");

    // The server refuses both; only the second link is the duplicate key.
    const auto refused = [](const std::string& sql, bool duplicate) {
        test::ExpectRaised<std::exception>([&] { exec(sql); }, [&](const std::exception& e) {
            EXPECT_EQ(IsUniqueKeyViolation(e), duplicate) << e.what();
        });
    };
    refused("insert into TAKINGTAXORDER (TTO_TID, TTO_TOID) values (" + std::to_string(taking.ID) + ", " +
                std::to_string(order) + ")",
            true);
    // A null in PT_ID is refused by the server as well, but for another reason than a key, so it
    // must not pass as a link already made.
    refused("insert into PAYTAKING (PT_ID) values (null)", false);
    // The wording fits, but the type is the plain Exception and not EDatabaseError, so the answer
    // is no.
    EXPECT_FALSE(IsUniqueKeyViolation(Exception("violation of PRIMARY or UNIQUE KEY constraint")))
        << "only the server's refusal counts";
    // The kind the codes gave decides, whatever the message says.
    struct KindCase {
        TDbErrorKind kind;
        const char* message;
        bool duplicate;
    };
    // Kind and message contradict each other on purpose, so an answer based on the text would fail
    // in each case.
    for (const KindCase& c : {KindCase{TDbErrorKind::UniqueViolation, "any wording at all", true},
                              KindCase{TDbErrorKind::Other, "violation of PRIMARY or UNIQUE KEY constraint", false},
                              KindCase{TDbErrorKind::LockConflict, "attempt to store duplicate value", false},
                              KindCase{TDbErrorKind::ForeignKeyViolation, "Key violation", false}}) {
        TDbErrorCodes codes;
        codes.kind = c.kind;
        EXPECT_EQ(IsUniqueKeyViolation(EDatabaseError(c.message, codes)), c.duplicate) << c.message;
    }

    // A refusal other than the key reaches the caller.
    taking.ID = 0;
    // The id was set to 0, which the trigger on TAKINGTAXORDER refuses. That is no duplicate key,
    // so it must not be taken for an existing link.
    EXPECT_THROW(taking.DBConnectTakingToTaxOrder(order), EDatabaseError);
}

}  // namespace

namespace {

using plexa::takings::TakingSettlement;
using plexa::takings::TSettlementOutcome;

// SettleDocument gets just the document's id and works out from the stored rows what is still to
// be done. The test takes one document through payment and cancellation and calls it twice in each
// state; the second call has to write nothing.
TEST_F(TaxIncomesTest, ALaterSettlementWritesWhatIsMissingAndNothingTwice) {
    IncomeConnection::Initialise();
    const int32_t rent = createOrder(kRent, 100, "Наем"_ws);
    const int32_t certificate = createOrder(kCertificate, 5, "");
    const int32_t untracked = createOrder(kCertificate, 5, "", false);
    // Two rows are due from these four lines: the interest line has no order id, and the last
    // order has no taking.
    writeDocument(kDocument, {{rent, 100, 20, 20, 0}, {0, 0, 0, 0, 3.25}, {certificate, 5, 0, 0, 0},
                              {untracked, 5, 0, 0, 0}});
    // Every call is also checked for a transaction left open. Outcome and row count go into one
    // pair, so a right outcome with a wrong count fails too.
    auto settle = [](int32_t id) {
        const auto result = TakingSettlement::SettleDocument(id);
        EXPECT_FALSE(data::DataManager().database().inTransaction());
        return std::make_pair(result.Outcome, result.Rows);
    };
    // Rows with number 0 hold the expected amounts and are left out.
    const auto payments = [] { return rows("select PT_ID, PT_NUM, PT_PAYSUM, PT_INID, PT_PAYSTATUS from PAYTAKING "
                                            "where PT_NUM > 0 order by PT_ID, PT_NUM"); };

    EXPECT_EQ(settle(kDocument), std::make_pair(TSettlementOutcome::PaymentRecorded, 2));
    const std::vector<std::string> paid{std::to_string(takingOf(rent)) + "|1|100|500|0",
                                        std::to_string(takingOf(certificate)) + "|1|5|500|0"};
    EXPECT_EQ(payments(), paid);
    EXPECT_EQ(settle(kDocument), std::make_pair(TSettlementOutcome::AlreadySettled, 0));
    EXPECT_EQ(payments(), paid) << "nothing written twice";

    // The document cancelled, its reversal missing.
    exec("update INVOICES set IN_ANUL = 'B' where IN_ID = 500");
    // The document is now marked as cancelled while its two payment rows have no reversal, so the
    // same call writes the reversals.
    EXPECT_EQ(settle(kDocument), std::make_pair(TSettlementOutcome::PaymentReversed, 2));
    EXPECT_EQ(value("select count(*) from PAYTAKING where PT_PAYSTATUS = 2 and PT_INID = 500"), "2");
    EXPECT_EQ(value("select count(*) from TAKING where T_STATE = 1"), "2");
    // Once the reversals exist, the cancelled document counts as settled as well.
    EXPECT_EQ(settle(kDocument), std::make_pair(TSettlementOutcome::AlreadySettled, 0));
    EXPECT_EQ(value("select count(*) from PAYTAKING where PT_PAYSTATUS = 2"), "2");
}

// Four documents for which nothing may be written, each for a reason of its own that the outcome
// has to name.
TEST_F(TaxIncomesTest, ALaterSettlementLeavesWhatTheLiveOneWouldNotTouch) {
    IncomeConnection::Initialise();
    const int32_t certificate = createOrder(kCertificate, 5, "");
    const int32_t untracked = createOrder(kCertificate, 5, "", false);
    // Its one order was created without a taking, so there is nothing to settle.
    writeDocument(501, {{untracked, 5, 0, 0, 0}});
    writeDocument(502, {{certificate, 5, 0, 0, 0}});
    // It differs from 503 by IN_WAITPAY = 1, and that gives it the outcome NotReversed.
    exec("update INVOICES set IN_ANUL = 'B', IN_WAITPAY = 1 where IN_ID = 502");
    writeDocument(503, {{certificate, 5, 0, 0, 0}});
    // It was cancelled before a payment row was ever written, so there is nothing to reverse and
    // the payment is not made up afterwards.
    exec("update INVOICES set IN_ANUL = 'B' where IN_ID = 503");
    writeDocument(504, {{certificate, -5, 0, 0, 0}});
    // This is the document that cancels another one: 'C' marks it, its amount is negative and
    // IN_ANULEDID names 503. The result has to hand that id on.
    exec("update INVOICES set IN_ANUL = 'C', IN_ANULEDID = 503 where IN_ID = 504");

    struct Case {
        int32_t document;
        TSettlementOutcome outcome;
    };
    for (const Case& c : {Case{501, TSettlementOutcome::NoTakings}, Case{502, TSettlementOutcome::NotReversed},
                          Case{503, TSettlementOutcome::NeverPaid},
                          Case{504, TSettlementOutcome::CancellationDocument}}) {
        const auto result = TakingSettlement::SettleDocument(c.document);
        EXPECT_EQ(result.Outcome, c.outcome) << c.document;
        EXPECT_EQ(result.Rows, 0) << c.document;
        if (c.outcome == TSettlementOutcome::CancellationDocument) {
            EXPECT_EQ(result.CancelledDocumentID, 503);
        }
    }
    EXPECT_EQ(value("select count(*) from PAYTAKING where PT_NUM > 0"), "0");
    // An unknown document is an error and not an outcome.
    EXPECT_THROW(TakingSettlement::SettleDocument(999), Exception);
    EXPECT_FALSE(data::DataManager().database().inTransaction());
}

TEST_F(TaxIncomesTest, ALaterSettlementThatFailsWritesNoneOfItsRows) {
    IncomeConnection::Initialise();
    const int32_t first = createOrder(kCertificate, 5, "");
    const int32_t refused = createOrder(kCertificate, 7, "");
    // The order was created for 7 but its line says 66.66. The settlement takes the amount from
    // the line, so the trigger refuses the second row after the first was written.
    writeDocument(kDocument, {{first, 5, 0, 0, 0}, {refused, kRefusedPayment, 0, 0, 0}});
    EXPECT_THROW(TakingSettlement::SettleDocument(kDocument), ETaxIncomeException);
    EXPECT_EQ(value("select count(*) from PAYTAKING where PT_NUM > 0"), "0");
    EXPECT_FALSE(data::DataManager().database().inTransaction());

    // The first switch is turned off this time; either of the two is enough to stop the
    // settlement.
    exec("update SYSTEM_STRINGS set SYS_STR = '0' where SYS_ID = 14001");
    // The reset makes the process forget the decided switch. The connection is then opened again,
    // and Initialise comes last because it reads the switch from the database.
    ModuleState::Instance().Reset();
    data::OpenLibraryConnection("", 3050, path_, "", "SYSDBA");
    IncomeConnection::Initialise();
    // The same document threw a moment ago. With the connection off it gives an outcome without
    // trying to write a row.
    EXPECT_EQ(TakingSettlement::SettleDocument(kDocument).Outcome, TSettlementOutcome::IncomeConnectionOff);
}

}  // namespace
