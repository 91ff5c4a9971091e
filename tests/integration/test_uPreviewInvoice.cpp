// Rendering the documents of a payment against fixture rows: whole cash
// documents compared with texts written from the layout rules, and the
// pieces that depend on the document's columns and the print settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/ConnectionFactory.h"
#include "platform/Cp1251.h"
#include "platform/ModuleState.h"
#include "reference/uRegInfo.h"
#include "rendering/DocumentFile.h"
#include "rendering/slovom.h"
#include "rendering/uGetTextProcs.h"
#include "rendering/uPreviewInvoice.h"
#include "session/SessionState.h"
#include "session/StringListAsIni.h"
#include "support/DocumentFixture.h"
#include "support/ErrorOf.h"
#include "support/TestDatabase.h"

using namespace plexa;
using namespace plexa::rendering;
using Lines = std::vector<std::string>;

namespace {

// Makes an owned std::string, so that the pieces can be joined with +. The texts must hold one
// byte per character, because the helpers below measure columns with size().
std::string W(std::string_view text) { return std::string(text); }
// A negative count turns into a huge size_t and std::string throws. A text wider than its column
// thus stops the test instead of yielding a line of the wrong width.
std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }
std::string Blanks(int n) { return Repeat(' ', n); }

// "a\r\nb\r\n" gives two lines and no empty third one, and empty input gives none. Text after the
// last CR LF is reported as a failure and left out; the break is needed because EXPECT_NE does not
// stop the loop, and end + 2 would then wrap around and start again near the beginning.
Lines SplitLines(const std::string& bytes) {
    Lines lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        if (end == std::string::npos) break;
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

Lines FileLines(const std::string& path) { return SplitLines(ReadDocumentFile(path)); }

// The index of the first line equal to the text, or -1.
int IndexOf(const Lines& lines, const std::string& text) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == text) return static_cast<int>(i);
    return -1;
}

// Tests insert a document's rows, render it by id and compare the files that come out with lines
// put together here. The database lasts for the whole suite, while the connection, the document
// rows, the output folder, the issuer's record and the print settings are renewed by SetUp, so a
// test only states what differs from these defaults.
class PreviewInvoiceTest : public ::testing::Test {
protected:
    // InvoiceBankTest inherits this pair and is a separate suite, so the database is created again
    // for it. Suites run one after the other, which is why TearDownTestSuite can free the name and
    // leave the pointer null for the next one.
    static void SetUpTestSuite() { path_ = new std::string(test::CreateSchemaDatabase("rendering", true)); }
    static void TearDownTestSuite() {
        delete path_;
        path_ = nullptr;
    }

    void SetUp() override {
        data::OpenLibraryConnection("", 3050, *path_, "", "SYSDBA");
        // The rows of the previous test are still in the shared database. Tables with the details
        // of a document are emptied before INVOICES, so no detail row is left without its
        // document.
        for (const char* table : {"INDETAILFAKE", "DAYPAYMENTS", "INDETAIL", "INVOICES"})
            sql(std::string("delete from ") + table);
        // Person 900 is the operator's unit in several tests. It is deleted and inserted again
        // because one test gives it an address and a number, which must not show up in the others.
        sql("delete from PERSONS where PER_ID = 900");
        test::InsertRow(db(), "PERSONS", {{"PER_ID", "900"}, {"PER_NAME", test::Quoted(W("Общинска служба"_w))}});
        // The folder carries the name of the test, and remove_all discards what an earlier run
        // left in it. The closing slash is part of the name: the first test compares the folder of
        // a rendered file, with a slash added, to the session's folder.
        folder_ = test::TestFolder() + "/docs-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
        Session().tempFolder = platform::TSessionFolder::Create(folder_);
        reference::TRegInfo& reg = reference::RegInfo();
        // RegInfo() refers to one shared record. It is emptied before it is filled, otherwise
        // fields that only some tests set, such as the bank data of InvoiceBankTest, would reach
        // the following tests.
        reg = {};
        reg.Name = W("ОБЩИНА ПРИМЕР"_w);
        reg.Addr = W("ул. Първа 1"_w);
        reg.DanN = "1234567890";
        reg.EGN = "000000000";
        reg.InDDS = "BG000000000";
        reg.NM = W("Пример"_w);
        Print() = TPrintSettings{};
    }
    void TearDown() override { data::SetDataManager(nullptr); }

    static data::TSimpleDatabase& db() { return data::DataManager().database(); }
    static void sql(const std::string& statement) { test::ExecuteDirect(db(), statement); }
    static TPrintSettings& Print() { return ModuleSlot<TPrintSettings>(); }

    static void Insert(const test::TRow& header, const std::vector<test::TRow>& lines) {
        test::InsertDocument(db(), header, lines);
    }
    // Takes the row by value, so the caller's row stays as it was; a column in changes replaces
    // the one in the row or is added to it. Values are pieces of SQL, so texts bring their own
    // quotes ("'C'") and a missing value is written as null.
    static test::TRow With(test::TRow row, const test::TRow& changes) {
        for (const auto& [column, value] : changes) row[column] = value;
        return row;
    }
    static std::vector<test::TRow> OneLine(int id) { return {test::DocumentLine(id, 1, W("Данък сгради 2024"_w), 12.5)}; }

    // Uses a new TPreviewInvoice for every call and returns only the names and titles. The files
    // stay in the session's folder after the object is gone, and the tests read them from there.
    // The settings are read while rendering, so a test must set them before this call.
    static TPrintableFiles Render(int id) {
        TPreviewInvoice preview;
        preview.Render(id);
        return preview.Files();
    }

    static std::string* path_;
    std::string folder_;
};

std::string* PreviewInvoiceTest::path_ = nullptr;

// The head of a cash receipt order of the fixture, line by line.
Lines CashOrderHead(const std::string& number) {
    // Ten lines, indices 0 to 9, with the payment text last. The number has 13 columns after its
    // label: "0000000012" is followed by 3 blanks, and "0000000012-А1" fills them all. The title
    // line is then 33 + 1 + 20 + 1 + 23 = 78 columns between its bars.
    return {
        "+" + Repeat('-', 78) + "+",
        W("|      ПРИХОДЕН КАСОВ ОРДЕР       | номер:"_w) + number + Blanks(13 - static_cast<int>(number.size())) +
            W("| дата:05.03.2024 г.    |"_w),
        "|" + Repeat('-', 33) + "+" + Repeat('-', 20) + "+" + Repeat('-', 23) + "|",
        W("| Организация: ОБЩИНА ПРИМЕР адрес: ул. Първа 1"_w) + Blanks(32) + "|",
        W("| Дан N 1234567890   БУЛСТАТ 000000000"_w) + Blanks(41) + "|",
        "|" + Repeat('-', 78) + "|",
        W("|да се приеме от: Иван Иванов адрес: София, ул. Втора 2"_w) + Blanks(24) + "|",
        W("|ЕГН 7501010010"_w) + Blanks(64) + "|",
        "|" + Repeat('-', 78) + "|",
        W("|Данък сгради"_w) + Blanks(66) + "|",
    };
}

// The current-style lines with the fixture's one line.
Lines CurrentStyleLines() {
    // The frame here is 79 dashes and a plus, without the plus at the left that the frames of head
    // and foot have; tests use this difference to find where the head ends. The columns are 2, 35,
    // 5, 7, 8, 11 and 4 wide, which with eight bars makes 80.
    return {
        Repeat('-', 79) + "+",
        W("| N|Наименование на стоката/услугата.  |Мярка|   Кол.|Ед.цена | Стойност  |ДДС%|"_w),
        Repeat('-', 79) + "+",
        W("| 1|Данък сгради 2024"_w) + Blanks(18) + "|" + Blanks(5) + "|" + Blanks(7) + "|" + Blanks(8) +
            "|      12.50|" + Blanks(4) + "|",
    };
}

