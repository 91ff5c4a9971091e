/*
 * Checks the text templates of the printed documents by laying them out and comparing whole lines,
 * blanks and frames included. A test takes a template from its maker, sets element texts or
 * attaches rows with SetData, and reads the lines from a TTextDocument. The texts are in
 * Windows-1251, one byte per character, so an offset in a line is also its column. The last test
 * covers the lease that lends a form its set of templates.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "data/DataSet.h"
#include "platform/Cp1251.h"
#include "rendering/CashTemplates.h"
#include "rendering/FormTemplates.h"
#include "rendering/InvoiceTemplates.h"
#include "rendering/TextLayout.h"
#include "support/DataSetRows.h"

namespace {

using namespace plexa::rendering;
using plexa::data::TDataSet;
using plexa::data::TVariant;
using Lines = std::vector<std::string>;

// Blanks and dashes are given by count so that the width of an expected line can be added up: a
// frame, 78 blanks and a frame make 80.
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string Dashes(int n) { return std::string(static_cast<std::size_t>(n), '-'); }
// Makes a string of the converted literal, because + does not join a string and a string_view.
std::string W(std::string_view cp1251) { return std::string(cp1251); }

using plexa::test::Rows;

// Every element of every template lies inside the 80 columns and inside its
// band's designed lines, and its name is unique in its template: the fill
// step finds elements by name.
TEST(DocumentTemplates, EveryElementFitsItsBandAndHasItsOwnName) {
    // The list is kept by hand, so a new template is checked only once its maker stands here.
    const std::vector<std::function<TTextTemplate()>> makers = {
        KasowOrderTemplate, DetailInfoOldTemplate, DetailInfoNewTemplate, OrderFooterTemplate,
        AccAppTemplate,     AppAboutTemplate,      RazhodenOrderTemplate, RazhodenFooterTemplate,
        InvoiceTemplate,    InvoiceFooterTemplate, BankAccTemplate,       BankIBANTemplate,
        InvVoucherTemplate};
    for (const auto& make : makers) {
        const TTextTemplate t = make();
        // One set for the whole template, so a name used in two of its bands is caught too.
        std::set<std::string> names;
        for (const TTextBand& band : t.Bands()) {
            for (const TTextElement& e : band.Elements()) {
                EXPECT_TRUE(names.insert(e.Name()).second) << t.Name() << ": " << e.Name() << " twice";
                EXPECT_GE(e.Column(), 0) << e.Name();
                // Column counts from 0 and the sum is the first column after the element, so it
                // may equal the document's width.
                EXPECT_LE(e.Column() + e.Width(), kDocumentWidth) << t.Name() << ": " << e.Name();
                EXPECT_LE(e.Line() + e.Height(), band.Height()) << t.Name() << ": " << e.Name();
                EXPECT_FALSE(e.Hidden()) << e.Name();
            }
        }
    }
}

TEST(DocumentTemplates, TheHeadOfACashReceiptOrderReadsLikeTheDocument) {
    TTextTemplate head = KasowOrderTemplate();
    head.Element("zrlOrder").SetText(W("ПРИХОДЕН КАСОВ ОРДЕР"_w));
    // The element's designed text is its label, so the value is added behind it instead of
    // replacing it.
    head.Element("zrlPKONum").SetText(head.Element("zrlPKONum").Text() + "0000000012");
    head.Element("zrlDate").SetText(head.Element("zrlDate").Text() + W("05.03.2024 г."_w));
    // The \r breaks the text, which therefore fills two rows of the frame, the fourth and the
    // fifth of those expected.
    head.Element("zrlObName").SetText(head.Element("zrlObName").Text() +
                                      W("ОБЩИНА ПРИМЕР адрес: ул. Първа 1\r Дан N 1234567890   БУЛСТАТ 000000000"_w));
    const std::string_view expectedRows[] = {
        "+------------------------------------------------------------------------------+",
        "|      ПРИХОДЕН КАСОВ ОРДЕР       | номер:0000000012   | дата:05.03.2024 г.    |"_w,
        "|---------------------------------+--------------------+-----------------------|",
        "| Организация: ОБЩИНА ПРИМЕР адрес: ул. Първа 1                                |"_w,
        "| Дан N 1234567890   БУЛСТАТ 000000000                                         |"_w,
        "|------------------------------------------------------------------------------|",
    };
    const Lines expected(std::begin(expectedRows), std::end(expectedRows));
    const Lines lines = TTextDocument{&head}.Lines();
    // Must hold before the first six lines are taken, or the range would run past the end.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 6), expected);
    // The fixed band keeps its ten lines: the payer on lines 6 to 8 with its
    // bottom frame, the order text on the last line without a frame of its own.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[8], "|" + Dashes(78) + "|");
    EXPECT_EQ(lines[9], "|" + Blanks(78) + "|");
}

TEST(DocumentTemplates, CurrentStyleLinesShowTheInterestWhereTheAmountIsZero) {
    TTextTemplate lines = DetailInfoNewTemplate();
    // The first row has an amount and no interest, the second an interest of 5.00 and zeros
    // elsewhere.
    const TDataSet rows = Rows({"ID_No", "ID_TEXT", "ID_Measure", "ID_Quantity", "ID_SinglePrice", "ID_SUM",
                                "ID_DDSPercent", "ID_Lihvi"},
                               {{TVariant(1), TVariant("Такса"_w), TVariant("бр."_w), TVariant(2.0), TVariant(6.25),
                                 TVariant(12.5), TVariant(20.0), TVariant(0.0)},
                                {TVariant(2), TVariant("Лихва"_w), TVariant::null(), TVariant(0.0), TVariant(0.0),
                                 TVariant(0.0), TVariant(0.0), TVariant(5.0)}});
    lines.SetData(&rows);
    const Lines laid = TTextDocument{&lines}.Lines();
    ASSERT_EQ(laid.size(), 5u);  // three header lines, one line per row
    EXPECT_EQ(laid[3], W("| 1|Такса"_w) + Blanks(30) + W("|бр.  |  2.000|  6.2500|      12.50|  20|"_w));
    // The interest stands in the amount's column with its currency, 11 characters wide like the
    // amount above. The zero quantity, price and percent print as blanks, so the line keeps its 80
    // columns.
    EXPECT_EQ(laid[4], W("| 2|Лихва"_w) + Blanks(30) + "|" + Blanks(5) + "|" + Blanks(7) + "|" + Blanks(8) +
                           W("|   5.00 лв.|"_w) + Blanks(4) + "|");

    // The single prices follow the setting of their decimals.
    EXPECT_EQ(SinglePriceMask("3"), "#0.000");
    EXPECT_EQ(SinglePriceMask("2"), "#0.00");
    // Without a setting the price has four decimals, as in the 6.2500 above.
    EXPECT_EQ(SinglePriceMask(""), "#0.0000");
    SetSinglePriceMask(lines, SinglePriceMask("3"));
    // The price takes the eight columns from 54, after number, text, measure, quantity and their
    // frames.
    EXPECT_EQ(TTextDocument{&lines}.Lines()[3].substr(54, 8), "   6.250");
}

TEST(DocumentTemplates, TheEarlierStyleLinesMoveWithoutTheInterestColumn) {
    TTextTemplate lines = DetailInfoOldTemplate();
    const TDataSet rows = Rows({"ID_No", "ID_TEXT", "ID_SUM", "ID_DDSPercent", "ID_Lihvi"},
                               {{TVariant(1), TVariant("Такса"_w), TVariant(12.5), TVariant(20), TVariant(0.0)}});
    lines.SetData(&rows);
    // The amount has no mask here and prints as 12.5, and a zero interest shows as 0.
    EXPECT_EQ(TTextDocument{&lines}.Lines()[3],
              W("| 1|Такса"_w) + Blanks(42) + "|" + Blanks(8) + "12.5|  20|" + Blanks(8) + "0|");

    // Hiding the interest frees ten columns, nine for the number and one for its frame. The text
    // grows from 47 to 57 and the amount and percent move right by ten, so the line still ends at
    // column 80.
    ShowDetailInfoOldInterest(lines, false);
    ShowDetailInfoOldInterest(lines, false);  // setting it twice changes nothing
    EXPECT_EQ(TTextDocument{&lines}.Lines()[3], W("| 1|Такса"_w) + Blanks(52) + "|" + Blanks(8) + "12.5|  20|");
    // Showing the column again must bring back the designed width and place exactly, also after
    // hiding it twice.
    ShowDetailInfoOldInterest(lines, true);
    EXPECT_EQ(lines.Element("zrl_IDText").Width(), 48);
    EXPECT_EQ(lines.Element("zrl_IDDDS").Column(), 64);
    EXPECT_FALSE(lines.Element("zrl_IDLihva").Hidden());
}

TEST(DocumentTemplates, TheAccountsAppendixListsItsRowsAndTheTotal) {
    TTextTemplate appendix = AccAppTemplate();
    const TDataSet accounts = Rows({"DP_ACCNO", "DP_PARTNO", "DP_CREDIT", "IN_PAYSUM"},
                                   {{TVariant("7311"), TVariant("44"), TVariant(12.5), TVariant(12.5)}});
    appendix.SetData(&accounts);
    appendix.Element("zrlAppHeader").SetText(W("Приложение"_w));
    const Lines laid = TTextDocument{&appendix}.Lines();
    ASSERT_EQ(laid.size(), 8u);  // 4 heading lines, 1 row, 3 total lines
    // The total joins the first three columns into one: 16, 19 and 20 characters and the two
    // frames between them make 57.
    const std::string totalRun = "+" + Dashes(57) + "+" + Dashes(20) + "+";
    // The row leaves the first column blank, as the data has no field for it. The total repeats
    // the amount of the one row.
    const Lines expected = {
        "|" + Blanks(34) + W("Приложение"_w) + Blanks(34) + "|",
        "+" + Dashes(78) + "+",
        W("|Дебит с/ка"_w) + Blanks(6) + W("|Кредитна с/ка"_w) + Blanks(6) + W("|Кр. ан с/ка"_w) + Blanks(9) +
            W("|Сума"_w) + Blanks(16) + "|",
        "+" + Dashes(16) + "+" + Dashes(19) + "+" + Dashes(20) + "+" + Dashes(20) + "+",
        "|" + Blanks(16) + "|" + Blanks(15) + "7311|" + Blanks(18) + "44|" + Blanks(16) + "12.5|",
        totalRun,
        "|" + Blanks(50) + W("Всичко |"_w) + Blanks(16) + "12.5|",
        totalRun,
    };
    EXPECT_EQ(laid, expected);
}

TEST(DocumentTemplates, TheBankAppendixInIbanFormTakesTwoLinesPerBankAndClosesWithARun) {
    TTextTemplate banks = BankIBANTemplate();
    const TDataSet rows = Rows({"BI_BANK", "BAI_BIC", "BIN_PAYCODE", "BINSUM", "BAI_IBAN"},
                               {{TVariant("ОББ"_w), TVariant("UBBSBGSF"), TVariant("44 21 00"), TVariant(12.5),
                                 TVariant("BG80BNBG96611020345678")}});
    banks.SetData(&rows);
    // Name, BIC, payment code and sum share a line with the heading's columns, BIC starting at
    // column 45 and the code at 55. The IBAN follows on a line of its own.
    const Lines expected = {
        W("|Банка, IBAN"_w) + Blanks(33) + "BIC" + Blanks(7) + W("Вид плащане"_w) + Blanks(1) + W("Сума"_w) +
            Blanks(8) + "|",
        W("|ОББ"_w) + Blanks(41) + "UBBSBGSF" + Blanks(2) + "44 21 00" + Blanks(4) + Blanks(8) + "12.5|",
        "|BG80BNBG96611020345678" + Blanks(56) + "|",
        Dashes(80),
    };
    EXPECT_EQ(TTextDocument{&banks}.Lines(), expected);
}

// Two forms alive at once never share templates; once the first is gone,
// the next form gets the kept set again, with what the last one left in it
// (the form starts each template it uses from its design).
TEST(DocumentTemplates, AFormHoldsTheKeptTemplatesAloneWhileItLives) {
    // Kept only to compare addresses after the first lease has ended.
    TTextTemplate* kept = nullptr;
    {
        TFormTemplatesLease first;
        kept = &first.Templates().kasowOrder;
        first.Templates().kasowOrder = KasowOrderTemplate();
        // Taken while the first lease is alive, so it must get another set.
        TFormTemplatesLease second;
        EXPECT_NE(&second.Templates().kasowOrder, kept);
        EXPECT_TRUE(second.Templates().kasowOrder.Bands().empty()) << "a set of its own starts empty";
    }
    // Both leases ended with the block, so the kept set is free again and still holds the template
    // assigned through the first one.
    TFormTemplatesLease next;
    EXPECT_EQ(&next.Templates().kasowOrder, kept);
    EXPECT_EQ(next.Templates().kasowOrder.Name(), KasowOrderTemplate().Name());
}

}  // namespace
