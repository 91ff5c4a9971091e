// The plans of the statements a cash desk runs while it pays, cancels,
// renders and settles, read from the server for every statement the
// library prepared, on a database grown by thousands of paid documents.
// A statement stays prepared for the connection's life, so its plan must
// stay good whatever the statistics of its moment of preparing: once with
// the statistics the schema scripts leave (those of empty tables) and once
// with fresh ones, no plan may read a large table whole or through a range
// over most of it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/ConnectionFactory.h"
#include "data/SimpleQuery.h"
#include "platform/ModuleState.h"
#include "plexanoui.h"
#include "support/PaidDocuments.h"
#include "support/TestDatabase.h"
#include "takings/TakingSettlement.h"

namespace {

using namespace plexa;

// The tables that grow with every payment.
const std::set<std::string> kLargeTables = {"TAXORDERS", "INVOICES",  "INDETAIL",      "DAYPAYMENTS",
                                            "TAKING",    "PAYTAKING", "TAKINGTAXORDER"};
constexpr int kFilledDocuments = 3000;
// A key that stands for more than this share of a large table's rows reads
// "most of it" as the table grows.
constexpr double kLargestKeyShare = 0.01;

constexpr int kPayer = 2, kCertificate = 6, kRent = 5;

// What a plan reads of one index: its name and how much of its key the
// statement binds (all of it, the first segments, or an open range).
struct TIndexScan {
    std::string index;
    std::string how;  // the plan's words: "Unique Scan", "Range Scan (partial match: 1/2)", ...
};

struct TPlanReads {
    std::vector<std::string> wholeTables;  // "Full Scan" of a table
    std::vector<TIndexScan> indexScans;
};

TPlanReads ReadsOf(const std::string& plan) {
    TPlanReads reads;
    static const std::regex table(R"re(Table "([A-Z0-9_$]+)"(?: as "[^"]+")? Full Scan)re");
    static const std::regex index(R"re(Index "([A-Z0-9_$]+)" ([A-Za-z ]+Scan(?: \([^)]*\))?))re");
    for (std::sregex_iterator it(plan.begin(), plan.end(), table), end; it != end; ++it)
        reads.wholeTables.push_back((*it)[1]);
    for (std::sregex_iterator it(plan.begin(), plan.end(), index), end; it != end; ++it)
        reads.indexScans.push_back({(*it)[1], (*it)[2]});
    return reads;
}

// How many key segments a scan binds by equality; -1 for an open range
// (only a lower or only an upper bound) or a full scan of the index.
int BoundSegments(const std::string& how, int segments) {
    if (how.find("Unique Scan") != std::string::npos || how.find("full match") != std::string::npos) return segments;
    std::smatch m;
    static const std::regex partial(R"(partial match: (\d+)/\d+)");
    if (std::regex_search(how, m, partial)) return std::stoi(m[1]);
    // Both bounds: the segments both bind are one key.
    static const std::regex bounds(R"(lower bound: (\d+)/\d+, upper bound: (\d+)/\d+)");
    if (std::regex_search(how, m, bounds)) return std::min(std::stoi(m[1]), std::stoi(m[2]));
    return -1;
}

// A grown database: `beforeRefresh` documents, the statistics set afresh
// when asked, then `afterRefresh` documents more.
struct TGrowth {
    const char* statistics;
    int beforeRefresh;
    bool refresh;
    int afterRefresh;
};

void PrintTo(const TGrowth& growth, std::ostream* out) { *out << growth.statistics; }

class StatementPlans : public ::testing::TestWithParam<TGrowth> {
protected:
    void SetUp() override {
        const TGrowth& growth = GetParam();
        path_ = test::CreateSchemaDatabase("plans", true);
        auto db = test::OpenDatabase(path_);
        test::FillPaidDocuments(*db, growth.beforeRefresh);
        if (growth.refresh) test::RefreshIndexStatistics(*db, std::getenv("PLEXA_SCHEMA_DIR"));
        test::FillPaidDocuments(*db, growth.afterRefresh);
        db.reset();
        users_ = test::TestFolder() + "/plan-users.txt";
        std::ofstream(users_) << "1;maria;;Plexa\n";
        setenv("PLEXA_LOGIN_LIBRARY_DIR", PLEXA_TEST_LOGIN_LIBRARY_DIR, 1);
        setenv("HOME", test::TestFolder().c_str(), 1);
        setenv("TMPDIR", test::TestFolder().c_str(), 1);
        setenv("PLEXA_CASHREG_FALLBACK", (test::TestFolder() + "/none.ini").c_str(), 1);
    }
    void TearDown() override {
        DeinitPlexaNoUI();
        ModuleState::Instance().Reset();
        data::SetDataManager(nullptr);
    }