TEST_F(PreviewInvoiceTest, TheWorkedExampleByteForByte) {
    Insert(test::CashOrderHeader(1), OneLine(1));
    const TPrintableFiles files = Render(1);
    const std::string bytes = ReadDocumentFile(files.cashDocumentFile);
    const std::string expected = W(
        "+------------------------------------------------------------------------------+\r\n"
        "|      ПРИХОДЕН КАСОВ ОРДЕР       | номер:0000000012   | дата:05.03.2024 г.    |\r\n"
        "|---------------------------------+--------------------+-----------------------|\r\n"
        "| Организация: ОБЩИНА ПРИМЕР адрес: ул. Първа 1                                |\r\n"
        "| Дан N 1234567890   БУЛСТАТ 000000000                                         |\r\n"
        "|------------------------------------------------------------------------------|\r\n"_w);
    // Only the first six lines are compared, but as raw bytes, so the CR LF endings are checked
    // here and not merely used for splitting. An empty file name below means that the document was
    // not produced.
    EXPECT_EQ(bytes.substr(0, expected.size()), expected);
    EXPECT_EQ(files.cashDocumentTitle, W("ПРИХОДЕН КАСОВ ОРДЕР"_w));
    EXPECT_EQ(files.orderVoucherFile, "") << "PrintOrderVoucher is off";
    EXPECT_EQ(files.invoiceFile, "");
    EXPECT_EQ(std::filesystem::path(files.cashDocumentFile).parent_path().string() + "/", Session().tempFolder.path());
}

TEST_F(PreviewInvoiceTest, AWholeCashReceiptOrderWithPrefixUnitNameAndAccountsAppendix) {
    Print().PrintUnitPrefix = true;
    Print().PrintUnitName = true;
    // The unit comes from the header's column, the two switches above only allow it to be shown.
    // It adds "-А1" to the number and a line with the unit's name under the signatures, so the
    // foot has 11 lines instead of 10.
    Insert(With(test::CashOrderHeader(2), {{"IN_OPERATORUNITID", "900"}}), OneLine(2));
    Lines expected = CashOrderHead(W("0000000012-А1"_w));
    for (const std::string& line : CurrentStyleLines()) expected.push_back(line);
    const Lines foot = {
        "+" + Repeat('-', 78) + "+",
        W("|словом: дванадесет лева и петдесет стотинки"_w) + Blanks(11) + "|" + Blanks(23) + "|",
        "|" + Blanks(54) + "|" + Blanks(23) + "|",
        "|" + Blanks(54) + W("|всичко:       12.50 лв.|"_w),
        "|" + Repeat('-', 54) + "+" + Repeat('-', 23) + "|",
        W("|Начин на плащане: В брой. "_w) + Blanks(52) + "|",
        "|" + Repeat('-', 78) + "|",
        W("|Платено от: __________________________| Съставил: ____________________________|"_w),
        "|" + Blanks(25) + W("/Иван Иванов/|"_w) + Blanks(24) + W("/Мария Петрова/|"_w),
        "|" + Blanks(38) + "|" + Blanks(24) + W("Общинска служба|"_w),
        "+" + Repeat('-', 78) + "+",
        // The accounts appendix (AddAccAppOrder is on by default).
        "|" + Blanks(9) + W("Приложение към ПРИХОДЕН КАСОВ ОРДЕР 0000000012/05.03.2024 г."_w) + Blanks(9) + "|",
        "+" + Repeat('-', 78) + "+",
        W("|Дебит с/ка      |Кредитна с/ка      |Кр. ан с/ка         |Сума                |"_w),
        "+" + Repeat('-', 16) + "+" + Repeat('-', 19) + "+" + Repeat('-', 20) + "+" + Repeat('-', 20) + "+",
        "|" + Blanks(16) + "|" + Blanks(15) + "7000|" + Blanks(14) + "441400|" + Blanks(16) + "12.5|",
        "+" + Repeat('-', 57) + "+" + Repeat('-', 20) + "+",
        "|" + Blanks(50) + W("Всичко |"_w) + Blanks(16) + "12.5|",
        "+" + Repeat('-', 57) + "+" + Repeat('-', 20) + "+",
    };
    for (const std::string& line : foot) expected.push_back(line);

    const TPrintableFiles files = Render(2);
    EXPECT_EQ(FileLines(files.cashDocumentFile), expected);
    // The comparison above would also pass if both sides had the same wrong width; this check
    // holds every line of the file to 80 bytes.
    for (const std::string& line : FileLines(files.cashDocumentFile)) EXPECT_EQ(line.size(), 80u) << line;
}

TEST_F(PreviewInvoiceTest, TheVoucherToACashReceiptOrderRepeatsItWithItsOwnTitle) {
    Print().PrintOrderVoucher = true;
    Insert(test::CashOrderHeader(3), OneLine(3));
    const TPrintableFiles files = Render(3);
    ASSERT_NE(files.orderVoucherFile, "");
    const Lines order = FileLines(files.cashDocumentFile);
    // 10 lines of head, 4 of the table and 10 of foot make 24; what follows in the order is the
    // accounts appendix, which the voucher does not repeat. Of the copied lines only the one with
    // the title differs.
    Lines expected(order.begin(), order.begin() + 10 + 4 + 10);
    expected[1] = W("| КВИТАНЦИЯ към Пр. Касов Оредер  | номер:0000000012   | дата:05.03.2024 г.    |"_w);
    EXPECT_EQ(FileLines(files.orderVoucherFile), expected) << "head, lines and foot; no appendix";
    EXPECT_NE(files.orderVoucherFile, files.cashDocumentFile);
}

TEST_F(PreviewInvoiceTest, ReceiptsNeverGetAVoucher) {
    Print().PrintOrderVoucher = true;
    struct Case {
        const char* numbers;
        std::string title;
        std::string payWay;
        std::string payWayLine;
    } cases[] = {
        {"IN_PKWNUM", W("ПРИХОДНА КВИТАНЦИЯ"_w), "'C'", W("Начин на плащане: В брой. "_w)},
        {"IN_BONUM", W("РАЗПИСКА ЗА БЕЗКАСОВО ПЛАЩАНЕ"_w), "'V'", W("Начин на плащане: С платежно нареждане. "_w)},
    };
    int id = 10;
    for (const Case& c : cases) {
        ++id;
        // The kind of cash document follows from the number column that is filled: -1 takes away
        // the cash receipt order's number, and 7 goes into the column of the receipt under test.
        // The voucher setting is on, so the empty voucher name below is due to the kind of
        // document.
        Insert(With(test::CashOrderHeader(id), {{"IN_PKONUM", "-1"}, {c.numbers, "7"}, {"IN_PAYWAY", c.payWay}}),
               OneLine(id));
        const TPrintableFiles files = Render(id);
        EXPECT_EQ(files.cashDocumentTitle, c.title);
        EXPECT_EQ(files.orderVoucherFile, "") << c.numbers;
        const Lines lines = FileLines(files.cashDocumentFile);
        ASSERT_GT(lines.size(), 20u);
        const int width = 33;
        // The title is centred in 33 columns and an odd blank goes to the right: 18 characters
        // leave 15 blanks, 7 before and 8 after, while 29 characters leave 2 on either side.
        const int front = (width - static_cast<int>(c.title.size())) / 2;
        EXPECT_EQ(lines[1].substr(0, 35), "|" + Blanks(front) + c.title + Blanks(width - front - static_cast<int>(c.title.size())) + "|");
        EXPECT_EQ(lines[1].substr(35, 17), W(" номер:0000000007"_w));
        // The foot begins at index 14, after 10 lines of head and 4 of the table, and the way of
        // payment is 5 lines further down.
        EXPECT_EQ(lines[14 + 5], "|" + c.payWayLine + Blanks(78 - static_cast<int>(c.payWayLine.size())) + "|");
    }
}

