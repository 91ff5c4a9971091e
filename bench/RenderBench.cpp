// plexa-bench render: PayDocGetTextStepOne + PayDocGetTextStepTwo of a cash
// receipt order through the exports, against a floor that runs the same
// statements through the Firebird client API in one read-only transaction,
// builds the same bytes by plain appends and writes them to new files of
// the temporary folder. The floor's bytes are checked against the library's
// before anything is timed.
#include <fcntl.h>
#include <firebird/Interface.h>
#include <ibase.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "AbbaRunner.h"
#include "BenchCommon.h"
#include "ExportSession.h"
#include "FloorConnection.h"
#include "data/ConnectionFactory.h"
#include "data/DateUtils.h"
#include "data/SimpleDatabase.h"
#include "platform/Cp1251.h"
#include "plexanoui.h"
#include "reference/uRegInfo.h"
#include "rendering/ValueFormat.h"
#include "rendering/slovom.h"
#include "session/SessionState.h"

namespace plexa::bench {
namespace {

using namespace Firebird;

const char* const kStatements[] = {
    "select IN_PKONum, IN_PKWNum, IN_BONum, IN_InvoiceNum from invoices where IN_ID = ?",
    "select i.*, d.*, p.per_name as in_unitname from invoices i inner join indetail d on (d.id_id = i.in_id) "
    "left join persons p on (p.per_id = i.in_operatorunitid) where i.in_id = ? order by d.id_no",
    "select i.*, d.*, p.per_name as in_unitname, f.idf_article, f.idf_quantity, f.idf_sum, f.idf_singleprice, "
    "f.idf_measure, s.sys_str as idf_dds from invoices i inner join indetail d on (d.id_id = i.in_id) "
    "inner join indetailfake f on (f.idf_inid = i.in_id) inner join system_strings s on (s.sys_id = f.idf_dds) "
    "left join persons p on (p.per_id = i.in_operatorunitid) where i.in_id = ? order by d.id_no, f.idf_no, f.idf_id",
    "select i.in_id, (dp.dp_credit + dp.dp_debit) as dp_credit, dp.dp_accno, dp.dp_partno, dp.dp_date, "
    "dp.dp_flag, i.in_paysum from daypayments dp inner join invoices i on (i.in_id = dp.dp_inid) "
    "where dp.dp_inid = ? and (dp.dp_credit + dp.dp_debit) <> 0 order by dp.dp_flag desc",
    "select b.bi_receiver, b.bi_bank, b.bi_account, b.bi_bankcode, b.bi_printbin, dp.dp_bin, b.bai_bic, "
    "b.bai_iban, n.bin_paycode, sum(dp.dp_credit + dp.dp_debit) as binsum from daypayments dp "
    "inner join bins n on (n.bin_no = dp.dp_bin) inner join bankaccinfo b on (b.bi_id = n.bin_biid) "
    "where dp.dp_inid = ? group by b.bi_receiver, b.bi_bank, b.bi_account, b.bi_bankcode, b.bi_printbin, "
    "dp.dp_bin, b.bai_bic, b.bai_iban, n.bin_paycode",
    "select sum(d.id_ddspercent) as sum_ddspercent from indetail d where d.id_id = ?",
    "select count(*) from indetailfake f where f.idf_inid = ? and f.idf_active = 1",
};

// A prepared statement whose rows are fetched whole into memory.
class TFloorStatement {
public:
    TFloorStatement(FloorConnection& c, ITransaction* tra, const char* sql) : c_(c) {
        statement_ = c.att->prepare(&c.st, tra, 0, sql, 1, IStatement::PREPARE_PREFETCH_METADATA);
        in_ = statement_->getInputMetadata(&c.st);
        out_ = statement_->getOutputMetadata(&c.st);
        input_.resize(in_->getMessageLength(&c.st));
        length_ = out_->getMessageLength(&c.st);
    }
    ~TFloorStatement() {
        out_->release();
        in_->release();
        statement_->free(&c_.st);
    }
    void run(ITransaction* tra, int id) {
        *reinterpret_cast<int*>(input_.data() + in_->getOffset(&c_.st, 0)) = id;
        *reinterpret_cast<short*>(input_.data() + in_->getNullOffset(&c_.st, 0)) = 0;
        IResultSet* rs = statement_->openCursor(&c_.st, tra, in_, input_.data(), out_, 0);
        rows_.clear();
        std::vector<unsigned char> row(length_);
        while (rs->fetchNext(&c_.st, row.data()) == IStatus::RESULT_OK) rows_.push_back(row);
        rs->close(&c_.st);
    }
    std::size_t rows() const { return rows_.size(); }
    int index(const char* name) const {
        for (unsigned i = 0; i < out_->getCount(&c_.st); ++i)
            if (std::strcmp(out_->getAlias(&c_.st, i), name) == 0) return static_cast<int>(i);
        throw std::runtime_error(std::string("floor: no column ") + name);
    }
    bool null(std::size_t r, int i) const { return *reinterpret_cast<const short*>(at(r, i, true)) != 0; }
    double number(std::size_t r, int i) const {
        if (null(r, i)) return 0;
        switch (out_->getType(&c_.st, static_cast<unsigned>(i)) & ~1u) {
            case SQL_DOUBLE: return *reinterpret_cast<const double*>(at(r, i, false));
            case SQL_LONG: return *reinterpret_cast<const int*>(at(r, i, false));
            case SQL_INT64: return static_cast<double>(*reinterpret_cast<const int64_t*>(at(r, i, false)));
            default: return 0;
        }
    }
    std::string text(std::size_t r, int i) const {
        if (null(r, i)) return {};
        const unsigned char* p = at(r, i, false);
        if ((out_->getType(&c_.st, static_cast<unsigned>(i)) & ~1u) == SQL_VARYING)
            return std::string(reinterpret_cast<const char*>(p) + 2, *reinterpret_cast<const unsigned short*>(p));
        return std::string(reinterpret_cast<const char*>(p), out_->getLength(&c_.st, static_cast<unsigned>(i)));
    }
    double date(std::size_t r, int i) const {
        if (null(r, i)) return 0;
        const auto* ts = reinterpret_cast<const ISC_TIMESTAMP*>(at(r, i, false));
        return static_cast<double>(ts->timestamp_date) - 15018.0 + ts->timestamp_time / 864000000.0;
    }

private:
    const unsigned char* at(std::size_t r, int i, bool nullFlag) const {
        const unsigned u = static_cast<unsigned>(i);
        return rows_[r].data() + (nullFlag ? out_->getNullOffset(&c_.st, u) : out_->getOffset(&c_.st, u));
    }
    FloorConnection& c_;
    IStatement* statement_ = nullptr;
    IMessageMetadata* in_ = nullptr;
    IMessageMetadata* out_ = nullptr;
    std::vector<unsigned char> input_;
    unsigned length_ = 0;
    std::vector<std::vector<unsigned char>> rows_;
};

std::string Fill(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text.substr(0, width);
}
std::string Right(const std::string& text, std::size_t width) {
    return text.size() >= width ? text.substr(0, width) : std::string(width - text.size(), ' ') + text;
}
std::string Centre(const std::string& text, std::size_t width) {
    const std::size_t front = (width - text.size()) / 2;
    return std::string(front, ' ') + text + std::string(width - text.size() - front, ' ');
}
std::string Dashes(std::size_t n) { return std::string(n, '-'); }
std::string Fixed(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}
std::string Number10(double value) {
    std::string text = Fixed("%10.0f", value);
    for (char& c : text)
        if (c == ' ') c = '0';
    return text;
}
void Add(std::string& out, const std::string& line) {
    out += line;
    out += "\r\n";
}

// The floor: the statements in one read-only transaction, then the cash
// receipt order and its voucher built by appends for the fixture's kind of
// document (current designations and lines, payer by EGN, unit name shown,
// the accounts appendix), each written to a new file.
class TFloor {
public:
    TFloor(const std::string& path, std::string folder) : c_(path), folder_(std::move(folder)) {
        ITransaction* tra = c_.startReadOnly();
        for (const char* sql : kStatements) statements_.push_back(std::make_unique<TFloorStatement>(c_, tra, sql));
        tra->commit(&c_.st);
        const reference::TRegInfo& reg = reference::RegInfo();
        organisation_ = std::string(" Организация: "_w) + reg.Name + std::string(" адрес: "_w) + reg.Addr;
        bulstat_ = std::string("   БУЛСТАТ "_w) + reg.EGN + reg.BulstatSuffix;
    }

