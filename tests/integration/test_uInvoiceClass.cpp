// Reading payment documents back: TInvoiceClass with its lines in ID_NO
// order and its short designation, a missing document, NULL numbers, and
// the designation of a stored Invoices row.
#include <gtest/gtest.h>

#include <string>

#include "data/ConnectionFactory.h"
#include "payments/uInvoiceClass.h"
#include "payments/uPayDescr.h"
#include "platform/Cp1251.h"
#include "platform/ModuleState.h"
#include "support/ErrorOf.h"
#include "support/TestDatabase.h"

namespace {

using namespace plexa;
using namespace plexa::payments;

// The tests only read the rows, so one filling serves the whole suite and no test has to restore
// anything.
class InvoiceClassTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        path_ = test::CreateSchemaDatabase("invoice-class", true);
        auto db = test::OpenDatabase(path_);
        // The elements are std::string because some statements are joined with converted Cyrillic
        // text. The lines of document 1 go in with ID_NO 2, 1, 3, so reading them in insertion
        // order would fail the order test.
        for (const std::string& sql : {
                 // An active invoice with VAT and a cash receipt order, under
                 // the current designations.
                 std::string("insert into INVOICES (IN_ID, IN_PERID, IN_PAYTYPE, IN_PAYSUM, IN_PAYDDS, IN_PAYWAY, "
                             "IN_OPERATORID, IN_OPERATORNAME, IN_PAYDATE, IN_INVOICENUM, IN_PKONUM, IN_PKWNUM, "
                             "IN_BONUM, IN_RKONUM, IN_INVOICETYPE, IN_SECONDINVTYPE, IN_FLAG2007, IN_ANUL, "
                             "IN_COMMENT) values (1, 2, 'T', 24.01, 4, 'C', 3, '") +
                     "Елена Димитрова"_ws +
                     "', '2024-07-10 09:30:00', 125, 77, -1, -1, -1, 'D', 'A', 'T', 'A', '')",
                 // Cancelled, only a cash receipt order; numbers of other
                 // documents NULL.
                 std::string("insert into INVOICES (IN_ID, IN_PAYWAY, IN_INVOICENUM, IN_PKONUM, IN_PKWNUM, "
                             "IN_BONUM, IN_RKONUM, IN_INVOICETYPE, IN_SECONDINVTYPE, IN_FLAG2007, IN_ANUL, "
                             "IN_COMMENT) values (2, 'C', null, 78, null, null, null, 'N', 'A', 'T', 'B', "
                             "'x')"),
                 // A debit note under the earlier designations with a
                 // receipt for a non-cash payment.
                 std::string("insert into INVOICES (IN_ID, IN_PAYWAY, IN_INVOICENUM, IN_PKONUM, IN_PKWNUM, "
                             "IN_BONUM, IN_RKONUM, IN_INVOICETYPE, IN_SECONDINVTYPE, IN_FLAG2007, IN_ANUL) "
                             "values (3, 'V', 40, -1, -1, 12, -1, 'D', 'B', 'F', 'A')"),
                 // No numbers at all: the comment names it.
                 std::string("insert into INVOICES (IN_ID, IN_ANUL, IN_COMMENT) values (4, 'C', '") +
                     "Грешно плащане"_ws + "')",
                 std::string("insert into INDETAIL (ID_ID, ID_NO, ID_VID, ID_SUM, ID_DDS, ID_DDSPERCENT, ID_TEXT) "
                             "values (1, 2, 0, 0, 0, 0, 'second')"),
                 std::string("insert into INDETAIL (ID_ID, ID_NO, ID_VID, ID_SUM, ID_DDS, ID_DDSPERCENT, ID_TEXT) "
                             "values (1, 1, 31, 10.01, 2.002, 20, 'first')"),
                 std::string("insert into INDETAIL (ID_ID, ID_NO, ID_VID, ID_SUM, ID_DDS, ID_DDSPERCENT, ID_TEXT) "
                             "values (1, 3, 32, 10, 2, 20, 'third')"),
             })
            test::ExecuteDirect(*db, sql);
    }
    void SetUp() override { data::OpenLibraryConnection("", 3050, path_, "", "SYSDBA"); }
    // Drops the module state and the library connection, so that the next SetUp starts with a new
    // one.
    void TearDown() override {
        plexa::ModuleState::Instance().Reset();
        data::SetDataManager(nullptr);
    }

    // Hands the query's result to DocumentDesignation without checking for a row, so an unknown id
    // tests the empty result as well.
    static std::string designationOf(int id) {
        data::TSimpleQuery q(&data::DataManager().database());
        q.paramByName("in_id").setAsInteger(id);
        return DocumentDesignation(*q.run("select * from invoices where in_id = :in_id", true));
    }

    static std::string path_;
};
std::string InvoiceClassTest::path_;