// The note about the day is added only when the real payment date falls on another day than the
// document's 05.03.2024, earlier or later; 23:59 on the same day and null add nothing. Way 'A'
// prints a bare asterisk even with another day. The unknown way 'X' leaves its name out but keeps
// the label and the note.
TEST_F(PreviewInvoiceTest, PayWayAndTheDayTheMoneyCameIn) {
    struct Case {
        const char* payWay;
        const char* realPayDate;
        std::string text;
    } cases[] = {
        {"'A'", "'2024-03-04 10:00:00'", "*"},
        {"'C'", "'2024-03-05 23:59:00'", W("Начин на плащане: В брой. "_w)},
        {"'C'", "null", W("Начин на плащане: В брой. "_w)},
        {"'C'", "'2024-03-04 10:00:00'", W("Начин на плащане: В брой.  Внесено на 04.03.2024"_w)},
        {"'X'", "'2024-03-06 00:00:00'", W("Начин на плащане:  Внесено на 06.03.2024"_w)},
    };
    int id = 20;
    for (const Case& c : cases) {
        ++id;
        Insert(With(test::CashOrderHeader(id), {{"IN_PAYWAY", c.payWay}, {"IN_REALPAYDATE", c.realPayDate}}), OneLine(id));
        const Lines lines = FileLines(Render(id).cashDocumentFile);
        ASSERT_GT(lines.size(), 19u);
        EXPECT_EQ(lines[19], "|" + c.text + Blanks(78 - static_cast<int>(c.text.size())) + "|") << c.payWay << c.realPayDate;
    }
}

TEST_F(PreviewInvoiceTest, AnOrderTextOfTwoLinesMakesTheHeadElevenLines) {
    const std::string text = W("Данък върху недвижимите имоти и такса за битови отпадъци за първото полугодие на 2024 г."_w);
    // The first part of the text has 77 characters, and the next word with its blank would make
    // 80, more than the 78 between the bars. The head therefore grows from 10 lines to 11, and the
    // table has to move down with it.
    Insert(With(test::CashOrderHeader(30), {{"IN_PAYTEXT", test::Quoted(text)}, {"IN_COMMENT", "'   '"}}), OneLine(30));
    const Lines lines = FileLines(Render(30).cashDocumentFile);
    // Wrapped at the last blank within 78 columns; the blank-only comment adds nothing.
    EXPECT_EQ(lines[9], W("|Данък върху недвижимите имоти и такса за битови отпадъци за първото полугодие"_w) + Blanks(1) + "|");
    EXPECT_EQ(lines[10], W("|на 2024 г."_w) + Blanks(68) + "|");
    EXPECT_EQ(IndexOf(lines, Repeat('-', 79) + "+"), 11) << "the lines start after eleven lines of head";
}

TEST_F(PreviewInvoiceTest, ACommentFollowsTheOrderTextAndPayTextOffShortensTheHead) {
    Insert(With(test::CashOrderHeader(31), {{"IN_COMMENT", "' x'"}}), OneLine(31));
    Lines lines = FileLines(Render(31).cashDocumentFile);
    // The joint is " - " and the comment keeps its own leading blank, hence two blanks before the
    // x.
    EXPECT_EQ(lines[9], W("|Данък сгради -  x"_w) + Blanks(61) + "|");

    // The same document is rendered again and only the setting differs. Ten lines of head become
    // eight: the text goes, and so does the frame above it.
    Print().PrintPayTextForTaxi = false;
    lines = FileLines(Render(31).cashDocumentFile);
    // No order text; the payer loses its last line and its bottom frame.
    EXPECT_EQ(lines[6], W("|да се приеме от: Иван Иванов адрес: София, ул. Втора 2"_w) + Blanks(24) + "|");
    EXPECT_EQ(lines[7], W("|ЕГН 7501010010"_w) + Blanks(64) + "|");
    EXPECT_EQ(lines[8], Repeat('-', 79) + "+") << "a head of eight lines";
}

TEST_F(PreviewInvoiceTest, AFirmUnderTheCurrentDesignationsShowsItsEik) {
    // 121212121 is a valid company number.
    Insert(With(test::CashOrderHeader(32), {{"IN_PEREGN", "'121212121'"}, {"IN_FLAG2007", "'T'"}}), OneLine(32));
    // The flag and the number act on different lines: the issuer loses its tax number at index 4,
    // and the payer's number at index 7 is labelled ЕИК instead of ЕГН.
    const Lines lines = FileLines(Render(32).cashDocumentFile);
    EXPECT_EQ(lines[4], W("|   БУЛСТАТ 000000000"_w) + Blanks(58) + "|") << "no tax number under the current designations";
    EXPECT_EQ(lines[7], W("|ЕИК 121212121"_w) + Blanks(65) + "|");
}

// IN_QSTYLE 'F' selects the earlier table, and IN_NEWSTYLE then decides about the interest column.
// The line has interest of 2 in both cases, so its absence in the second is the work of the flag.
// The 9 columns and the bar that are saved go to the description, which grows from 47 to 57.
TEST_F(PreviewInvoiceTest, TheEarlierStyleLinesWithAndWithoutTheInterestColumn) {
    const std::string withInterest =
        W("| N|Наименование на стоката/услугата.              |  Стойност  |ДДС%|  Лихва  |"_w);
    const std::string without =
        W("| N|Наименование на стоката/услугата.                        |  Стойност  |ДДС%|"_w);
    struct Case {
        const char* newStyle;
        std::string caption;
        std::string line;
    } cases[] = {
        {"'F'", withInterest, W("| 1|Данък сгради 2024"_w) + Blanks(30) + "|        12.5|   0|        2|"},
        {"'T'", without, W("| 1|Данък сгради 2024"_w) + Blanks(40) + "|        12.5|   0|"},
    };
    int id = 40;
    for (const Case& c : cases) {
        ++id;
        test::TRow line = test::DocumentLine(id, 1, W("Данък сгради 2024"_w), 12.5);
        line["ID_LIHVI"] = "2";
        Insert(With(test::CashOrderHeader(id), {{"IN_QSTYLE", "'F'"}, {"IN_NEWSTYLE", c.newStyle}}), {line});
        const Lines lines = FileLines(Render(id).cashDocumentFile);
        ASSERT_GT(lines.size(), 13u);
        // This table is framed like the head, with a plus at both ends, unlike the current style.
        // Frame, caption and frame take indices 10 to 12, so the first row is at 13.
        EXPECT_EQ(lines[10], "+" + Repeat('-', 78) + "+");
        EXPECT_EQ(lines[11], c.caption) << c.newStyle;
        EXPECT_EQ(lines[12], "+" + Repeat('-', 78) + "+");
        EXPECT_EQ(lines[13], c.line) << c.newStyle;
    }
}

TEST_F(PreviewInvoiceTest, SubstituteLinesArePrintedInPlaceOfTheLines) {
    Insert(test::CashOrderHeader(50), {test::DocumentLine(50, 1, W("Първи ред с дълъг текст"_w), 10),
                                        test::DocumentLine(50, 2, W("Втори ред"_w), 2.5)});
    int idf = 0;
    // One active row out of three is enough to replace the real lines, and then the inactive rows
    // are printed too.
    for (const char* active : {"0", "1", "0"}) {
        ++idf;
        test::InsertRow(db(), "INDETAILFAKE",
                        {{"IDF_ID", std::to_string(idf)}, {"IDF_INID", "50"}, {"IDF_NO", std::to_string(idf)},
                         {"IDF_ARTICLE", test::Quoted(W("Услуга "_w) + std::to_string(idf))},
                         {"IDF_MEASURE", test::Quoted(W("бр."_w))}, {"IDF_QUANTITY", "2"},
                         {"IDF_SINGLEPRICE", "1.5"}, {"IDF_SUM", "3"}, {"IDF_DDS", "1201"}, {"IDF_ACTIVE", active}});
    }
    const Lines lines = FileLines(Render(50).cashDocumentFile);
    // Two lines times three substitute lines: six rows, each the substitute's
    // texts alone (system string 1201 is "20").
    Lines rows(lines.begin() + 13, lines.begin() + 19);
    Lines expected;
    // The row number is that of the real line, and the substitutes repeat in full under each: 1
    // with services 1, 2 and 3, then 2 with the same three.
    for (int no : {1, 2})
        for (int s : {1, 2, 3})
            expected.push_back("| " + std::to_string(no) + "|" + W("Услуга "_w) + std::to_string(s) + Blanks(27) + "|" +
                               W("бр."_w) + Blanks(2) + "|   2.00|" + "  1.5000|" + "       3.00|" + "  20|");
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(lines[19], "+" + Repeat('-', 78) + "+") << "the foot follows the six rows";

    // Without an active substitute line the real lines are printed.
    sql("update INDETAILFAKE set IDF_ACTIVE = 0");
    // The document still has its substitute rows, only none is active now. The two real lines are
    // back at 13 and 14, and the closing frame moves up from 19 to 15.
    const Lines real = FileLines(Render(50).cashDocumentFile);
    EXPECT_EQ(real[13].substr(0, 27), W("| 1|Първи ред с дълъг текст"_w));
    EXPECT_EQ(real[15], "+" + Repeat('-', 78) + "+");
}