    std::string document(int id, std::string* voucher = nullptr) {
        ITransaction* tra = c_.startReadOnly();
        for (auto& s : statements_) s->run(tra, id);
        tra->commit(&c_.st);
        const TFloorStatement& inv = *statements_[1];
        const TFloorStatement& acc = *statements_[3];
        const auto col = [&](const char* name) { return inv.index(name); };
        const double paySum = inv.number(0, col("IN_PAYSUM"));
        const std::string number = Number10(inv.number(0, col("IN_PKONUM")));
        const std::string date = dates::formatDate(inv.date(0, col("IN_PAYDATE"))) + std::string(" г."_w);

        std::string head2, body;
        Add(head2, "|" + Dashes(33) + "+" + Dashes(20) + "+" + Dashes(23) + "|");
        Add(head2, "|" + Fill(organisation_, 78) + "|");
        Add(head2, "|" + Fill(bulstat_, 78) + "|");
        Add(head2, "|" + Dashes(78) + "|");
        std::string payer = std::string("да се приеме от: "_w) + inv.text(0, col("IN_PERNAME")) +
                            std::string(" адрес: "_w) + inv.text(0, col("IN_PERNM")) + ", " + inv.text(0, col("IN_PERADDR"));
        Add(head2, "|" + Fill(payer, 78) + "|");
        Add(head2, "|" + Fill(std::string("ЕГН "_w) + inv.text(0, col("IN_PEREGN")), 78) + "|");
        Add(head2, "|" + Dashes(78) + "|");
        Add(head2, "|" + Fill(inv.text(0, col("IN_PAYTEXT")), 78) + "|");
        Add(head2, Dashes(79) + "+");
        Add(head2, std::string("| N|Наименование на стоката/услугата.  |Мярка|   Кол.|Ед.цена | Стойност  |ДДС%|"_w));
        Add(head2, Dashes(79) + "+");
        const int no = col("ID_NO"), text = col("ID_TEXT"), sum = col("ID_SUM");
        for (std::size_t r = 0; r < inv.rows(); ++r)
            Add(head2, "|" + Right(std::to_string(static_cast<int>(inv.number(r, no))), 2) + "|" +
                           Fill(inv.text(r, text), 35) + "|     |       |        |" + Right(Fixed("%.2f", inv.number(r, sum)), 11) +
                           "|    |");
        Add(head2, "+" + Dashes(78) + "+");
        Add(head2, "|" + Fill(std::string("словом: "_w) + rendering::AmountInWords(paySum), 54) + "|" + Fill("", 23) + "|");
        Add(head2, "|" + Fill("", 54) + "|" + Fill("", 23) + "|");
        Add(head2, "|" + Fill("", 54) + "|" + Fill(std::string("всичко: "_w) + Fixed(std::string("%11.2f лв."_w).c_str(), paySum), 23) + "|");
        Add(head2, "|" + Dashes(54) + "+" + Dashes(23) + "|");
        Add(head2, "|" + Fill(std::string("Начин на плащане: В брой. "_w), 78) + "|");
        Add(head2, "|" + Dashes(78) + "|");
        Add(head2, std::string("|Платено от: __________________________| Съставил: ____________________________|"_w));
        Add(head2, "|" + Right("/" + inv.text(0, col("IN_PERPAYFROM")) + "/", 38) + "|" +
                       Right("/" + inv.text(0, col("IN_OPERATORNAME")) + "/", 39) + "|");
        Add(head2, "|" + Fill("", 38) + "|" + Right(inv.text(0, col("IN_UNITNAME")), 39) + "|");
        Add(head2, "+" + Dashes(78) + "+");

        const auto headFor = [&](const std::string& title) {
            std::string h;
            Add(h, "+" + Dashes(78) + "+");
            Add(h, "|" + Centre(title, 33) + "|" + Fill(std::string(" номер:"_w) + number, 20) + "|" +
                       Fill(std::string(" дата:"_w) + date, 23) + "|");
            return h;
        };
        const std::string title(std::string("ПРИХОДЕН КАСОВ ОРДЕР"_w));
        std::string order = headFor(title) + head2;
        Add(order, "|" + Centre(std::string("Приложение към "_w) + title + " " + number + "/" + date, 78) + "|");
        Add(order, "+" + Dashes(78) + "+");
        Add(order, std::string("|Дебит с/ка      |Кредитна с/ка      |Кр. ан с/ка         |Сума                |"_w));
        Add(order, "+" + Dashes(16) + "+" + Dashes(19) + "+" + Dashes(20) + "+" + Dashes(20) + "+");
        const int accNo = acc.index("DP_ACCNO"), partNo = acc.index("DP_PARTNO"), credit = acc.index("DP_CREDIT");
        for (std::size_t r = 0; r < acc.rows(); ++r)
            Add(order, "|" + Fill("", 16) + "|" + Right(acc.text(r, accNo), 19) + "|" + Right(acc.text(r, partNo), 20) +
                           "|" + Right(rendering::FormatGeneral(acc.number(r, credit), 10), 20) + "|");
        Add(order, "+" + Dashes(57) + "+" + Dashes(20) + "+");
        Add(order, "|" + Right(std::string("Всичко "_w), 57) + "|" + Right(rendering::FormatGeneral(paySum, 10), 20) + "|");
        Add(order, "+" + Dashes(57) + "+" + Dashes(20) + "+");
        if (voucher) *voucher = headFor(std::string("КВИТАНЦИЯ към Пр. Касов Оредер"_w)) + head2;
        return order;
    }

