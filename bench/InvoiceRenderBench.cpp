// The invoice case of plexa-bench render: the invoice (type 4) of a rent
// paid in cash with VAT, with its accounts appendix, its bank appendix in
// IBAN form and its voucher, as the sample installation's print settings
// produce them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FloorRows.h"
#include "RenderCases.h"
#include "RenderFloor.h"
#include "data/DateUtils.h"
#include "data/SimpleDatabase.h"
#include "platform/Cp1251.h"
#include "reference/uRegInfo.h"
#include "rendering/slovom.h"
#include "rendering/uGetTextProcs.h"

namespace plexa::bench {
namespace {

// A text as an SQL literal.
std::string Quoted(const std::string& text) {
    // Apostrophes are doubled so that the text stays one literal: it's becomes 'it''s'. Double
    // quotes, as in the firm's name, pass through unchanged.
    std::string literal = "'";
    for (char c : text) literal += c == '\'' ? std::string("''") : std::string(1, c);
    return literal + "'";
}
std::string Money(double value) {
    char buffer[32];
    // Two decimals with a point serve both uses of this helper, the numbers spliced into the SQL
    // below and the sums printed in the document.
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

// The invoices' ids, apart from the cash documents' (1, 10, 100).
int InvoiceId(int lines) { return 1000 + lines; }

// The invoice of a firm's rent for March: `lines` lines of 1.25 with 20 %
// VAT, the amount and the VAT credited to the own revenue's budget code.
void InsertInvoiceDocument(const std::string& path, int id, int lines) {
    data::TSimpleDatabase db(data::dtFirebird);
    db.setUserName("SYSDBA");
    db.setDatabase(path);
    if (!db.connect()) throw std::runtime_error(db.lastError());
    // The sums must agree with the detail rows inserted below. Each row is 1.25 net, 0.25 VAT and
    // 1.50 in all, so ten lines give 12.50, 2.50 and 15.00 here. The id is also stored as the
    // invoice number, which is why document 1010 prints as 0000001010.
    const std::string header =
        "insert into invoices (in_id, in_perid, in_paytype, in_paysum, in_paydds, in_payddssum, in_paynoddssum, "
        "in_payway, in_paytext, in_operatorname, in_operatorunitid, in_obmol, in_perpayfrom, in_pername, in_peregn, "
        "in_perindds, in_pernm, in_peraddr, in_permolname, in_paydate, in_ddseventdate, in_invoicenum) values (" +
        std::to_string(id) + ", 5, 'R', " + Money(1.5 * lines) + ", " + Money(0.25 * lines) + ", " +
        Money(1.25 * lines) + ", 0, 'C', " + Quoted("Наем на помещение за март 2024"_ws) + ", " +
        Quoted("Мария Петрова"_ws) + ", 1, " + Quoted("Иван Петров Иванов"_ws) + ", " +
        Quoted("Петър Стоянов Петров"_ws) + ", " + Quoted("Строител \"Бор\" ООД"_ws) +
        ", '201234563', 'BG201234563', " + Quoted("гр. Бяло поле"_ws) + ", " +
        Quoted("ул. Индустриална 3"_ws) + ", " + Quoted("Петър Стоянов Петров"_ws) +
        ", '2024-03-05 10:20:00', '2024-03-05 00:00:00', " + std::to_string(id) + ")";
    db.connection().prepare(header).run({}, nullptr);
    // Rows are numbered from 1 and the number is part of the text, so the printed lines differ
    // from each other. The first account triple goes with the net amount, the second with the VAT.
    for (int no = 1; no <= lines; ++no)
        db.connection()
            .prepare("insert into indetail (id_id, id_no, id_text, id_sum, id_dds, id_ddspercent, id_all, id_measure, "
                     "id_quantity, id_singleprice, id_accno, id_partno, id_bin, id_accno_d, id_partno_d, id_bin_d) "
                     "values (" +
                     std::to_string(id) + ", " + std::to_string(no) + ", " +
                     Quoted("Наем, помещение "_ws + std::to_string(no)) +
                     ", 1.25, 0.25, 20, 1.5, " + Quoted("мес."_ws) +
                     ", 1, 1.25, '7000', '240500', '1003', '7000', '453200', '1003')")
            .run({}, nullptr);
}

// The lines of a text wrapped into `width` columns as the documents wrap
// it: at the last blank that lets a piece fit, blanks at its ends dropped.
std::vector<std::string> Wrapped(const std::string& text, std::size_t width) {
    // Example: "ab cd ef" in 4 columns. The first piece would end inside "cd", so it goes back to
    // the blank and gives "ab"; the next start skips that blank, and "cd" and "ef" follow. In 5
    // columns the first piece ends right before a blank and "ab cd" is kept whole.
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && text[at] == ' ') ++at;
        // The only way out, reached once nothing but blanks is left. An empty or blank text
        // therefore gives no lines at all, and callers read the result through LineOf. The width
        // must be above zero, or the loop would not advance.
        if (at >= text.size()) return lines;
        std::size_t end = std::min(text.size(), at + width);
        if (end < text.size() && text[end] != ' ') {
            // The search runs backwards over the whole text and may find a blank before this
            // piece, hence the test against its start. A word longer than the width has no usable
            // blank and is cut: "abcdef" in 4 columns gives "abcd" and "ef".
            const std::size_t blank = text.rfind(' ', end - 1);
            if (blank != std::string::npos && blank > at) end = blank;
        }
        // Blanks before the cut are dropped from the piece only. The next piece starts from the
        // cut itself, where the loop's first step skips any blanks.
        std::size_t stop = end;
        while (stop > at && text[stop - 1] == ' ') --stop;
        lines.push_back(text.substr(at, stop - at));
        at = end;
    }
}

// A missing line reads as empty, so a box of fixed height can ask for its rows without knowing how
// many the wrapping gave.
std::string LineOf(const std::vector<std::string>& lines, std::size_t i) { return i < lines.size() ? lines[i] : ""; }
// Zero leaves the box empty instead of printing 0.00, as happens here with the sum without VAT,
// which the fixture sets to 0.
std::string MoneyOrBlank(double value) { return value == 0 ? std::string() : Money(value); }

// The columns of FQInvoice the invoice shows, found once by name.
enum TInvoiceColumn {
    // The order must match kInvoiceColumnNames entry by entry, because the constructor pairs the
    // two by position. The first three rows belong to the document and are read from row 0; the
    // last row, from cNo on, is read for each line. kInvoiceColumns must stay last, since it is
    // the count.
    cPaySum, cPayDds, cPayDdsSum, cPayNoDdsSum, cInvoiceNum, cPayDate, cDdsEventDate, cPayText, cPerName, cPerNm,
    cPerAddr, cPerInDds, cPerEgn, cPerMolName, cObMol, cPerPayFrom, cOperatorName, cUnitName,
    cNo, cText, cMeasure, cQuantity, cSinglePrice, cSum, cDdsPercent, kInvoiceColumns
};
// The names are compared exactly, case included, with the aliases the server describes. A new
// column needs its name at the same position as its enumerator; a swapped pair would still compile
// and print the wrong field.
constexpr const char* kInvoiceColumnNames[kInvoiceColumns] = {
    "IN_PAYSUM", "IN_PAYDDS", "IN_PAYDDSSUM", "IN_PAYNODDSSUM", "IN_INVOICENUM", "IN_PAYDATE", "IN_DDSEVENTDATE",
    "IN_PAYTEXT", "IN_PERNAME", "IN_PERNM", "IN_PERADDR", "IN_PERINDDS", "IN_PEREGN", "IN_PERMOLNAME", "IN_OBMOL",
    "IN_PERPAYFROM", "IN_OPERATORNAME", "IN_UNITNAME",
    "ID_NO", "ID_TEXT", "ID_MEASURE", "ID_QUANTITY", "ID_SINGLEPRICE", "ID_SUM", "ID_DDSPERCENT"};

// The floor: the statements in one read-only transaction, then the invoice
// and its voucher built by appends for the fixture's kind of document (an
// invoice under the current designations, current-style lines with VAT and
// no substitute lines, a firm with its accountable person, paid in cash, no
// comment, one-line names and addresses) under the sample's print settings
// (accountable persons, the bank lines in IBAN form, no additional
// information, the unit name under the operator, the accounts appendix, the
// bank appendix in IBAN form, the voucher), each written to a new file.
class TInvoiceFloor {
public:
    // The registration data is copied once, and the strings composed from it below are reused by
    // each document. A change to that data after construction does not reach this floor.
    TInvoiceFloor(const std::string& path, std::string folder)
        : c_(path), rows_(c_), files_(std::move(folder)), reg_(reference::RegInfo()) {
        bulstat_ = reg_.EGN + reg_.BulstatSuffix;
        dealLocation_ = "Място на изд.: "_ws + reg_.Name + ", " + reg_.NM + ", " + reg_.Addr;
        bank_ = reg_.Bank + ",кл. "_ws + reg_.ToKlon;
        bankCodes_ = "BIC " + reg_.BIC + ", Вид плащане "_ws + reg_.PayCode;
        // The lookup needs only the prepared statement's metadata, no fetched rows, so it can run
        // before the first read. A column missing from the statement throws here rather than
        // during a measurement.
        for (int c = 0; c < kInvoiceColumns; ++c) columns_[c] = rows_[rsInvoice].index(kInvoiceColumnNames[c]);
    }