TEST_F(InvoiceClassTest, LoadsTheDocumentAndItsLinesInOrder) {
    TInvoiceClass invoice;
    // An object that has not loaded anything must answer with an empty designation instead of
    // raising.
    EXPECT_FALSE(invoice.Loaded());
    EXPECT_EQ(invoice.ShortDesignation(), "");
    ASSERT_TRUE(invoice.Load(1));
    EXPECT_TRUE(invoice.Loaded());
    EXPECT_EQ(invoice.ID, 1);
    EXPECT_EQ(invoice.PayWay, 'C');
    EXPECT_EQ(invoice.Anul, 'A');
    EXPECT_EQ(invoice.InvoiceType, 'D');
    EXPECT_EQ(invoice.SecondInvType, 'A');
    EXPECT_EQ(invoice.PaySum, 24.01);
    EXPECT_EQ(invoice.PayDDS, 4.0);
    EXPECT_EQ(invoice.OperatorID, 3);
    EXPECT_EQ(invoice.OperatorName, "Елена Димитрова"_w);
    // A TDateTime counts in days, so 09:30 is the fraction 9.5 / 24 added to the date.
    EXPECT_EQ(invoice.PayDate, dates::encodeDate(2024, 7, 10) + 9.5 / 24);
    EXPECT_EQ(invoice.InvoiceNum, 125);
    EXPECT_EQ(invoice.PKONum, 77);
    EXPECT_EQ(invoice.PKWNum, -1);
    EXPECT_EQ(invoice.BONum, -1);

    // An assertion that stops the test, because the Line calls below raise for an index past the
    // end.
    ASSERT_EQ(invoice.LineCount(), 3u);
    EXPECT_EQ(invoice.Line(0).Text, "first");
    EXPECT_EQ(invoice.Line(0).VID, 31);
    EXPECT_EQ(invoice.Line(0).Sum, 10.01);
    // The line keeps its third decimal: 20% of 10.01 is 2.002. The document's own VAT is a
    // separate stored value, 4, and not the sum of the lines, which would be 4.002.
    EXPECT_EQ(invoice.Line(0).DDS, 2.002);
    EXPECT_EQ(invoice.Line(0).DDSPercent, 20);
    EXPECT_EQ(invoice.Line(1).Text, "second");
    EXPECT_EQ(invoice.Line(1).VID, 0);
    EXPECT_EQ(invoice.Line(2).Text, "third");
    // Three lines make 0 to 2 the valid indexes, so 3 is the first one refused.
    EXPECT_THROW(invoice.Line(3), Exception);

    // The O before the number is a Latin letter in a plain literal, while the letters before it
    // are Cyrillic and go through _ws. Typed as one Cyrillic word it would look the same and not
    // match.
    EXPECT_EQ(invoice.ShortDesignation(), "ДФ 125 , ПК"_ws + "O 77")
        << "the short form uses the earlier designations";
}

TEST_F(InvoiceClassTest, AMissingDocumentIsReportedAndLeavesNothingLoaded) {
    TInvoiceClass invoice;
    // The successful load comes first on purpose: the checks after the failure then show that the
    // id, the lines and the designation of document 1 were cleared, not merely never set.
    ASSERT_TRUE(invoice.Load(1));
    test::ExpectRaised<EInvoiceNotFound>([&] { invoice.Load(999); }, [](const EInvoiceNotFound& e) {
        EXPECT_EQ(e.message(), "Invoice with id 999 was not found.");
        EXPECT_STREQ(e.className(), "EInvoiceNotFound");
    });
    EXPECT_FALSE(invoice.Loaded());
    EXPECT_EQ(invoice.ID, 0);
    EXPECT_EQ(invoice.LineCount(), 0u) << "the lines of the document loaded before are gone";
    EXPECT_EQ(invoice.ShortDesignation(), "");
}

TEST_F(InvoiceClassTest, NullNumbersCountAsNone) {
    TInvoiceClass invoice;
    ASSERT_TRUE(invoice.Load(2));
    // NULL reads as -1, the same value that rows 1 and 3 store for a number they do not have, so
    // the designation needs one test for both and names just order 78.
    EXPECT_EQ(invoice.InvoiceNum, -1);
    EXPECT_EQ(invoice.PKWNum, -1);
    EXPECT_EQ(invoice.BONum, -1);
    EXPECT_EQ(invoice.LineCount(), 0u);
    EXPECT_EQ(invoice.ShortDesignation(), "А ПК"_ws + "O 78");
}

TEST_F(InvoiceClassTest, TheDesignationOfStoredRows) {
    // Row 1 differs between the forms: IN_FLAG2007 'T' gives the current name in the full form,
    // and the short form keeps the earlier one. Row 3 has 'F' and reads the same in both. Rows 2
    // and 4, with IN_ANUL 'B' and 'C', get the leading letter. The comment appears only for row 4,
    // which has no numbers; row 2 has one, so its 'x' is left out. The short form omits the
    // comment too, which leaves the letter and a trailing space.
    const struct {
        int id;
        std::string designation, shortForm;
    } cases[] = {
        {1, "Ф 125 , ПК"_ws + "O 77", "ДФ 125 , ПК"_ws + "O 77"},
        {2, "А ПК"_ws + "O 78", "А ПК"_ws + "O 78"},
        {3, "ДДИ 40 , РБП 12"_ws, "ДДИ 40 , РБП 12"_ws},
        {4, "А Грешно плащане"_ws, "А "_ws},
        {999, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(designationOf(c.id), c.designation) << c.id;
        // A new object for each case, so that no designation can come from the document loaded
        // before.
        TInvoiceClass invoice;
        // Load would raise EInvoiceNotFound for 999, so for that id the check below runs on an
        // object that was never loaded and expects the empty text.
        if (c.id != 999) {
            ASSERT_TRUE(invoice.Load(c.id));
        }
        EXPECT_EQ(invoice.ShortDesignation(), c.shortForm) << c.id;
    }
}

}  // namespace