TEST_F(PreviewInvoiceTest, TheSinglePriceTakesTheDecimalsOfTheSetting) {
    struct Case {
        int decimals;
        const char* price;
    } cases[] = {{2, "    1.23|"}, {3, "   1.235|"}, {4, "  1.2346|"}, {0, "  1.2346|"}, {7, "  1.2346|"}};
    int id = 60;
    for (const Case& c : cases) {
        ++id;
        InstallationSettings().singlePriceDecimals = c.decimals;
        test::TRow line = test::DocumentLine(id, 1, "x", 12.5);
        line["ID_SINGLEPRICE"] = "1.23456";
        Insert(test::CashOrderHeader(id), {line});
        const Lines lines = FileLines(Render(id).cashDocumentFile);
        // The price column starts at 54 in the current style and is 8 wide; the ninth character is
        // its closing bar, which proves that the price is set to the right.
        EXPECT_EQ(lines[13].substr(54, 9), c.price) << c.decimals;
    }
}

TEST_F(PreviewInvoiceTest, AnExpenseOrder) {
    Print().PrintUnitName = true;
    // The expense order is chosen by its own number column, with the receipt order's number at -1.
    // Its head has 8 lines and no payment text, and the file ends with the foot: no accounts
    // appendix follows, although a receipt order gets one under the same settings.
    Insert(With(test::CashOrderHeader(70), {{"IN_PKONUM", "-1"}, {"IN_RKONUM", "3"}, {"IN_QSTYLE", "'F'"},
                                            {"IN_OPERATORUNITID", "900"}}),
           OneLine(70));
    const TPrintableFiles files = Render(70);
    EXPECT_EQ(files.cashDocumentTitle, W("РАЗХОДЕН КАСОВ ОРДЕР"_w));
    EXPECT_EQ(files.orderVoucherFile, "");
    Lines expected = {
        "+" + Repeat('-', 78) + "+",
        W("|      РАЗХОДЕН КАСОВ ОРДЕР       | номер:0000000003   | дата:05.03.2024 г.    |"_w),
        "|" + Repeat('-', 33) + "+" + Repeat('-', 20) + "+" + Repeat('-', 23) + "|",
        W("| Организация: ОБЩИНА ПРИМЕР адрес: ул. Първа 1"_w) + Blanks(32) + "|",
        W("|   БУЛСТАТ 000000000"_w) + Blanks(58) + "|",
        "|" + Repeat('-', 78) + "|",
        // Under the style "F" a person without an accountable person shows no EGN.
        W("|да се брои на: Иван Иванов, "_w) + Blanks(50) + "|",
        "|" + Blanks(78) + "|",
    };
    // The current-style lines whatever IN_QStyle says.
    for (const std::string& line : CurrentStyleLines()) expected.push_back(line);
    // Unlike on the receipt order, the total stands beside the words in the second line of the
    // foot and has no currency after it.
    const Lines foot = {
        "+" + Repeat('-', 78) + "+",
        W("|словом: дванадесет лева и петдесет стотинки"_w) + Blanks(11) + W("|всичко:          12.50 |"_w),
        "|" + Blanks(54) + "|" + Blanks(23) + "|",
        "|" + Blanks(54) + "|" + Blanks(23) + "|",
        "|" + Repeat('-', 54) + "+" + Repeat('-', 23) + "|",
        W("| Съставил: ____________________________| Ръководител: _______________________ |"_w),
        "|" + Blanks(24) + W("/Мария Петрова/|"_w) + Blanks(38) + "|",
        "|" + Blanks(24) + W("Общинска служба| Гл. счетоводител: __________________ |"_w),
        "|" + Blanks(39) + "|" + Blanks(38) + "|",
        "+" + Repeat('-', 78) + "+",
    };
    for (const std::string& line : foot) expected.push_back(line);
    EXPECT_EQ(FileLines(files.cashDocumentFile), expected);
}

TEST_F(PreviewInvoiceTest, TheUnitSwitchIssuesInTheUnitsNameAndPutsTheRecordBack) {
    InstallationSettings().issueInUnitName = true;
    sql("update PERSONS set PER_ADDR = 'addr 900', PER_EGN = '111111111' where PER_ID = 900");
    Insert(With(test::CashOrderHeader(80), {{"IN_OPERATORUNITID", "900"}}), OneLine(80));
    // This has to be a copy. A reference to the shared record would follow the switch, and the
    // comparisons after rendering would then hold whatever happened to it.
    const reference::TRegInfo before = reference::RegInfo();
    const Lines lines = FileLines(Render(80).cashDocumentFile);
    // While the document is rendered the issuer's record holds the name and address of person 900.
    // The three checks that follow read the record after rendering and expect the old values back.
    EXPECT_EQ(lines[3], W("| Организация: Общинска служба адрес: addr 900"_w) + Blanks(33) + "|");
    EXPECT_EQ(reference::RegInfo().Name, before.Name);
    EXPECT_EQ(reference::RegInfo().Addr, before.Addr);
    EXPECT_EQ(reference::RegInfo().EGN, before.EGN);

    // Also when rendering fails after the switch.
    sql("update INVOICES set IN_PAYSUM = 3000000000 where IN_ID = 80");
    // The amount is too large to be put into words, and that error leaves the renderer after the
    // issuer has been switched. The record has to be restored on this path as well, or all later
    // documents of the process would carry the unit's name.
    EXPECT_THROW(Render(80), EAmountInWordsError);
    EXPECT_EQ(reference::RegInfo().Name, before.Name);
}

TEST_F(PreviewInvoiceTest, TheTextOfADocumentType) {
    Print().PrintOrderVoucher = true;
    Insert(test::CashOrderHeader(90), OneLine(90));
    const std::string order = GetTextProcs::DocumentText(90, pdtCashOrder);
    // 82 bytes are the frame of 80 columns with its CR LF. The text of the document itself is
    // returned here, not the name of a file.
    EXPECT_EQ(order.substr(0, 82), "+" + Repeat('-', 78) + "+\r\n");
    EXPECT_NE(GetTextProcs::DocumentText(90, pdtOrderVoucher), order);
    // The document exists but has only a cash receipt order, and asking for another kind is an
    // error with the kind in its text, not an empty result. An unknown id and an unknown type have
    // messages of their own.
    EXPECT_EQ(test::ErrorOf<Exception>([] { GetTextProcs::DocumentText(90, pdtInvoice); }),
              "Invoice with id 90 has no Invoice.");
    EXPECT_EQ(test::ErrorOf<Exception>([] { GetTextProcs::DocumentText(90, pdtReceipt); }),
              "Invoice with id 90 has no PKW.");
    EXPECT_EQ(test::ErrorOf<Exception>([] { GetTextProcs::DocumentText(90, pdtNonCashReceipt); }),
              "Invoice with id 90 has no RBP.");
    EXPECT_EQ(test::ErrorOf<Exception>([] { GetTextProcs::DocumentText(91, pdtCashOrder); }),
              "Invoice with id 91 was not found.");
    EXPECT_EQ(test::ErrorOf<Exception>([] { GetTextProcs::DocumentText(90, 7); }),
              "Document type is not recognized?!?!?! Is it possible?");
    // Document 90 gave a voucher a few lines above. With the setting off it is not produced, and
    // the message names the settings as the reason, not the document.
    Print().PrintOrderVoucher = false;
    EXPECT_EQ(test::ErrorOf<Exception>([] { GetTextProcs::DocumentText(90, pdtOrderVoucher); }),
              "Invoice with id 90 has no voucher to its cash receipt order: the print settings do not produce one.");
}

}  // namespace