    // Returns the invoice with both appendices and puts the voucher in the second argument. The
    // document must exist and have at least one line: the header fields come from row 0, and the
    // voucher's list is trimmed on the assumption that it is not empty.
    std::string document(int id, std::string& voucher) {
        rows_.read(id);
        const TFloorStatement& inv = rows_[rsInvoice];
        const auto text = [&](TInvoiceColumn c) { return inv.text(0, columns_[c]); };
        const auto number = [&](TInvoiceColumn c) { return inv.number(0, columns_[c]); };
        const double paySum = number(cPaySum);
        const std::string invoiceNumber = Number10(number(cInvoiceNum));
        const std::string date = dates::formatDate(inv.date(0, columns_[cPayDate])) + " г."_ws;
        const std::string words = rendering::AmountInWords(paySum);

        std::string out;
        // Lines are 80 columns wide with their borders. A full row is 78 between two bars; a
        // two-party row is 39 and 38 around a middle bar. Fill counts bytes, which equals columns
        // because the texts are in a single-byte code page.
        Add(out, "+" + Dashes(78) + "+");
        Add(out, "|" + Centre("ФАКТУРА Номер "_ws + invoiceNumber + " / Дата "_ws + date, 78) + "|");
        Add(out, "|" + Centre(dealLocation_, 78) + "|");
        Add(out, "|" + Dashes(78) + "|");
        Add(out, "|" + Fill("ПОЛУЧАТЕЛ"_ws, 39) + "|" + Fill("ДОСТАВЧИК"_ws, 38) + "|");
        Add(out, "|" + Fill(text(cPerName), 39) + "|" + Fill(reg_.Name, 38) + "|");
        Add(out, "|" + Fill("", 39) + "|" + Fill("", 38) + "|");
        Add(out, "|" + Fill("гр./с."_ws, 8) + Fill(text(cPerNm), 31) + "|" +
                     Fill("гр./с."_ws, 8) + Fill(reg_.NM, 30) + "|");
        Add(out, "|" + Fill("адрес"_ws, 8) + Fill(text(cPerAddr), 31) + "|" +
                     Fill("адрес"_ws, 8) + Fill(reg_.Addr, 30) + "|");
        Add(out, "|" + Fill("", 78) + "|");
        // The recipient's label ends in two blanks and the supplier's in one. With 27 columns for
        // each number this makes 12 + 27 = 39 on the left and 11 + 27 = 38 on the right.
        Add(out, "|" + "ИН по ЗДДС  "_ws + Fill(text(cPerInDds), 27) + "|" +
                     "ИН по ЗДДС "_ws + Fill(reg_.InDDS, 27) + "|");
        Add(out, "|" + Fill("ЕИК"_ws, 8) + Fill(text(cPerEgn), 31) + "|" + Fill("ЕИК"_ws, 8) +
                     Fill(bulstat_, 30) + "|");
        Add(out, "|" + Fill("МОЛ"_ws, 8) + Fill(text(cPerMolName), 31) + "|" +
                     Fill("МОЛ"_ws, 8) + Fill(text(cObMol), 30) + "|");
        // The bank rows concern the supplier alone, so the recipient's half stays blank.
        Add(out, "|" + Fill("", 39) + "|" + Fill("Банка"_ws, 8) + Fill(bank_, 30) + "|");
        Add(out, "|" + Fill("", 39) + "|" + Fill("Б. с/ка"_ws, 8) + Fill(reg_.IBAN, 30) + "|");
        Add(out, "|" + Fill("", 39) + "|" + Fill(bankCodes_, 38) + "|");
        Add(out, "|" + Dashes(78) + "|");
        Add(out, "|" + Fill(text(cPayText), 78) + "|");

        // The cells below take 2, 35, 5, 7, 8, 11 and 4 columns, 72 in all, and eight bars bring
        // the row to 80. A change to one width must be made in the heading text as well.
        Add(out, Dashes(79) + "+");
        Add(out, "| N|Наименование на стоката/услугата.  |Мярка|   Кол.|Ед.цена | Стойност  |ДДС%|"_ws);
        Add(out, Dashes(79) + "+");
        const int no = columns_[cNo], lineText = columns_[cText], measure = columns_[cMeasure],
                  quantity = columns_[cQuantity], price = columns_[cSinglePrice], sum = columns_[cSum],
                  rate = columns_[cDdsPercent];
        std::string list;
        for (std::size_t r = 0; r < inv.rows(); ++r) {
            // Numbers are set against the right edge of their cells: a quantity of 1 fills its 7
            // columns as "  1.000", and a price of 1.25 its 8 as "  1.2500".
            Add(out, "|" + Right(std::to_string(static_cast<int>(inv.number(r, no))), 2) + "|" +
                         Fill(inv.text(r, lineText), 35) + "|" + Fill(inv.text(r, measure), 5) + "|" +
                         Right(Fixed("%.3f", inv.number(r, quantity)), 7) + "|" +
                         Right(Fixed("%.4f", inv.number(r, price)), 8) + "|" + Right(Money(inv.number(r, sum)), 11) +
                         "|" + Right(rendering::FormatGeneral(inv.number(r, rate)), 4) + "|");
            // The texts are gathered during this pass for the voucher, which names what was paid
            // for. The separator left after the last one is removed there.
            list += inv.text(r, lineText) + ", ";
        }
        Add(out, "+" + Dashes(78) + "+");

        // The amount in words shares its rows with the three sum boxes, so just three pieces of 49
        // columns are shown and anything longer is dropped. The row adds up as 49 + 12 + 15 and
        // four bars.
        const std::vector<std::string> inWords = Wrapped("Всичко за плащане словом: "_ws + words, 49);
        Add(out, "|" + Fill(LineOf(inWords, 0), 49) + "|" + Right("ДДС основа"_ws, 12) + "|" +
                     Right(Money(number(cPayDdsSum)), 15) + "|");
        Add(out, "|" + Fill(LineOf(inWords, 1), 49) + "|" + Right("ДДС"_ws, 12) + "|" +
                     Right(MoneyOrBlank(number(cPayDds)), 15) + "|");
        Add(out, "|" + Fill(LineOf(inWords, 2), 49) + "|" + "Суми без ДДС"_ws + "|" +
                     Right(MoneyOrBlank(number(cPayNoDdsSum)), 15) + "|");
        Add(out, "|" +
                     Fill("Дата на възникване на дан. събитие: "_ws +
                              dates::formatDate(inv.date(0, columns_[cDdsEventDate])),
                          49) +
                     "|" + Right("Всичко"_ws, 12) + "|" + Right(Money(paySum), 15) + "|");
        Add(out, "|" + Dashes(49) + "+" + Dashes(12) + "+" + Dashes(15) + "|");
        Add(out, "|" + Fill("Начин на плащане: В брой."_ws, 78) + "|");
        Add(out, "|" + Fill("", 78) + "|");
        Add(out, "|" + Fill("", 78) + "|");
        Add(out, "|" + Fill("Основание за неначисляване на ДДС:"_ws, 78) + "|");
        Add(out, "|" + Dashes(78) + "|");
        const std::string signatures =
            "|Получено от:__________________________| Съставил: ____________________________|"_ws;
        // From here the halves are 38 and 39, the reverse of the party block above. The signature
        // and name rows are kept in variables because the voucher repeats them.
        const std::string names = "|" + Right("/" + text(cPerPayFrom) + "/", 38) + "|" +
                                  Right("/" + text(cOperatorName) + "/", 39) + "|";
        Add(out, signatures);
        Add(out, names);
        Add(out, "|" + Fill("", 38) + "|" + Right(text(cUnitName), 39) + "|");
        Add(out, "+" + Dashes(78) + "+");

        // Both appendices are appended to the invoice's own text, so they reach the host and the
        // file as part of it, while the voucher is a separate text.
        AddAccountsAppendix(out, "Приложение към ФАКТУРА  "_ws + invoiceNumber + "/" + date, rows_[rsAcc],
                            paySum);

        const TFloorStatement& bank = rows_[rsBank];
        Add(out, "|" + Fill("Банка, IBAN"_ws, 44) + Fill("BIC", 10) + Fill("Вид плащане"_ws, 12) +
                     Fill("Сума"_ws, 12) + "|");
        // These positions are looked up anew for each document, unlike the invoice's, which the
        // constructor keeps in columns_.
        const int bankName = bank.index("BI_BANK"), bic = bank.index("BAI_BIC"), payCode = bank.index("BIN_PAYCODE"),
                  binSum = bank.index("BINSUM"), iban = bank.index("BAI_IBAN");
        // A bank row takes two printed lines: name, BIC, payment code and sum in 44 + 10 + 12 + 12
        // = 78 columns, then the IBAN on a line of its own.
        for (std::size_t r = 0; r < bank.rows(); ++r) {
            Add(out, "|" + Fill(bank.text(r, bankName), 44) + Fill(bank.text(r, bic), 10) + Fill(bank.text(r, payCode), 12) +
                         Right(rendering::FormatGeneral(bank.number(r, binSum)), 12) + "|");
            Add(out, "|" + Fill(bank.text(r, iban), 78) + "|");
        }
        Add(out, Dashes(80));

        // render passes the same string for each document, so without this the new voucher would
        // be appended to the previous one.
        voucher.clear();
        Add(voucher, "+" + Dashes(78) + "+");
        Add(voucher, "|" + Centre("КВИТАНЦИЯ КЪМ ФАКТУРА"_ws, 33) + "|" +
                         Fill(" номер:"_ws + invoiceNumber, 20) + "|" + Fill(date, 23) + "|");
        Add(voucher, "|" + Dashes(33) + "+" + Dashes(20) + "+" + Dashes(23) + "|");
        Add(voucher, "|" + Fill(reg_.Name + ", БУЛСТАТ "_ws + bulstat_, 78) + "|");
        Add(voucher, "|" + Dashes(78) + "|");
        Add(voucher, "|" + Fill("получена от "_ws + text(cPerName) + ", ЕИК "_ws +
                                    text(cPerEgn),
                                78) +
                         "|");
        Add(voucher, "|" + Dashes(78) + "|");
        // Takes off the final ", ": the blank is removed and the comma overwritten with a blank,
        // which Wrapped then drops at the end of the text.
        list.pop_back();
        list.back() = ' ';
        // Two rows are printed however long the list is. With ten fixture lines the text is 201
        // characters against 156 that fit, so the last rooms are not named.
        const std::vector<std::string> forWhat = Wrapped("За/срещу  "_ws + list, 78);
        Add(voucher, "|" + Fill(LineOf(forWhat, 0), 78) + "|");
        Add(voucher, "|" + Fill(LineOf(forWhat, 1), 78) + "|");
        Add(voucher, "+" + Dashes(78) + "+");
        // The leading blank never shows, because Wrapped skips blanks at the start of a piece.
        const std::vector<std::string> voucherWords = Wrapped(" словом: "_ws + words, 54);
        Add(voucher, "|" + Fill(LineOf(voucherWords, 0), 54) + "|" +
                         Fill("сумата. лв: "_ws + Money(paySum) + " лв."_ws, 23) + "|");
        Add(voucher, "|" + Fill(LineOf(voucherWords, 1), 54) + "|" + Fill("", 23) + "|");
        Add(voucher, "|" + Dashes(54) + "+" + Dashes(23) + "|");
        Add(voucher, signatures);
        Add(voucher, names);
        Add(voucher, "+" + Dashes(78) + "+");
        return out;
    }

