// growth: what a desk's work costs as the database grows. Two sample
// installations, grown by SQL to --small (1,000) and --large (1,000,000)
// paid documents (orders, documents, lines, day payments, takings, payment
// rows, links), with the statistics the scripts leave (--statistics
// scripts, those of the nearly empty installation) or set afresh after the
// growth (--statistics fresh). The income connection stays on, so that a
// payment and a cancellation settle their takings as at a desk.
//
// Each operation runs through the exports on the large database against
// the same on the small one, ABBA; switching databases opens the library
// anew, untimed, with a warm-up call, so each side runs with the plans its
// database gives a new connection (plan-hazard measures a connection kept
// while the database grows). The payment is compared with its floor on the
// large database as well. Operations: a payment of --orders orders; the
// cancellation of a payment; the texts of a cash receipt order and of an
// invoice with its bank appendix; EnumPayDocs; a takings round (an order
// created, paid and cancelled). --calls of each per sample.
#include <cstdio>
#include <functional>
#include <memory>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "AbbaRunner.h"
#include "BenchCommon.h"
#include "ExportSession.h"
#include "GrownDatabase.h"
#include "LibraryPayments.h"
#include "PayFloor.h"
#include "plexanoui.h"

namespace plexa::bench {
namespace {

constexpr int kPayer = 2, kCertificate = 6, kRent = 5;

int32_t NewOrder(int tax) {
    // A due date in 2034: the rent asks for one.
    const int32_t id = InsertTaxOrder2(0, 0, tax, 0, "", "", 49000, 0, kPayer, 0, 0, 0, nullptr, 0);
    if (id <= 0) throw std::runtime_error("InsertTaxOrder2 gave no order");
    return id;
}

int32_t Pay(const std::string& ids) {
    char text[64];
    double payDate = 0;
    PlexaInteger document = 0;
    PayTaxOrders(ids.c_str(), 'C', 0, sizeof text, text, &payDate, &document);
    if (document <= 0) throw std::runtime_error("PayTaxOrders gave no document");
    return document;
}

// The document type of the printed text of a document: the cash receipt
// order, else the invoice.
int PrintedType(int32_t document) {
    PlexaBoolean pkw = 0, pko = 0, bo = 0, invoice = 0;
    EnumPayDocs(document, &pkw, &pko, &bo, &invoice);
    if (invoice) return 4;
    if (pko) return 2;
    if (pkw) return 1;
    if (bo) return 3;
    throw std::runtime_error("a payment without documents");
}

void Render(int32_t document, int type) {
    PlexaInteger size = 0;
    PayDocGetTextStepOne(document, type, &size);
    if (size <= 0) throw std::runtime_error("an empty document text");
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    PayDocGetTextStepTwo(text.data());
}

// One grown database and what its samples use.
struct TGrown {
    std::string name, path;
    std::unique_ptr<OrderMaker> orders;
    int32_t cashDocument = 0, invoiceDocument = 0;
    std::vector<std::string> lists;
    std::vector<int32_t> documents;
};

class TGrowth {
public:
    TGrowth(const TBenchOptions& options, int calls, int perPayment) : options_(options), calls_(calls), perPayment_(perPayment) {}

    void add(TGrown& db) {
        session_.open(db.path);
        db.cashDocument = Pay(std::to_string(NewOrder(kCertificate)));
        db.invoiceDocument = Pay(std::to_string(NewOrder(kRent)));
    }

    // The operation on the large database against the small one.
    TComparison compare(TGrown& large, TGrown& small, const std::function<void(TGrown&)>& prepare,
                        const std::function<void(TGrown&)>& work) {
        auto side = [&](TGrown& db) {
            return TSide{db.name, [&] { work(db); }, [&] {
                             // A new connection's warm-up.
                             if (session_.open(db.path)) {
                                 prepare(db);
                                 work(db);
                             }
                             prepare(db);
                         }};
        };
        return CompareAbba(options_, side(large), side(small));
    }