namespace {

// Starts from the cash order's header and adds an invoice number, so the order's columns remain as
// they are. The flag selects the current designations; tests of the earlier ones set it back to
// 'F'.
test::TRow InvoiceHeader(int id) {
    test::TRow row = test::CashOrderHeader(id);
    row["IN_INVOICENUM"] = "5";
    row["IN_FLAG2007"] = "'T'";
    return row;
}

// The head of the fixture's invoice with the print settings at their
// defaults under the current designations: no lead line, no МОЛ lines, no
// additional information, no bank lines; 14 lines.
Lines DefaultInvoiceHead(const std::string& title) {
    // The number and date part has 38 characters. With "ФАКТУРА" the line has 45, which leaves 33
    // blanks, 16 before and 17 after; with an empty title it is 20 and 20.
    const std::string titleLine = title + W(" Номер 0000000005 / Дата 05.03.2024 г."_w);
    const int front = (78 - static_cast<int>(titleLine.size())) / 2;
    // The two parties stand side by side, the recipient in 39 columns and the supplier in 38, with
    // a bar between. Other tests insert optional lines by index: the lead line goes in at 2, under
    // the title, and the lines of bank or accountable person at 12, after the ЕИК line.
    return {
        "+" + Repeat('-', 78) + "+",
        "|" + Blanks(front) + titleLine + Blanks(78 - front - static_cast<int>(titleLine.size())) + "|",
        "|" + Blanks(14) + W("Място на изд.: ОБЩИНА ПРИМЕР, Пример, ул. Първа 1"_w) + Blanks(15) + "|",
        "|" + Repeat('-', 78) + "|",
        W("|ПОЛУЧАТЕЛ"_w) + Blanks(30) + W("|ДОСТАВЧИК"_w) + Blanks(29) + "|",
        W("|Иван Иванов"_w) + Blanks(28) + W("|ОБЩИНА ПРИМЕР"_w) + Blanks(25) + "|",
        "|" + Blanks(39) + "|" + Blanks(38) + "|",
        W("|гр./с.  София"_w) + Blanks(26) + W("|гр./с.  Пример"_w) + Blanks(24) + "|",
        W("|адрес   ул. Втора 2"_w) + Blanks(20) + W("|адрес   ул. Първа 1"_w) + Blanks(19) + "|",
        "|" + Blanks(78) + "|",
        W("|ИН по ЗДДС  "_w) + Blanks(27) + W("|ИН по ЗДДС BG000000000"_w) + Blanks(16) + "|",
        W("|ЕИК     7501010010"_w) + Blanks(21) + W("|ЕИК     000000000"_w) + Blanks(21) + "|",
        "|" + Repeat('-', 78) + "|",
        W("|Данък сгради"_w) + Blanks(66) + "|",
    };
}

Lines Joined(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A line of 80 characters: "|", the text filled to 78, "|".
std::string Framed(const std::string& text) { return "|" + text + Blanks(78 - static_cast<int>(text.size())) + "|"; }

TEST_F(PreviewInvoiceTest, AnInvoiceHeadWithThePrintSettingsAtTheirDefaults) {
    Insert(InvoiceHeader(100), OneLine(100));
    const TPrintableFiles files = Render(100);
    EXPECT_EQ(files.invoiceTitle, W("ФАКТУРА"_w));
    EXPECT_EQ(files.invoiceVoucherFile, "") << "PrintInvVoucher is off";
    const Lines lines = FileLines(files.invoiceFile);
    // No lead line, no МОЛ lines, no additional information, no bank lines:
    // a head of 14 lines with the payment text at its end.
    const Lines head = DefaultInvoiceHead(W("ФАКТУРА"_w));
    // Must stop the test if the file is too short, because the next line moves an iterator by the
    // length of the head and would pass the end.
    ASSERT_GT(lines.size(), head.size());
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(head.size())), head);
    EXPECT_EQ(lines[14], Repeat('-', 79) + "+") << "the lines follow the head";
}

TEST_F(PreviewInvoiceTest, TheInvoiceTitleAndLeadText) {
    struct Case {
        const char* flag;
        const char* kind;
        bool vat;
        std::string title;
        std::string lead;
    } cases[] = {
        {"'T'", "'A'", false, W("ФАКТУРА"_w), ""},
        {"'T'", "'B'", false, W("ДЕБИТНО ИЗВЕСТИЕ"_w), W("към ФАКТУРА 0000000004 / 01.03.2024 г."_w)},
        {"'T'", "'C'", true, W("КРЕДИТНО ИЗВЕСТИЕ"_w), W("към ФАКТУРА 0000000004 / 01.03.2024 г."_w)},
        {"'T'", "'X'", false, "", W("към ФАКТУРА 0000000004 / 01.03.2024 г."_w)},
        {"'F'", "'A'", true, W("ДАНЪЧНА ФАКТУРА"_w), ""},
        {"'F'", "'A'", false, W("ОПРОСТЕНА ФАКТУРА"_w), ""},
        {"'F'", "'B'", true, W("ДАНЪЧНО ДЕБИТНО ИЗВЕСТИЕ"_w), W("към ДАНЪЧНА ФАКТУРА 0000000004 / 01.03.2024 г."_w)},
        {"'F'", "'C'", false, W("КРЕДИТНО ИЗВЕСТИЕ"_w), W("към ОПРОСТЕНА ФАКТУРА 0000000004 / 01.03.2024 г."_w)},
        {"'F'", "'X'", true, "", W("към ДАНЪЧНА ФАКТУРА 0000000004 / 01.03.2024 г."_w)},
    };
    int id = 110;
    for (const Case& c : cases) {
        ++id;
        // The columns of the leading document are filled in all cases, also for kind 'A'. Its lead
        // text is empty, but the line is still there as 78 blanks; only a lead id of 0 removes it,
        // as the credit note test shows.
        Insert(With(InvoiceHeader(id), {{"IN_FLAG2007", c.flag}, {"IN_SECONDINVTYPE", c.kind},
                                        {"IN_PAYDDS", c.vat ? "2.5" : "0"}, {"IN_LEADINID", "3"},
                                        {"IN_LEADINNUM", "4"}, {"IN_LEADINDATE", "'2024-03-01 00:00:00'"}}),
               OneLine(id));
        const TPrintableFiles files = Render(id);
        EXPECT_EQ(files.invoiceTitle, c.title) << c.flag << c.kind << c.vat;
        const Lines lines = FileLines(files.invoiceFile);
        const int front = (78 - static_cast<int>(c.lead.size())) / 2;
        EXPECT_EQ(lines[2], "|" + Blanks(front) + c.lead + Blanks(78 - front - static_cast<int>(c.lead.size())) + "|")
            << c.flag << c.kind << c.vat;
    }
}

// Left and Right fill a text to the width of a column. A text that is too long makes the count
// negative, and building the blanks then throws.
std::string Left(const std::string& text, int width) { return text + Blanks(width - static_cast<int>(text.size())); }
std::string Right(const std::string& text, int width) { return Blanks(width - static_cast<int>(text.size())) + text; }

// The fixture's invoice with the columns the foot reads.
test::TRow FootInvoiceHeader(int id, const test::TRow& changes) {
    test::TRow row = InvoiceHeader(id);
    row["IN_DDSEVENTDATE"] = "'2024-03-04 00:00:00'";
    row["IN_NODDSDESCR"] = test::Quoted(W("чл. 113"_w));
    // The changes are applied last, so a test can replace the tax-event date and the reason set
    // above as well as the flag.
    for (const auto& [column, value] : changes) row[column] = value;
    return row;
}