    // One StepOne + StepTwo: the documents built, both files written, the
    // invoice copied into the host's buffer.
    void render(int id, std::vector<char>& buffer) {
        // document has filled voucher_ by the time handOut starts, as arguments are evaluated
        // before the call.
        files_.handOut(document(id, voucher_), voucher_, buffer);
    }

private:
    // Declaration order matters: rows_ is built on c_, so the connection must come first.
    // Destruction runs in reverse, which lets the statements go while their connection is still
    // open.
    FloorConnection c_;
    TFloorRenderRows rows_;
    TFloorFiles files_;
    const reference::TRegInfo reg_;
    std::string bulstat_, dealLocation_, bank_, bankCodes_;
    int columns_[kInvoiceColumns] = {};
    std::string voucher_;
};

// The floor builds the bytes the library hands the host, for the invoice and its voucher.
void CheckInvoiceFloor(TInvoiceFloor& floor, int id, int lines) {
    // The library makes the voucher as a document type of its own, so it is rendered separately.
    // The buffers are compared as zero-terminated strings. Calling document rather than render
    // keeps the check from writing floor files.
    std::vector<char> invoice, voucher;
    LibraryRender(id, rendering::pdtInvoice, invoice);
    LibraryRender(id, rendering::pdtInvoiceVoucher, voucher);
    std::string floorVoucher;
    if (floor.document(id, floorVoucher) != invoice.data() || floorVoucher != voucher.data())
        throw std::runtime_error("the floor's invoice or voucher differs from the library's for " +
                                 std::to_string(lines) + " lines");
}

}  // namespace