    // One StepOne + StepTwo: the document built, both files written, the
    // text copied into the host's buffer.
    void render(int id, std::vector<char>& buffer) {
        std::string voucher;
        const std::string order = document(id, &voucher);
        write(order);
        write(voucher);
        buffer.resize(order.size() + 1);
        std::memcpy(buffer.data(), order.c_str(), order.size() + 1);
    }

private:
    void write(const std::string& bytes) {
        for (int attempt = 0;; ++attempt) {
            const std::string path = folder_ + std::to_string(counter_++) + "F.txt";
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) {
                if (attempt < 1000) continue;
                throw std::runtime_error("floor: cannot create " + path);
            }
            const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
            if (::close(fd) != 0 || !ok) throw std::runtime_error("floor: cannot write " + path);
            return;
        }
    }

    FloorConnection c_;
    std::string folder_;
    std::vector<std::unique_ptr<TFloorStatement>> statements_;
    std::string organisation_, bulstat_;
    long counter_ = 0;
};

// A cash receipt order paid in cash with `lines` lines of 1.25 each.
void InsertDocument(const std::string& path, int id, int lines) {
    data::TSimpleDatabase db(data::dtFirebird);
    db.setUserName("SYSDBA");
    db.setDatabase(path);
    if (!db.connect()) throw std::runtime_error(db.lastError());
    const std::string insert =
        "insert into invoices (in_id, in_perid, in_paytype, in_paysum, in_paynoddssum, in_payway, in_paytext, "
        "in_operatorname, in_perpayfrom, in_pername, in_peregn, in_pernm, in_peraddr, in_paydate, in_pkonum) values (" +
        std::to_string(id) + ", 1, 'T', " + Fixed("%.2f", 1.25 * lines) + ", " + Fixed("%.2f", 1.25 * lines) +
        ", 'C', '" + std::string("Данък сгради"_w) + "', '" + std::string("Мария Петрова"_w) + "', '" +
        std::string("Иван Иванов"_w) + "', '" + std::string("Иван Иванов"_w) + "', '7501010010', '" +
        std::string("София"_w) + "', '" + std::string("ул. Втора 2"_w) + "', '2024-03-05 10:20:00', " +
        std::to_string(id) + ")";
    db.connection().prepare(insert).run({}, nullptr);
    for (int no = 1; no <= lines; ++no)
        db.connection()
            .prepare("insert into indetail (id_id, id_no, id_text, id_sum, id_accno, id_partno, id_bin) values (" +
                     std::to_string(id) + ", " + std::to_string(no) + ", '" + std::string("Ред "_w) +
                     std::to_string(no) + "', 1.25, '7000', '441400', '1001')")
            .run({}, nullptr);
}

void LibraryRender(int id, std::vector<char>& buffer) {
    int32_t size = 0;
    PayDocGetTextStepOne(id, 2, &size);
    buffer.resize(static_cast<std::size_t>(size));
    PayDocGetTextStepTwo(buffer.data());
}

}  // namespace