// The two lines of the amount in words of 12.50 in the invoice foot.
const std::string kWords1 = W("Всичко за плащане словом: дванадесет лева и"_w);
// The words wrap in a column of 49: the first line has 43 characters, and "петдесет" with its
// blank would make 52.
const std::string kWords2 = W("петдесет стотинки"_w);
const std::string kFootRun = "|" + Repeat('-', 49) + "+" + Repeat('-', 12) + "+" + Repeat('-', 15) + "|";

TEST_F(PreviewInvoiceTest, AWholeInvoiceUnderTheCurrentDesignations) {
    Insert(FootInvoiceHeader(200, {}), OneLine(200));
    // This foot has 14 lines. With 14 of head and 4 of table the whole invoice has 32, the count
    // on which later tests base their indices.
    const Lines foot = {
        "+" + Repeat('-', 78) + "+",
        "|" + Left(kWords1, 49) + "|" + Right(W("Стойност"_w), 12) + "|" + Right("12.50", 15) + "|",
        "|" + Left(kWords2, 49) + "|" + Right(W("ДДС"_w), 12) + "|" + Blanks(15) + "|",
        "|" + Blanks(49) + "|" + Blanks(12) + "|" + Right("0.00", 15) + "|",
        "|" + Left(W("Дата на възникване на дан. събитие: 04.03.2024"_w), 49) + "|" + Right(W("Всичко"_w), 12) + "|" +
            Right("12.50", 15) + "|",
        kFootRun,
        Framed(W("Начин на плащане: В брой."_w)),
        Framed(""),
        Framed(""),
        Framed(W("Основание за неначисляване на ДДС: чл. 113"_w)),
        "|" + Repeat('-', 78) + "|",
        W("|Получено от:__________________________| Съставил: ____________________________|"_w),
        "|" + Blanks(25) + W("/Иван Иванов/|"_w) + Blanks(24) + W("/Мария Петрова/|"_w),
        "+" + Repeat('-', 78) + "+",
    };
    EXPECT_EQ(FileLines(Render(200).invoiceFile), Joined({DefaultInvoiceHead(W("ФАКТУРА"_w)), CurrentStyleLines(), foot}));
}

// Under the current designations the head keeps its tax-number line, so the
// earlier designations' head differs from the default one from line 10 on.
Lines EarlierInvoiceHead(const std::string& title) {
    Lines head = DefaultInvoiceHead(title);
    head.resize(10);
    head.push_back(W("|ЕИК     7501010010"_w) + Blanks(21) + W("|ЕИК     000000000"_w) + Blanks(21) + "|");
    head.push_back(W("|МОЛ"_w) + Blanks(36) + W("|МОЛ     Иван Петров Иванов"_w) + Blanks(12) + "|");
    head.push_back("|" + Repeat('-', 78) + "|");
    head.push_back(W("|Данък сгради"_w) + Blanks(66) + "|");
    return head;
}

// The templates are kept from one rendering to the next: what a rendering
// filled, grew or hid reaches no later one. A cash receipt order is the
// same before and after an order whose text takes two lines (its head grows)
// and an invoice (another form's templates filled), and an invoice the same
// before and after the order.
TEST_F(PreviewInvoiceTest, ARenderingLeavesNothingOfItsTextsToTheNext) {
    Insert(test::CashOrderHeader(33), OneLine(33));
    const std::string text = W("Данък върху недвижимите имоти и такса за битови отпадъци за първото полугодие на 2024 г."_w);
    Insert(With(test::CashOrderHeader(34), {{"IN_PAYTEXT", test::Quoted(text)}, {"IN_COMMENT", "' x'"}}), OneLine(34));
    Insert(FootInvoiceHeader(201, {}), OneLine(201));
    // The first texts of both documents are read into strings at once, so later renderings cannot
    // touch what they are compared with.
    const std::string order = ReadDocumentFile(Render(33).cashDocumentFile);
    const std::string invoice = ReadDocumentFile(Render(201).invoiceFile);
    // The order in between must really differ, otherwise the equalities below would prove nothing
    // about what is left over from it.
    ASSERT_NE(ReadDocumentFile(Render(34).cashDocumentFile), order);
    EXPECT_EQ(ReadDocumentFile(Render(33).cashDocumentFile), order);
    EXPECT_EQ(ReadDocumentFile(Render(201).invoiceFile), invoice);
    // Here the rendering just before was the invoice, while the earlier comparison of this order
    // followed the longer order; both ways of leaving something behind are tried.
    EXPECT_EQ(ReadDocumentFile(Render(33).cashDocumentFile), order);
}

TEST_F(PreviewInvoiceTest, TaxAndSimplifiedInvoicesUnderTheEarlierDesignations) {
    struct Case {
        std::string title;
        test::TRow sums;
        Lines totals;
    } cases[] = {
        {W("ДАНЪЧНА ФАКТУРА"_w),
         {{"IN_PAYDDS", "2.08"}, {"IN_PAYDDSSUM", "10.42"}, {"IN_PAYNODDSSUM", "0"}},
         {"|" + Left(kWords1, 49) + "|" + Right(W("ДДС основа"_w), 12) + "|" + Right("10.42", 15) + "|",
          "|" + Left(kWords2, 49) + "|" + Right(W("ДДС"_w), 12) + "|" + Right("2.08", 15) + "|",
          "|" + Blanks(49) + "|" + W("Суми без ДДС"_w) + "|" + Blanks(15) + "|"}},
        {W("ОПРОСТЕНА ФАКТУРА"_w),
         {},
         {"|" + Left(kWords1, 49) + "|" + Right(W("Стойност"_w), 12) + "|" + Right("12.50", 15) + "|",
          "|" + Left(kWords2, 49) + "|" + Right(W("ДДС"_w), 12) + "|" + Blanks(15) + "|",
          "|" + Blanks(49) + "|" + Blanks(12) + "|" + Right("0.00", 15) + "|"}},
    };
    int id = 210;
    for (const Case& c : cases) {
        ++id;
        test::TRow changes = c.sums;
        changes["IN_FLAG2007"] = "'F'";
        Insert(FootInvoiceHeader(id, changes), OneLine(id));
        const TPrintableFiles files = Render(id);
        EXPECT_EQ(files.invoiceTitle, c.title);
        // This foot has 15 lines, one more than under the current designations: the ЛООСО line is
        // added under the names, while the date and the reason leave blanks in lines that exist
        // anyway.
        Lines foot = {"+" + Repeat('-', 78) + "+"};
        for (const std::string& line : c.totals) foot.push_back(line);
        const Lines rest = {
            // No tax-event date and no reason for no VAT; the ЛООСО lines show.
            "|" + Blanks(49) + "|" + Right(W("Всичко"_w), 12) + "|" + Right("12.50", 15) + "|",
            kFootRun,
            Framed(W("Начин на плащане: В брой."_w)),
            Framed(""),
            Framed(""),
            Framed(""),
            "|" + Repeat('-', 78) + "|",
            W("|Платено от: __________________________| Съставил: ____________________________|"_w),
            "|" + Blanks(25) + W("/Иван Иванов/|"_w) + Blanks(24) + W("/Мария Петрова/|"_w),
            "|" + Right(W("ЛООСО: __________________________"_w), 38) + "|" +
                Right(W("ЛООСО: ____________________________"_w), 39) + "|",
            "+" + Repeat('-', 78) + "+",
        };
        for (const std::string& line : rest) foot.push_back(line);
        EXPECT_EQ(FileLines(files.invoiceFile), Joined({EarlierInvoiceHead(c.title), CurrentStyleLines(), foot}))
            << c.title;
    }
}

