#pragma once
// What every floor of plexa-bench render does besides building its bytes:
// the statements of one rendering (the four numbers, the five statements of
// the rendering data and the substitute-line probe), prepared once and run
// for a document in one read-only transaction, and the documents written to
// new files, each created exclusively, as the library writes them; and the
// accounts appendix that both documents end with.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FloorConnection.h"
#include "FloorRows.h"
#include "platform/Cp1251.h"
#include "rendering/ValueFormat.h"

namespace plexa::bench {

// The statements in the order the library runs them.
enum TRenderStatement { rsNumbers, rsInvoice, rsInvoiceFake, rsAcc, rsBank, rsSummary, rsProbe };

inline const char* const kRenderStatements[] = {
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
    "inner join bins n on (n.bin_no = dp.dp_bin || '') inner join bankaccinfo b on (b.bi_id = n.bin_biid) "
    "where dp.dp_inid = ? group by b.bi_receiver, b.bi_bank, b.bi_account, b.bi_bankcode, b.bi_printbin, "
    "dp.dp_bin, b.bai_bic, b.bai_iban, n.bin_paycode",
    "select sum(d.id_ddspercent) as sum_ddspercent from indetail d where d.id_id = ?",
    "select count(*) from indetailfake f where f.idf_inid = ? and f.idf_active = 1",
};

// The statements of a rendering prepared once on the floor's attachment.
class TFloorRenderRows {
public:
    explicit TFloorRenderRows(FloorConnection& c) : c_(c) {
        Firebird::ITransaction* tra = c_.startReadOnly();
        for (const char* sql : kRenderStatements) statements_.push_back(std::make_unique<TFloorStatement>(c_, tra, sql));
        tra->commit(&c_.st);
    }
    // All of them for the document, in one read-only transaction.
    void read(int id) {
        Firebird::ITransaction* tra = c_.startReadOnly();
        for (auto& s : statements_) s->run(tra, id);
        tra->commit(&c_.st);
    }
    const TFloorStatement& operator[](TRenderStatement s) const { return *statements_[s]; }

private:
    FloorConnection& c_;
    std::vector<std::unique_ptr<TFloorStatement>> statements_;
};

// New files of one folder, each created exclusively.
class TFloorFiles {
public:
    explicit TFloorFiles(std::string folder) : folder_(std::move(folder)) {}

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

    // What one StepOne + StepTwo leaves: both files written and the
    // document's text copied into the host's buffer.
    void handOut(const std::string& document, const std::string& voucher, std::vector<char>& buffer) {
        write(document);
        write(voucher);
        buffer.resize(document.size() + 1);
        std::memcpy(buffer.data(), document.c_str(), document.size() + 1);
    }

private:
    std::string folder_;
    long counter_ = 0;
};

// The accounts appendix: its heading, the credited accounts of the
// document's FQAcc rows and the total.
inline void AddAccountsAppendix(std::string& out, const std::string& heading, const TFloorStatement& acc,
                                double paySum) {
    Add(out, "|" + Centre(heading, 78) + "|");
    Add(out, "+" + Dashes(78) + "+");
    Add(out, std::string("|Дебит с/ка      |Кредитна с/ка      |Кр. ан с/ка         |Сума                |"_w));
    Add(out, "+" + Dashes(16) + "+" + Dashes(19) + "+" + Dashes(20) + "+" + Dashes(20) + "+");
    const int accNo = acc.index("DP_ACCNO"), partNo = acc.index("DP_PARTNO"), credit = acc.index("DP_CREDIT");
    for (std::size_t r = 0; r < acc.rows(); ++r)
        Add(out, "|" + Fill("", 16) + "|" + Right(acc.text(r, accNo), 19) + "|" + Right(acc.text(r, partNo), 20) + "|" +
                     Right(rendering::FormatGeneral(acc.number(r, credit), 10), 20) + "|");
    Add(out, "+" + Dashes(57) + "+" + Dashes(20) + "+");
    Add(out, "|" + Right(std::string("Всичко "_w), 57) + "|" + Right(rendering::FormatGeneral(paySum, 10), 20) + "|");
    Add(out, "+" + Dashes(57) + "+" + Dashes(20) + "+");
}

}  // namespace plexa::bench
