// plexa-bench render: PayDocGetTextStepOne + PayDocGetTextStepTwo through
// the exports, against a floor that runs the same statements through the
// Firebird client API in one read-only transaction, builds the same bytes by
// plain appends and writes them to new files of a folder of its own. The
// floor's bytes are checked against the library's before anything is timed.
// `--document cash|invoice|all` (all by default) chooses the cases and
// `--lines 1|10|100` one line count (for a profile); this file runs them and
// holds the cash case, the cash receipt order (type 2).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "AbbaRunner.h"
#include "BenchCommon.h"
#include "ExportSession.h"
#include "FloorRows.h"
#include "RenderCases.h"
#include "RenderFloor.h"
#include "data/DateUtils.h"
#include "data/SimpleDatabase.h"
#include "platform/Cp1251.h"
#include "plexanoui.h"
#include "reference/uRegInfo.h"
#include "rendering/ValueFormat.h"
#include "rendering/slovom.h"
#include "rendering/uGetTextProcs.h"

namespace plexa::bench {
namespace {

// The floor: the statements in one read-only transaction, then the cash
// receipt order and its voucher built by appends for the fixture's kind of
// document (current designations and lines, payer by EGN, unit name shown,
// the accounts appendix), each written to a new file.
class TFloor {
public:
    TFloor(const std::string& path, std::string folder) : c_(path), rows_(c_), files_(std::move(folder)) {
        const reference::TRegInfo& reg = reference::RegInfo();
        organisation_ = " Организация: "_ws + reg.Name + " адрес: "_ws + reg.Addr;
        bulstat_ = "   БУЛСТАТ "_ws + reg.EGN + reg.BulstatSuffix;
    }

    std::string document(int id, std::string* voucher = nullptr) {
        rows_.read(id);
        const TFloorStatement& inv = rows_[rsInvoice];
        const TFloorStatement& acc = rows_[rsAcc];
        const auto col = [&](const char* name) { return inv.index(name); };
        const double paySum = inv.number(0, col("IN_PAYSUM"));
        const std::string number = Number10(inv.number(0, col("IN_PKONUM")));
        const std::string date = dates::formatDate(inv.date(0, col("IN_PAYDATE"))) + " г."_ws;

        std::string head2, body;
        Add(head2, "|" + Dashes(33) + "+" + Dashes(20) + "+" + Dashes(23) + "|");
        Add(head2, "|" + Fill(organisation_, 78) + "|");
        Add(head2, "|" + Fill(bulstat_, 78) + "|");
        Add(head2, "|" + Dashes(78) + "|");
        std::string payer = "да се приеме от: "_ws + inv.text(0, col("IN_PERNAME")) +
                            " адрес: "_ws + inv.text(0, col("IN_PERNM")) + ", " + inv.text(0, col("IN_PERADDR"));
        Add(head2, "|" + Fill(payer, 78) + "|");
        Add(head2, "|" + Fill("ЕГН "_ws + inv.text(0, col("IN_PEREGN")), 78) + "|");
        Add(head2, "|" + Dashes(78) + "|");
        Add(head2, "|" + Fill(inv.text(0, col("IN_PAYTEXT")), 78) + "|");
        Add(head2, Dashes(79) + "+");
        Add(head2, "| N|Наименование на стоката/услугата.  |Мярка|   Кол.|Ед.цена | Стойност  |ДДС%|"_ws);
        Add(head2, Dashes(79) + "+");
        const int no = col("ID_NO"), text = col("ID_TEXT"), sum = col("ID_SUM");
        for (std::size_t r = 0; r < inv.rows(); ++r)
            Add(head2, "|" + Right(std::to_string(static_cast<int>(inv.number(r, no))), 2) + "|" +
                           Fill(inv.text(r, text), 35) + "|     |       |        |" + Right(Fixed("%.2f", inv.number(r, sum)), 11) +
                           "|    |");
        Add(head2, "+" + Dashes(78) + "+");
        Add(head2, "|" + Fill("словом: "_ws + rendering::AmountInWords(paySum), 54) + "|" + Fill("", 23) + "|");
        Add(head2, "|" + Fill("", 54) + "|" + Fill("", 23) + "|");
        Add(head2, "|" + Fill("", 54) + "|" + Fill("всичко: "_ws + Fixed("%11.2f лв."_ws.c_str(), paySum), 23) + "|");
        Add(head2, "|" + Dashes(54) + "+" + Dashes(23) + "|");
        Add(head2, "|" + Fill("Начин на плащане: В брой. "_ws, 78) + "|");
        Add(head2, "|" + Dashes(78) + "|");
        Add(head2, "|Платено от: __________________________| Съставил: ____________________________|"_ws);
        Add(head2, "|" + Right("/" + inv.text(0, col("IN_PERPAYFROM")) + "/", 38) + "|" +
                       Right("/" + inv.text(0, col("IN_OPERATORNAME")) + "/", 39) + "|");
        Add(head2, "|" + Fill("", 38) + "|" + Right(inv.text(0, col("IN_UNITNAME")), 39) + "|");
        Add(head2, "+" + Dashes(78) + "+");

        const auto headFor = [&](const std::string& title) {
            std::string h;
            Add(h, "+" + Dashes(78) + "+");
            Add(h, "|" + Centre(title, 33) + "|" + Fill(" номер:"_ws + number, 20) + "|" +
                       Fill(" дата:"_ws + date, 23) + "|");
            return h;
        };
        const std::string title("ПРИХОДЕН КАСОВ ОРДЕР"_ws);
        std::string order = headFor(title) + head2;
        AddAccountsAppendix(order, "Приложение към "_ws + title + " " + number + "/" + date, acc, paySum);
        if (voucher) *voucher = headFor("КВИТАНЦИЯ към Пр. Касов Оредер"_ws) + head2;
        return order;
    }