TEST_F(PreviewInvoiceTest, UnderTheCurrentDesignationsAnInvoiceWithVatPrintsTheBareReason) {
    // The row still holds the reason "чл. 113" from FootInvoiceHeader. Because there is VAT, only
    // the label is printed, and its line keeps its place.
    Insert(FootInvoiceHeader(220, {{"IN_PAYDDS", "2.08"}, {"IN_PAYDDSSUM", "10.42"}, {"IN_PAYNODDSSUM", "0"}}),
           OneLine(220));
    const Lines lines = FileLines(Render(220).invoiceFile);
    ASSERT_EQ(lines.size(), 14u + 4u + 14u);
    // 18 is the index of the first line of the foot, 14 of head and 4 of table; the second number
    // is the position within the foot.
    EXPECT_EQ(lines[18 + 1], "|" + Left(kWords1, 49) + "|" + Right(W("ДДС основа"_w), 12) + "|" + Right("10.42", 15) + "|");
    EXPECT_EQ(lines[18 + 9], Framed(W("Основание за неначисляване на ДДС: "_w)));
    EXPECT_EQ(lines[18 + 11], W("|Получено от:__________________________| Съставил: ____________________________|"_w));
}

// With the unit name under the operator the signatures grow by a line; the
// ЛООСО lines, where they show, move below them instead of being drawn over.
TEST_F(PreviewInvoiceTest, TheUnitNameUnderTheSignaturesOverwritesNothing) {
    Print().PrintUnitName = true;
    const std::string paidBy = W("|Платено от: __________________________| Съставил: ____________________________|"_w);
    const std::string received = W("|Получено от:__________________________| Съставил: ____________________________|"_w);
    const std::string names = "|" + Blanks(25) + W("/Иван Иванов/|"_w) + Blanks(24) + W("/Мария Петрова/|"_w);
    const std::string unit = "|" + Blanks(38) + "|" + Blanks(24) + W("Общинска служба|"_w);
    const std::string looso = "|" + Right(W("ЛООСО: __________________________"_w), 38) + "|" +
                              Right(W("ЛООСО: ____________________________"_w), 39) + "|";
    struct Case {
        const char* flag;
        Lines tail;
    } cases[] = {
        {"'F'", {paidBy, names, unit, looso, "+" + Repeat('-', 78) + "+"}},
        {"'T'", {received, names, unit, "+" + Repeat('-', 78) + "+"}},
    };
    int id = 230;
    for (const Case& c : cases) {
        ++id;
        Insert(FootInvoiceHeader(id, {{"IN_FLAG2007", c.flag}, {"IN_OPERATORUNITID", "900"}}), OneLine(id));
        const Lines lines = FileLines(Render(id).invoiceFile);
        ASSERT_GT(lines.size(), c.tail.size());
        // Compared from the end of the file, because the two kinds of foot differ in length. The
        // check below finds the rule right above the signatures, so the added line has pushed
        // nothing over what stands before it.
        EXPECT_EQ(Lines(lines.end() - static_cast<long>(c.tail.size()), lines.end()), c.tail) << c.flag;
        EXPECT_EQ(lines[lines.size() - c.tail.size() - 1], "|" + Repeat('-', 78) + "|") << c.flag;
    }
}

// Gives the issuer bank data, in a suite of its own. The base SetUp must run first, since it
// empties the issuer's record and would wipe out what is set here.
class InvoiceBankTest : public PreviewInvoiceTest {
protected:
    void SetUp() override {
        PreviewInvoiceTest::SetUp();
        reference::TRegInfo& reg = reference::RegInfo();
        reg.Bank = W("Примерна банка"_w);
        reg.ToKlon = "5";
        reg.Account = "12345678";
        reg.BankCode = "96611012";
        reg.BIN = "1001";
        reg.IBAN = "BG06PRIM96611012345678";
        reg.BIC = "PRIMBGSF";
        reg.PayCode = "441400";
    }
};

TEST_F(InvoiceBankTest, TheBankLinesOfTheHead) {
    const Lines account = {
        "|" + Blanks(39) + W("|Банка   Примерна банка,кл. 5"_w) + Blanks(10) + "|",
        "|" + Blanks(39) + W("|Б. с/ка 12345678"_w) + Blanks(22) + "|",
        "|" + Blanks(39) + "|" + Left(W("Код 96611012, БИН 1001"_w), 38) + "|",
    };
    // Both forms take three lines in the supplier's half and leave the recipient's blank. They
    // share the line of the bank; the IBAN replaces the account number, and BIC with payment type
    // replaces the code and БИН.
    const Lines iban = {
        "|" + Blanks(39) + W("|Банка   Примерна банка,кл. 5"_w) + Blanks(10) + "|",
        "|" + Blanks(39) + W("|Б. с/ка BG06PRIM96611012345678"_w) + Blanks(8) + "|",
        "|" + Blanks(39) + "|" + Left(W("BIC PRIMBGSF, Вид плащане 441400"_w), 38) + "|",
    };
    struct Case {
        bool toInvoice;
        bool onlyNotCash;
        const char* payWay;
        bool iban;
        Lines bankLines;
    } cases[] = {
        {false, false, "'C'", false, {}},
        {false, true, "'V'", false, {}},
        {true, false, "'C'", false, account},
        {true, true, "'C'", false, {}},
        {true, true, "'V'", false, account},
        {true, false, "'C'", true, iban},
        {true, true, "'V'", true, iban},
    };
    int id = 300;
    for (const Case& c : cases) {
        ++id;
        // All three settings are written for every case, because they stay as they are from one
        // rendering to the next.
        Print().PrintBankDddsAccToInvoice = c.toInvoice;
        Print().PrintBankInfoOnlyNotCash = c.onlyNotCash;
        Print().PrintIBANInfo = c.iban;
        Insert(With(InvoiceHeader(id), {{"IN_PAYWAY", c.payWay}}), OneLine(id));
        Lines head = DefaultInvoiceHead(W("ФАКТУРА"_w));
        // Index 12 lies between the ЕИК line and the rule below it. For cases without bank lines
        // the inserted range is empty and the head stays at 14 lines.
        head.insert(head.begin() + 12, c.bankLines.begin(), c.bankLines.end());
        const Lines lines = FileLines(Render(id).invoiceFile);
        ASSERT_GT(lines.size(), head.size());
        EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(head.size())), head)
            << c.toInvoice << c.onlyNotCash << c.payWay << c.iban;
        EXPECT_EQ(lines[head.size()], Repeat('-', 79) + "+") << "the lines follow the head";
    }
}

TEST_F(InvoiceBankTest, TheBankAppendices) {
    Print().PrintFullBankInfo = true;
    // The sample's bank account of budget code 1001, whose name wraps in the
    // 30 columns of the account form.
    const Lines accountForm = {
        W("|Банка"_w) + Blanks(25) + W("Сметка"_w) + Blanks(8) + W("Код"_w) + Blanks(7) + W("БИН"_w) + Blanks(9) +
            W("Сума"_w) + Blanks(8) + "|",
        "|" + Left(W("Примерна банка АД, клон Бяло"_w), 30) + Left("12345678", 14) + Left("96611012", 10) +
            Left("1001", 12) + Right("12.5", 12) + "|",
        "|" + Left(W("поле"_w), 30) + Blanks(48) + "|",
        Repeat('-', 80),
    };
    const Lines ibanForm = {
        W("|Банка, IBAN"_w) + Blanks(33) + "BIC" + Blanks(7) + W("Вид плащане"_w) + Blanks(1) + W("Сума"_w) + Blanks(8) +
            "|",
        "|" + Left(W("Примерна банка АД, клон Бяло поле"_w), 44) + Left("PRIMBGSF", 10) + Left("441400", 12) +
            Right("12.5", 12) + "|",
        "|" + Left("BG06PRIM96611012345678", 78) + "|",
        Repeat('-', 80),
    };
    struct Case {
        bool iban;
        bool onlyNotCash;
        const char* payWay;
        Lines appendix;
    } cases[] = {
        {false, false, "'C'", accountForm},
        {true, false, "'C'", ibanForm},
        {true, true, "'C'", {}},
        {true, true, "'V'", ibanForm},
    };
    int id = 320;
    for (const Case& c : cases) {
        ++id;
        Print().PrintIBANInfo = c.iban;
        Print().PrintBankInfoOnlyNotCash = c.onlyNotCash;
        Insert(With(InvoiceHeader(id), {{"IN_PAYWAY", c.payWay}}), OneLine(id));
        const Lines lines = FileLines(Render(id).invoiceFile);
        // Head, lines and a foot of 14 lines, then the appendix.
        ASSERT_EQ(lines.size(), 14u + 4u + 14u + c.appendix.size()) << c.iban << c.onlyNotCash << c.payWay;
        // Index 31 is the last line of the foot, so the appendix begins at 32 directly under that
        // frame, without a frame of its own at the top.
        EXPECT_EQ(lines[31], "+" + Repeat('-', 78) + "+");
        EXPECT_EQ(Lines(lines.begin() + 32, lines.end()), c.appendix) << c.iban << c.onlyNotCash << c.payWay;
    }
}