int RunRender(int argc, char** argv) {
    TBenchOptions options(argc, argv);
    const int calls = options.intValue("--calls", 1000);
    try {
        const std::string path = CreateSampleDatabase("render");
        const int sizes[] = {1, 10, 100};
        for (int lines : sizes) InsertDocument(path, lines, lines);
        TExportSession session;
        session.open(path);
        TFloor floor(path, BenchFolder() + "/floor-files/");
        std::system(("mkdir -p '" + BenchFolder() + "/floor-files/'").c_str());

        std::vector<std::pair<std::string, TComparison>> parts;
        std::vector<char> libraryBuffer, floorBuffer;
        for (int lines : sizes) {
            LibraryRender(lines, libraryBuffer);
            floor.render(lines, floorBuffer);
            if (std::strcmp(libraryBuffer.data(), floorBuffer.data()) != 0)
                throw std::runtime_error("the floor's text differs from the library's for " + std::to_string(lines) +
                                         " lines");
            const int n = lines == 100 ? std::max(1, calls / 10) : calls;
            const TComparison c = CompareAbba(options,
                                              {"library", [&] { for (int i = 0; i < n; ++i) LibraryRender(lines, libraryBuffer); }},
                                              {"floor", [&] { for (int i = 0; i < n; ++i) floor.render(lines, floorBuffer); }});
            PrintComparison("cash receipt order, " + std::to_string(lines) + " lines", c, n);
            parts.emplace_back("lines" + std::to_string(lines), c);
        }
        std::printf("reproduce: build/bench/plexa-bench render %s\n", options.commandTail().c_str());
        PrintResult("render", parts, "calls=" + std::to_string(calls));
        session.close();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "render: %s\n", e.what());
        return 1;
    }
}

}  // namespace plexa::bench