    // One StepOne + StepTwo: the document built, both files written, the
    // text copied into the host's buffer.
    void render(int id, std::vector<char>& buffer) {
        std::string voucher;
        const std::string order = document(id, &voucher);
        files_.handOut(order, voucher, buffer);
    }

private:
    FloorConnection c_;
    TFloorRenderRows rows_;
    TFloorFiles files_;
    std::string organisation_, bulstat_;
};

// A cash receipt order paid in cash with `lines` lines of 1.25 each.
void InsertCashDocument(const std::string& path, int id, int lines) {
    data::TSimpleDatabase db(data::dtFirebird);
    db.setUserName("SYSDBA");
    db.setDatabase(path);
    if (!db.connect()) throw std::runtime_error(db.lastError());
    const std::string insert =
        "insert into invoices (in_id, in_perid, in_paytype, in_paysum, in_paynoddssum, in_payway, in_paytext, "
        "in_operatorname, in_perpayfrom, in_pername, in_peregn, in_pernm, in_peraddr, in_paydate, in_pkonum) values (" +
        std::to_string(id) + ", 1, 'T', " + Fixed("%.2f", 1.25 * lines) + ", " + Fixed("%.2f", 1.25 * lines) +
        ", 'C', '" + "Данък сгради"_ws + "', '" + "Мария Петрова"_ws + "', '" +
        "Иван Иванов"_ws + "', '" + "Иван Иванов"_ws + "', '7501010010', '" +
        "София"_ws + "', '" + "ул. Втора 2"_ws + "', '2024-03-05 10:20:00', " +
        std::to_string(id) + ")";
    db.connection().prepare(insert).run({}, nullptr);
    for (int no = 1; no <= lines; ++no)
        db.connection()
            .prepare("insert into indetail (id_id, id_no, id_text, id_sum, id_accno, id_partno, id_bin) values (" +
                     std::to_string(id) + ", " + std::to_string(no) + ", '" + "Ред "_ws +
                     std::to_string(no) + "', 1.25, '7000', '441400', '1001')")
            .run({}, nullptr);
}

// The floor builds the bytes the library hands the host, for the order and its voucher.
void CheckCashFloor(TFloor& floor, int id, int lines) {
    std::vector<char> order, voucher;
    LibraryRender(id, rendering::pdtCashOrder, order);
    LibraryRender(id, rendering::pdtOrderVoucher, voucher);
    std::string floorVoucher;
    if (floor.document(id, &floorVoucher) != order.data() || floorVoucher != voucher.data())
        throw std::runtime_error("the floor's cash receipt order or voucher differs from the library's for " +
                                 std::to_string(lines) + " lines");
}

}  // namespace

void LibraryRender(int id, int docType, std::vector<char>& buffer) {
    int32_t size = 0;
    PayDocGetTextStepOne(id, docType, &size);
    buffer.resize(static_cast<std::size_t>(size));
    PayDocGetTextStepTwo(buffer.data());
}

TFloorRender CashFloorFor(const std::string& database, const std::string& folder, int id, int lines) {
    InsertCashDocument(database, id, lines);
    auto floor = std::make_shared<TFloor>(database, folder);
    CheckCashFloor(*floor, id, lines);
    return [floor, id](std::vector<char>& buffer) { floor->render(id, buffer); };
}

void RunCashRender(const TRenderRun& run, TRenderParts& parts) {
    for (int lines : kRenderLineCounts) InsertCashDocument(run.database, lines, lines);
    TFloor floor(run.database, run.floorFolder);
    std::vector<char> libraryBuffer, floorBuffer;
    for (int lines : run.measured) {
        CheckCashFloor(floor, lines, lines);
        const int n = CallsFor(run, lines);
        const TComparison c = CompareAbba(
            run.options, {"library", [&] { for (int i = 0; i < n; ++i) LibraryRender(lines, rendering::pdtCashOrder, libraryBuffer); }},
            {"floor", [&] { for (int i = 0; i < n; ++i) floor.render(lines, floorBuffer); }});
        PrintComparison("cash receipt order, " + std::to_string(lines) + " lines", c, n);
        parts.emplace_back("cash_lines" + std::to_string(lines), c);
    }
}

int RunRender(int argc, char** argv) {
    try {
        TBenchOptions options(argc, argv);
        const int calls = options.intValue("--calls", 1000);
        const std::string document = options.textValue("--document", "all");
        if (document != "all" && document != "cash" && document != "invoice")
            throw std::invalid_argument("--document: cash, invoice or all");
        std::vector<int> measured(std::begin(kRenderLineCounts), std::end(kRenderLineCounts));
        if (const int lines = options.intValue("--lines", 0); lines != 0) {
            if (std::find(measured.begin(), measured.end(), lines) == measured.end())
                throw std::invalid_argument("--lines: 1, 10 or 100");
            measured = {lines};
        }
        const std::string path = CreateSampleDatabase("render");
        // The library's temporary folder is one per user of the system, and
        // every session's start empties it: under a temporary folder of its
        // own this run's document files stay where the library wrote them
        // while other runs (or hosts) of the same user start and stop.
        setenv("TMPDIR", BenchFolder().c_str(), 1);
        TExportSession session;
        session.open(path);
        TRenderParts parts;
        for (const std::string which : {"cash", "invoice"}) {
            if (document != "all" && document != which) continue;
            const std::string folder = BenchFolder() + "/floor-files/" + which + "/";
            std::filesystem::create_directories(folder);
            const TRenderRun run{options, path, folder, calls, measured};
            if (which == "cash") RunCashRender(run, parts);
            else RunInvoiceRender(run, parts);
        }
        std::printf("reproduce: build/bench/plexa-bench render%s\n", options.commandTail().c_str());
        PrintResult("render", parts, "calls=" + std::to_string(calls) + " document=" + document);
        session.close();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "render: %s\n", e.what());
        return 1;
    }
}

}  // namespace plexa::bench
