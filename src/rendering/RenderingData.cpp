#include "rendering/RenderingData.h"

#include <utility>

#include "data/ConnectionFactory.h"
#include "data/SimpleManager.h"
#include "data/TransactionScope.h"

namespace plexa::rendering {

namespace {

const char* const kInvoiceSql =
    "select i.*, d.*, p.per_name as in_unitname from invoices i "
    "inner join indetail d on (d.id_id = i.in_id) "
    "left join persons p on (p.per_id = i.in_operatorunitid) "
    "where i.in_id = :IN_ID order by d.id_no";

// Every substitute row counts here, active or not; the probe decides
// whether the copy is used at all.
const char* const kInvoiceFakeSql =
    "select i.*, d.*, p.per_name as in_unitname, f.idf_article, f.idf_quantity, f.idf_sum, f.idf_singleprice, "
    "f.idf_measure, s.sys_str as idf_dds from invoices i "
    "inner join indetail d on (d.id_id = i.in_id) "
    "inner join indetailfake f on (f.idf_inid = i.in_id) "
    "inner join system_strings s on (s.sys_id = f.idf_dds) "
    "left join persons p on (p.per_id = i.in_operatorunitid) "
    "where i.in_id = :IN_ID order by d.id_no, f.idf_no, f.idf_id";

const char* const kAccSql =
    "select i.in_id, (dp.dp_credit + dp.dp_debit) as dp_credit, dp.dp_accno, dp.dp_partno, dp.dp_date, "
    "dp.dp_flag, i.in_paysum from daypayments dp inner join invoices i on (i.in_id = dp.dp_inid) "
    "where dp.dp_inid = :IN_ID and (dp.dp_credit + dp.dp_debit) <> 0 order by dp.dp_flag desc";

// The document's day payments are found by the document and their budget
// codes looked up in bins; the "|| ''" keeps the join from reaching the day
// payments through the budget code (every day payment of each code).
const char* const kBankSql =
    "select b.bi_receiver, b.bi_bank, b.bi_account, b.bi_bankcode, b.bi_printbin, dp.dp_bin, b.bai_bic, "
    "b.bai_iban, n.bin_paycode, sum(dp.dp_credit + dp.dp_debit) as binsum from daypayments dp "
    "inner join bins n on (n.bin_no = dp.dp_bin || '') inner join bankaccinfo b on (b.bi_id = n.bin_biid) "
    "where dp.dp_inid = :IN_ID group by b.bi_receiver, b.bi_bank, b.bi_account, b.bi_bankcode, b.bi_printbin, "
    "dp.dp_bin, b.bai_bic, b.bai_iban, n.bin_paycode";

const char* const kSummarySql =
    "select sum(d.id_ddspercent) as sum_ddspercent from indetail d where d.id_id = :IN_ID";

const char* const kProbeSql =
    "select count(*) from indetailfake f where f.idf_inid = :IN_ID and f.idf_active = 1";

// Runs one statement of the document and takes its rows over: the rows
// are read once, by the statement, and not copied again.
void ReadInto(const char* name, const char* sql, int documentId, data::TDataSet& target) {
    data::TPooledQuery query(data::DataManager(), name);
    query->reset();
    query->paramByName("IN_ID").setAsInteger(documentId);
    target = std::move(*query->run(sql, true));
    target.setActive(true);
    target.first();
}

bool ProbeSubstituteLines(int documentId) {
    data::TPooledQuery query(data::DataManager(), "RenderSubstituteProbe");
    query->reset();
    query->paramByName("IN_ID").setAsInteger(documentId);
    data::TDataSet& rows = *query->run(kProbeSql, true);
    rows.first();
    return !rows.isEmpty() && rows.field(0).asInteger() > 0;
}

}  // namespace

void TRenderingData::Load(int documentId) {
    // One read-only transaction (or the caller's) for the five statements
    // and the probe, so that the tables agree with each other.
    data::RunInTransaction(data::DataManager().database(), data::TTransactionOptions::ReadOnly(), [&] {
        ReadInto("RenderInvoice", kInvoiceSql, documentId, invoice_);
        ReadInto("RenderInvoiceFake", kInvoiceFakeSql, documentId, invoiceFake_);
        ReadInto("RenderAcc", kAccSql, documentId, acc_);
        ReadInto("RenderBank", kBankSql, documentId, bank_);
        ReadInto("RenderSummary", kSummarySql, documentId, summary_);
        hasSubstituteLines_ = ProbeSubstituteLines(documentId);
    });
}

}  // namespace plexa::rendering