    data::TSimpleDatabase& Db() { return data::DataManager().database(); }

    // A due date in 2034: the rent asks for one.
    int32_t NewOrder(int tax) {
        return InsertTaxOrder2(0, 0, tax, 0, "", "", 49000, 0, kPayer, 0, 0, 0, nullptr, 0);
    }

    int32_t Pay(const std::vector<int32_t>& orders) {
        std::string ids;
        for (int32_t id : orders) ids += (ids.empty() ? "" : ",") + std::to_string(id);
        char text[512];
        PlexaDate payDate = 0;
        PlexaInteger document = 0;
        PayTaxOrders(ids.c_str(), 'C', 0, sizeof text, text, &payDate, &document);
        return document;
    }

    // Every document the payment has, as a host fetches their texts.
    void RenderAll(int32_t document) {
        PlexaBoolean pkw = 0, pko = 0, bo = 0, invoice = 0;
        EnumPayDocs(document, &pkw, &pko, &bo, &invoice);
        std::vector<int> types;
        if (pkw) types.push_back(1);
        if (pko) types.insert(types.end(), {2, 5});
        if (bo) types.push_back(3);
        if (invoice) types.insert(types.end(), {4, 6});
        ASSERT_FALSE(types.empty());
        for (int type : types) {
            PlexaInteger size = 0;
            PayDocGetTextStepOne(document, type, &size);
            ASSERT_GT(size, 0) << "document type " << type;
            std::string text(static_cast<std::size_t>(size) + 1, '\0');
            PayDocGetTextStepTwo(text.data());
        }
    }

    // A desk's day on the grown database: a cash payment of several
    // orders (their list padded to eight identifiers), an invoice with its
    // bank appendix, the settlement of a document whose payment rows went
    // missing, and a cancellation.
    void RunThePaths() {
        InitPlexaNoUI(0, "SYSDBA", "x", (":" + path_).c_str(), users_.c_str());
        InitPlexaNoUIUser(1, "Test", "");
        const int32_t cash = Pay({NewOrder(kCertificate), NewOrder(kCertificate), NewOrder(kCertificate),
                                  NewOrder(kCertificate), NewOrder(kCertificate)});
        ASSERT_GT(cash, 0);
        const int32_t invoice = Pay({NewOrder(kRent)});
        ASSERT_GT(invoice, 0);
        RenderAll(cash);
        RenderAll(invoice);
        test::ExecuteDirect(Db(), "delete from PAYTAKING where PT_INID = " + std::to_string(invoice));
        EXPECT_EQ(takings::TakingSettlement::SettleDocument(invoice).Outcome,
                  takings::TSettlementOutcome::PaymentRecorded);
        AnulInvoice(cash, "test");
    }

    // The share of a large table's rows that a key of the index's first
    // `segments` columns stands for on average (what the optimizer's
    // statistics say of an index: one over its distinct keys).
    double KeyShare(const std::string& index, int segments) {
        const auto known = shares_.find({index, segments});
        if (known != shares_.end()) return known->second;
        return shares_[{index, segments}] = CountedShare(index, segments);
    }