    void payments(TGrown& db) { db.lists = db.orders->make(calls_, perPayment_); }
    void payAll(TGrown& db) {
        for (const std::string& ids : db.lists) Pay(ids);
        db.lists.clear();
    }
    void paidDocuments(TGrown& db) {
        db.documents.clear();
        for (const std::string& ids : db.orders->make(calls_, perPayment_)) db.documents.push_back(Pay(ids));
    }
    void cancelAll(TGrown& db) {
        for (int32_t document : db.documents) AnulInvoice(document, "growth");
        db.documents.clear();
    }
    void render(int32_t document) {
        const int type = PrintedType(document);
        for (int i = 0; i < calls_; ++i) Render(document, type);
    }
    void enumerate(int32_t document) {
        PlexaBoolean pkw = 0, pko = 0, bo = 0, invoice = 0;
        for (int i = 0; i < calls_; ++i) EnumPayDocs(document, &pkw, &pko, &bo, &invoice);
    }
    void takingsRounds() {
        for (int i = 0; i < calls_; ++i) AnulInvoice(Pay(std::to_string(NewOrder(kCertificate))), "growth");
    }

    void close() { session_.close(); }

private:
    const TBenchOptions& options_;
    int calls_, perPayment_;
    TExportSession session_;
};

}  // namespace

int RunGrowth(int argc, char** argv) {
    try {
        const TBenchOptions options(argc, argv);
        const int smallSize = options.intValue("--small", 1000);
        const int largeSize = options.intValue("--large", 1000000);
        const int calls = options.intValue("--calls", 20);
        const int perPayment = options.intValue("--orders", 3);
        const std::string statistics = StatisticsOption(options);
        TGrown small, large;
        small.name = "small";
        large.name = "large";
        for (TGrown* db : {&small, &large}) {
            db->path = CreateSampleDatabase("growth-" + db->name);
            GrowDatabase(db->path, db == &small ? smallSize : largeSize, statistics == "fresh");
            db->orders = std::make_unique<OrderMaker>(TFloorLogin{db->path});
        }
        TGrowth growth(options, calls, perPayment);
        growth.add(small);
        growth.add(large);
        const auto nothing = [](TGrown&) {};
        std::vector<std::pair<std::string, TComparison>> parts;
        parts.emplace_back("payment", growth.compare(large, small, [&](TGrown& db) { growth.payments(db); },
                                                     [&](TGrown& db) { growth.payAll(db); }));
        parts.emplace_back("cancellation", growth.compare(large, small, [&](TGrown& db) { growth.paidDocuments(db); },
                                                          [&](TGrown& db) { growth.cancelAll(db); }));
        parts.emplace_back("render_cash", growth.compare(large, small, nothing,
                                                         [&](TGrown& db) { growth.render(db.cashDocument); }));
        parts.emplace_back("render_invoice", growth.compare(large, small, nothing,
                                                            [&](TGrown& db) { growth.render(db.invoiceDocument); }));
        parts.emplace_back("enum_pay_docs", growth.compare(large, small, nothing,
                                                           [&](TGrown& db) { growth.enumerate(db.cashDocument); }));
        parts.emplace_back("takings_round",
                           growth.compare(large, small, nothing, [&](TGrown&) { growth.takingsRounds(); }));
        growth.close();

        // The payment against its floor on the large database.
        large.orders->switchIncomeOff();
        TComparison payFloor;
        {
            PayFloor floor({large.path}, perPayment, TFloorNumbering::kCounterLock);
            TLibraryPayments library(large.path);
            std::vector<std::string> floorLists, libraryLists;
            payFloor = CompareAbba(
                options,
                {"library", [&] { library.run(libraryLists); },
                 [&] { libraryLists = large.orders->make(calls, perPayment); }},
                {"floor", [&] { floor.run(floorLists); }, [&] { floorLists = large.orders->make(calls, perPayment); }});
        }

        std::printf("%d and %d paid documents, statistics %s, %d calls a sample, income connection on\n", smallSize,
                    largeSize, statistics.c_str(), calls);
        for (const auto& [name, comparison] : parts)
            PrintComparison(name + " (large over small)", comparison, calls);
        PrintComparison("payment at the large size against the floor (income off)", payFloor, calls);
        std::printf("reproduce: build/bench/plexa-bench growth%s\n", options.commandTail().c_str());
        parts.emplace_back("pay_floor_large", payFloor);
        PrintResult("growth", parts,
                    "small=" + std::to_string(smallSize) + " large=" + std::to_string(largeSize) +
                        " statistics=" + statistics + " calls=" + std::to_string(calls));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "growth: %s\n", e.what());
        return 1;
    }
}

}  // namespace plexa::bench