TEST_F(PreviewInvoiceTest, TheAccountablePersonsLinesOnTheInvoice) {
    Print().PrintMOLtoInvoice = true;
    Insert(With(InvoiceHeader(340), {{"IN_PERMOLNAME", test::Quoted(W("Петър Петров"_w))}}), OneLine(340));
    Lines head = DefaultInvoiceHead(W("ФАКТУРА"_w));
    // One line serves both parties: the recipient's name comes from the document's column, the
    // supplier's stands beside it. It goes in after the ЕИК line, at the index where the bank
    // lines go in the other tests.
    head.insert(head.begin() + 12,
                W("|МОЛ     Петър Петров"_w) + Blanks(19) + W("|МОЛ     Иван Петров Иванов"_w) + Blanks(12) + "|");
    Lines lines = FileLines(Render(340).invoiceFile);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(head.size())), head);

    // The document still holds the person's name; the setting alone decides, and the whole line
    // disappears, not just the recipient's half.
    Print().PrintMOLtoInvoice = false;
    head = DefaultInvoiceHead(W("ФАКТУРА"_w));
    lines = FileLines(Render(340).invoiceFile);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(head.size())), head);
}

TEST_F(PreviewInvoiceTest, ACreditNoteWithItsLeadLineAndWithout) {
    const test::TRow lead = {{"IN_SECONDINVTYPE", "'C'"}, {"IN_LEADINID", "3"}, {"IN_LEADINNUM", "4"},
                             {"IN_LEADINDATE", "'2024-03-01 00:00:00'"}};
    Insert(With(InvoiceHeader(350), lead), OneLine(350));
    Lines head = DefaultInvoiceHead(W("КРЕДИТНО ИЗВЕСТИЕ"_w));
    head.insert(head.begin() + 2, "|" + Blanks(20) + W("към ФАКТУРА 0000000004 / 01.03.2024 г."_w) + Blanks(20) + "|");
    Lines lines = FileLines(Render(350).invoiceFile);
    ASSERT_GT(lines.size(), head.size());
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(head.size())), head);
    EXPECT_EQ(lines[head.size()], Repeat('-', 79) + "+") << "a head of 15 lines";

    // The number and date of the leading document remain in the row. The id alone decides whether
    // the line is there; without it the lines below move up by one, and the title stays that of a
    // credit note.
    sql("update INVOICES set IN_LEADINID = 0 where IN_ID = 350");
    head = DefaultInvoiceHead(W("КРЕДИТНО ИЗВЕСТИЕ"_w));
    lines = FileLines(Render(350).invoiceFile);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(head.size())), head);
    EXPECT_EQ(lines[head.size()], Repeat('-', 79) + "+") << "a head one line shorter";
}

TEST_F(PreviewInvoiceTest, AKindOutsideABAndCHasNoTitleAndNoVoucher) {
    Print().PrintInvVoucher = true;
    Print().AddAccApp = true;
    // Both the voucher and the accounts appendix are switched on. The unknown kind prevents the
    // voucher but not the appendix.
    Insert(With(InvoiceHeader(360), {{"IN_SECONDINVTYPE", "'X'"}}), OneLine(360));
    const TPrintableFiles files = Render(360);
    EXPECT_EQ(files.invoiceTitle, "");
    EXPECT_EQ(files.invoiceVoucherFile, "");
    const Lines lines = FileLines(files.invoiceFile);
    EXPECT_EQ(lines[1], "|" + Blanks(20) + W(" Номер 0000000005 / Дата 05.03.2024 г."_w) + Blanks(20) + "|");
    // The appendix names the document by its title, and as that is empty only the blanks around it
    // are left before the number. The 41 characters leave 37 blanks in the line, 18 before and 19
    // after.
    EXPECT_NE(IndexOf(lines, "|" + Blanks(18) + W("Приложение към   0000000005/05.03.2024 г."_w) + Blanks(19) + "|"), -1);
}

TEST_F(PreviewInvoiceTest, ACommentOfBlanksIsAppendedInParentheses) {
    Insert(With(InvoiceHeader(370), {{"IN_COMMENT", "'   '"}}), OneLine(370));
    const Lines lines = FileLines(Render(370).invoiceFile);
    ASSERT_GT(lines.size(), 24u);
    // The invoice keeps a comment made of blanks and puts it in parentheses after the way of
    // payment, whereas the cash receipt order drops the same comment. The line is the seventh of
    // the foot, index 18 + 6.
    EXPECT_EQ(lines[18 + 6], Framed(W("Начин на плащане: В брой.  (   )"_w)));
}

TEST_F(PreviewInvoiceTest, TheVoucherToADebitNoteUnderTheEarlierDesignationsWithVat) {
    Print().PrintInvVoucher = true;
    // Only the VAT amount is changed, and it is enough to make this a tax debit note. The voucher
    // nevertheless names a tax invoice in its heading, not the note.
    Insert(With(InvoiceHeader(380), {{"IN_FLAG2007", "'F'"}, {"IN_SECONDINVTYPE", "'B'"}, {"IN_PAYDDS", "2.08"}}),
           OneLine(380));
    const TPrintableFiles files = Render(380);
    EXPECT_EQ(files.invoiceTitle, W("ДАНЪЧНО ДЕБИТНО ИЗВЕСТИЕ"_w));
    ASSERT_NE(files.invoiceVoucherFile, "");
    // The purpose in this voucher is the description of the document's line, "Данък сгради 2024",
    // and not the payment text "Данък сгради" that ends the head of the invoice.
    const Lines expected = {
        "+" + Repeat('-', 78) + "+",
        W("|  КВИТАНЦИЯ КЪМ ДАНЪЧНА ФАКТУРА  | номер:0000000005   |05.03.2024 г."_w) + Blanks(10) + "|",
        "|" + Repeat('-', 33) + "+" + Repeat('-', 20) + "+" + Repeat('-', 23) + "|",
        Framed(W("ОБЩИНА ПРИМЕР, ДАН.НОМ. 1234567890, БУЛСТАТ 000000000"_w)),
        "|" + Repeat('-', 78) + "|",
        Framed(W("получена от Иван Иванов, ЕГН  7501010010"_w)),
        "|" + Repeat('-', 78) + "|",
        Framed(W("За/срещу  Данък сгради 2024"_w)),
        Framed(""),
        "+" + Repeat('-', 78) + "+",
        W("|словом: дванадесет лева и петдесет стотинки"_w) + Blanks(11) + W("|сумата. лв: 12.50 лв.  |"_w),
        "|" + Blanks(54) + "|" + Blanks(23) + "|",
        "|" + Repeat('-', 54) + "+" + Repeat('-', 23) + "|",
        W("|Платено от: __________________________| Съставил: ____________________________|"_w),
        "|" + Blanks(25) + W("/Иван Иванов/|"_w) + Blanks(24) + W("/Мария Петрова/|"_w),
        "+" + Repeat('-', 78) + "+",
    };
    EXPECT_EQ(FileLines(files.invoiceVoucherFile), expected);
}

}  // namespace