// The document is inserted first because the check reads it through both the library and the
// floor, so the library must already be open on this database. The shared pointer lets copies of
// the returned callable use one floor and its connection, which close with the last copy.
TFloorRender InvoiceFloorFor(const std::string& database, const std::string& folder, int id, int lines) {
    InsertInvoiceDocument(database, id, lines);
    auto floor = std::make_shared<TInvoiceFloor>(database, folder);
    CheckInvoiceFloor(*floor, id, lines);
    return [floor, id](std::vector<char>& buffer) { floor->render(id, buffer); };
}

void RunInvoiceRender(const TRenderRun& run, TRenderParts& parts) {
    // Documents of all the line counts are inserted, even those not measured, so the tables hold
    // the same rows whichever counts a run selects. A measured count must be one of these, or its
    // id has no document.
    for (int lines : kRenderLineCounts) InsertInvoiceDocument(run.database, InvoiceId(lines), lines);
    TInvoiceFloor floor(run.database, run.floorFolder);
    std::vector<char> libraryBuffer, floorBuffer;
    for (int lines : run.measured) {
        const int id = InvoiceId(lines);
        // Checked before timing, so a floor that builds other bytes ends the run with an exception
        // instead of giving a ratio between unequal work.
        CheckInvoiceFloor(floor, id, lines);
        const int n = CallsFor(run, lines);
        // Both sides make the same n calls per sample. Their buffers live outside the loops and
        // are reused, so neither side starts each call with a new one.
        const TComparison c = CompareAbba(
            run.options, {"library", [&] { for (int i = 0; i < n; ++i) LibraryRender(id, rendering::pdtInvoice, libraryBuffer); }},
            {"floor", [&] { for (int i = 0; i < n; ++i) floor.render(id, floorBuffer); }});
        PrintComparison("invoice, " + std::to_string(lines) + " lines", c, n);
        parts.emplace_back("invoice_lines" + std::to_string(lines), c);
    }
}

}  // namespace plexa::bench