    double CountedShare(const std::string& index, int segments) {
        data::TSimpleQuery columns(&Db());
        columns.paramByName("NAME").setAsString(index);
        data::TDataSet& rows = *columns.run(
            "select trim(i.RDB$RELATION_NAME), trim(s.RDB$FIELD_NAME) from RDB$INDICES i "
            "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
            "where i.RDB$INDEX_NAME = :NAME order by s.RDB$FIELD_POSITION",
            true);
        std::string table, key;
        int taken = 0;
        for (rows.first(); !rows.eof() && taken < segments; rows.next(), ++taken) {
            table = rows.field(0).asString();
            key += (key.empty() ? "" : ", ") + rows.field(1).asString();
        }
        data::TSimpleQuery distinct(&Db());
        // Names from the system tables, not from outside.
        data::TDataSet& counted =
            *distinct.run("select count(*) from (select distinct " + key + " from " + table + ")", true);
        const double keys = counted.isEmpty() ? 0 : counted.field(0).asFloat();
        return keys > 0 ? 1 / keys : 0;
    }

    std::string TableOf(const std::string& index) {
        data::TSimpleQuery q(&Db());
        q.paramByName("NAME").setAsString(index);
        data::TDataSet& rows =
            *q.run("select trim(RDB$RELATION_NAME) from RDB$INDICES where RDB$INDEX_NAME = :NAME", true);
        return rows.isEmpty() ? std::string() : rows.field(0).asString();
    }

    int SegmentsOf(const std::string& index) {
        data::TSimpleQuery q(&Db());
        q.paramByName("NAME").setAsString(index);
        data::TDataSet& rows = *q.run("select RDB$SEGMENT_COUNT from RDB$INDICES where RDB$INDEX_NAME = :NAME", true);
        return rows.isEmpty() ? 0 : rows.field(0).asInteger();
    }

    // What is wrong with the plan, one line per read; empty when nothing.
    std::vector<std::string> Faults(const std::string& plan) {
        std::vector<std::string> faults;
        const TPlanReads reads = ReadsOf(plan);
        for (const std::string& table : reads.wholeTables)
            if (kLargeTables.count(table)) faults.push_back("reads all of " + table);
        for (const TIndexScan& scan : reads.indexScans) {
            const std::string table = TableOf(scan.index);
            if (!kLargeTables.count(table)) continue;
            const int bound = BoundSegments(scan.how, SegmentsOf(scan.index));
            if (bound < 0) {
                faults.push_back(scan.index + " of " + table + ": " + scan.how + ", a range over the table");
                continue;
            }
            const double share = KeyShare(scan.index, bound);
            if (share > kLargestKeyShare)
                faults.push_back(scan.index + " of " + table + ": a key stands for " +
                                 std::to_string(static_cast<int>(share * 100)) + " % of the rows");
        }
        return faults;
    }

    // Runs the paths on a new connection and checks every plan it prepared.
    void CheckPlans() {
        RunThePaths();
        const auto plans = Db().connection().preparedPlans();
        ASSERT_GT(plans.size(), 20u) << "the paths prepared their statements on this connection";
        int withPlan = 0;
        for (const auto& prepared : plans) {
            if (prepared.plan.empty()) continue;
            ++withPlan;
            const std::vector<std::string> faults = Faults(prepared.plan);
            std::ostringstream why;
            for (const std::string& fault : faults) why << "\n  " << fault;
            EXPECT_TRUE(faults.empty()) << prepared.sql << why.str() << "\n" << prepared.plan;
        }
        EXPECT_GT(withPlan, 10);
    }

    std::string path_, users_;
    std::map<std::pair<std::string, int>, double> shares_;
};

TEST_P(StatementPlans, StayOnTheKeysOfTheDocumentAndItsOrders) { CheckPlans(); }

INSTANTIATE_TEST_SUITE_P(Statistics, StatementPlans,
                         ::testing::Values(TGrowth{"ScriptsStatistics", 0, false, kFilledDocuments},
                                           TGrowth{"TakenOnAFewDozenDocuments", 40, true, kFilledDocuments},
                                           TGrowth{"Fresh", kFilledDocuments, true, 0}),
                         [](const auto& info) { return std::string(info.param.statistics); });

}  // namespace
