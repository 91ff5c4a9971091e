// growth: what a desk's work costs as the database grows, and how much of
// it is the library's own. Two sample installations, grown by SQL to
// --small (1,000) and --large (1,000,000) paid documents (orders, documents,
// lines, day payments, takings, payment rows, links), with the statistics
// the scripts leave (--statistics scripts, those of the nearly empty
// installation) or set afresh after the growth (--statistics fresh).
//
// Each operation runs through the exports and is compared three ways, ABBA
// each: the library on the large database against the library on the small
// one (its growth), and the library against the operation's floor on each
// database. The floors are those of the other benchmarks, which run the
// library's statements (PayFloor.h, the render cases, TakingsFloor.h), and
// for EnumPayDocs its one statement. Switching databases opens the library
// anew, untimed, with a warm-up call, so each side runs with the plans its
// database gives a new connection (plan-hazard measures a connection kept
// while the database grows).
//
// Operations:
//  - with the income connection on, as in the takings benchmark: the
//    cancellation of a paid certificate order, which reverses its payment
//    rows; a takings round (an order created, paid and cancelled);
//  - with it off, as in the pay and render benchmarks: a payment of
//    --orders orders, the first overdue; the texts of a cash receipt order
//    and of an invoice with its bank appendix (the render benchmark's
//    documents of --lines lines); EnumPayDocs.
// A sample of each operation lasts a tenth of a second or so: --calls
// takings rounds (some 25 ms each), three times as many payments and
// cancellations (some 10 ms, most of it the durable commit), ten times as
// many texts (half a millisecond) and 200 times as many EnumPayDocs (25
// microseconds), so that a pause of the shared machine is a small part of
// any sample. The document files of both sides go to a folder in memory
// where there is one (FilesFolder): both write the same files, and the
// shared disk's stalls, which would fall on either side at random, fall on
// neither.
// Targets: every growth 1.2 at most; every ratio to the floor at the large
// size at most the operation's own target.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "AbbaRunner.h"
#include "BenchCommon.h"
#include "ExportSession.h"
#include "FloorConnection.h"
#include "FloorRows.h"
#include "GrownDatabase.h"
#include "PayFloor.h"
#include "RenderCases.h"
#include "RenderFloor.h"
#include "TakingsFloor.h"
#include "data/DateUtils.h"
#include "plexanoui.h"
#include "rendering/uGetTextProcs.h"

namespace plexa::bench {
namespace {

constexpr double kGrowthTarget = 1.2;

// The calls of a sample, in multiples of --calls.
constexpr int kDurableFactor = 3, kTextFactor = 10, kSelectFactor = 200;

// The render benchmark's documents, under ids above any the growth gives.
constexpr int kCashDocument = 1900000000, kInvoiceDocument = 1900001000;

int32_t Pay(const std::string& ids) {
    char text[64];
    double payDate = 0;
    PlexaInteger document = 0;
    PayTaxOrders(ids.c_str(), 'C', 0, sizeof text, text, &payDate, &document);
    if (document <= 0) throw std::runtime_error("PayTaxOrders gave no document");
    return document;
}

// The floor of EnumPayDocs: the document's four numbers in a short
// read-only transaction, as the library reads them outside a transaction.
class TNumbersFloor {
public:
    explicit TNumbersFloor(const std::string& path) : c_(path) {
        Firebird::ITransaction* tra = c_.startReadOnly();
        numbers_ = std::make_unique<TFloorStatement>(c_, tra, kRenderStatements[rsNumbers]);
        tra->commit(&c_.st);
    }
    struct TPrinted {
        bool pkw, pko, bo, invoice;
    };
    // Which documents the payment printed, from their numbers.
    TPrinted read(int id) {
        Firebird::ITransaction* tra = c_.startReadOnly();
        numbers_->run(tra, id);
        tra->commit(&c_.st);
        if (numbers_->rows() != 1) throw std::runtime_error("floor: no document " + std::to_string(id));
        const auto set = [&](int column) { return numbers_->number(0, column) > 0; };
        return {set(1), set(0), set(2), set(3)};
    }

private:
    FloorConnection c_;
    std::unique_ptr<TFloorStatement> numbers_;
};

// One grown database, its floors and what the next sample of each side uses.
struct TGrown {
    std::string name, path;
    std::unique_ptr<OrderMaker> orders;
    std::unique_ptr<PayFloor> pay;
    TFloorRender cash, invoice;
    std::unique_ptr<TNumbersFloor> numbers;
    std::unique_ptr<takings::TTakingsFloor> takings;
    std::vector<std::string> libraryLists, floorLists;
    std::vector<int32_t> libraryDocuments, floorDocuments;
};

// An operation: the library's work and its floor's, each with what must
// be made untimed before a sample.
struct TOperation {
    std::string name;
    double target;  // of the ratio to the floor
    int calls;      // a sample
    std::function<void(TGrown&)> libraryBefore, library, floorBefore, floor;
};

struct TMeasured {
    const TOperation* operation;
    TComparison growth, small, large;
};

class TGrowth {
public:
    explicit TGrowth(const TBenchOptions& options) : options_(options) {}

    // The floors of the database, built while the library's session is open
    // on it (the render floors check their bytes against the library's).
    void add(TGrown& db, int perPayment, int lines) {
        session_.open(db.path);
        db.pay = std::make_unique<PayFloor>(TFloorLogin{db.path}, perPayment, TFloorNumbering::kCounterLock);
        // Each floor numbers its files from 0: a folder of its own.
        const auto folder = [&](const std::string& which) {
            std::string path = FilesFolder() + "/floor-files/" + db.name + "-" + which + "/";
            std::filesystem::create_directories(path);
            return path;
        };
        db.cash = CashFloorFor(db.path, folder("cash"), kCashDocument, lines);
        db.invoice = InvoiceFloorFor(db.path, folder("invoice"), kInvoiceDocument, lines);
        db.numbers = std::make_unique<TNumbersFloor>(db.path);
        db.takings = std::make_unique<takings::TTakingsFloor>(db.path);
    }

    TMeasured measure(const TOperation& op, TGrown& large, TGrown& small) {
        TMeasured m{&op, {}, {}, {}};
        m.growth = CompareAbba(options_, library(op, large, large.name), library(op, small, small.name));
        for (TGrown* db : {&small, &large})
            (db == &small ? m.small : m.large) =
                CompareAbba(options_, library(op, *db, "library"), floor(op, *db));
        return m;
    }

    // The library reads the income connection's setting when it opens.
    void reopen() { session_.close(); }

private:
    // A new connection's warm-up: the work once, untimed, after opening.
    TSide library(const TOperation& op, TGrown& db, const std::string& name) {
        return {name, [&] { op.library(db); }, [&] {
                    if (session_.open(db.path)) {
                        op.libraryBefore(db);
                        op.library(db);
                    }
                    op.libraryBefore(db);
                }};
    }
    static TSide floor(const TOperation& op, TGrown& db) {
        return {"floor", [&] { op.floor(db); }, [&] { op.floorBefore(db); }};
    }

    const TBenchOptions& options_;
    TExportSession session_;
};

std::vector<TOperation> IncomeOperations(int calls) {
    const auto nothing = [](TGrown&) {};
    std::vector<TOperation> ops;
    const int cancellations = calls * kDurableFactor;
    ops.push_back({"cancellation", 1.25, cancellations,
                   [cancellations](TGrown& db) {
                       db.libraryDocuments.clear();
                       for (int i = 0; i < cancellations; ++i)
                           db.libraryDocuments.push_back(takings::LibraryPay(takings::LibraryOrder()));
                   },
                   [](TGrown& db) {
                       for (int32_t document : db.libraryDocuments) takings::LibraryAnnul(document);
                   },
                   [cancellations](TGrown& db) {
                       db.floorDocuments.clear();
                       for (int i = 0; i < cancellations; ++i) {
                           const double now = dates::workstationNow();
                           db.floorDocuments.push_back(db.takings->pay(db.takings->createOrder(now), now));
                       }
                   },
                   [](TGrown& db) {
                       for (int32_t document : db.floorDocuments) db.takings->annul(document, dates::workstationNow());
                   }});
    ops.push_back({"takings_round", 1.25, calls, nothing,
                   [calls](TGrown&) {
                       for (int i = 0; i < calls; ++i) takings::LibraryRound();
                   },
                   nothing, [calls](TGrown& db) { db.takings->run(calls); }});
    return ops;
}

std::vector<TOperation> PlainOperations(int calls, int perPayment) {
    const auto nothing = [](TGrown&) {};
    std::vector<TOperation> ops;
    const int payments = calls * kDurableFactor, texts = calls * kTextFactor, selects = calls * kSelectFactor;
    ops.push_back({"payment", 1.1, payments,
                   [=](TGrown& db) { db.libraryLists = db.orders->make(payments, perPayment); },
                   [](TGrown& db) {
                       for (const std::string& ids : db.libraryLists) Pay(ids);
                   },
                   [=](TGrown& db) { db.floorLists = db.orders->make(payments, perPayment); },
                   [](TGrown& db) { db.pay->run(db.floorLists); }});
    const auto render = [texts](int id, int type) {
        return [=](TGrown&) {
            std::vector<char> buffer;
            for (int i = 0; i < texts; ++i) LibraryRender(id, type, buffer);
        };
    };
    const auto floorRender = [texts](TFloorRender TGrown::*which) {
        return [=](TGrown& db) {
            std::vector<char> buffer;
            for (int i = 0; i < texts; ++i) (db.*which)(buffer);
        };
    };
    ops.push_back({"render_cash", 1.25, texts, nothing, render(kCashDocument, rendering::pdtCashOrder), nothing,
                   floorRender(&TGrown::cash)});
    ops.push_back({"render_invoice", 1.25, texts, nothing, render(kInvoiceDocument, rendering::pdtInvoice), nothing,
                   floorRender(&TGrown::invoice)});
    // A select by key, as the data layer's.
    ops.push_back({"enum_pay_docs", 1.15, selects, nothing,
                   [selects](TGrown&) {
                       PlexaBoolean pkw = 0, pko = 0, bo = 0, invoice = 0;
                       for (int i = 0; i < selects; ++i) {
                           EnumPayDocs(kCashDocument, &pkw, &pko, &bo, &invoice);
                           if (!pko) throw std::runtime_error("EnumPayDocs: the cash receipt order is not there");
                       }
                   },
                   nothing,
                   [selects](TGrown& db) {
                       for (int i = 0; i < selects; ++i)
                           if (!db.numbers->read(kCashDocument).pko)
                               throw std::runtime_error("floor: the cash receipt order is not there");
                   }});
    return ops;
}

// The figures of an operation and whether they keep to their targets.
bool Report(const TMeasured& m) {
    const TOperation& op = *m.operation;
    PrintComparison(op.name + " growth (large over small)", m.growth, op.calls);
    PrintComparison(op.name + " at the small size (library over floor)", m.small, op.calls);
    PrintComparison(op.name + " at the large size (library over floor)", m.large, op.calls);
    const bool kept = m.growth.median() <= kGrowthTarget && m.large.median() <= op.target;
    std::printf("%s: growth %.3f (target %.2f), library/floor %.3f at the small size, %.3f at the large (target "
                "%.2f): %s\n",
                op.name.c_str(), m.growth.median(), kGrowthTarget, m.small.median(), m.large.median(), op.target,
                kept ? "kept" : "MISSED");
    return kept;
}

}  // namespace

int RunGrowth(int argc, char** argv) {
    try {
        const TBenchOptions options(argc, argv);
        if (!options.onlySide().empty()) throw std::invalid_argument("growth compares every side: no --side");
        const int smallSize = options.intValue("--small", 1000);
        const int largeSize = options.intValue("--large", 1000000);
        const int calls = options.intValue("--calls", 10);
        const int perPayment = options.intValue("--orders", 3);
        const int lines = options.intValue("--lines", 10);
        const std::string statistics = StatisticsOption(options);
        // The library's document files stay in this run's folder while
        // other runs of the same user start and stop (see render).
        setenv("TMPDIR", FilesFolder().c_str(), 1);
        TGrown small, large;
        small.name = "small";
        large.name = "large";
        for (TGrown* db : {&small, &large}) {
            db->path = CreateSampleDatabase("growth-" + db->name);
            GrowDatabase(db->path, db == &small ? smallSize : largeSize, statistics == "fresh");
            db->orders = std::make_unique<OrderMaker>(TFloorLogin{db->path});
        }
        TGrowth growth(options);
        for (TGrown* db : {&small, &large}) growth.add(*db, perPayment, lines);

        std::vector<TMeasured> measured;
        const std::vector<TOperation> withIncome = IncomeOperations(calls), plain = PlainOperations(calls, perPayment);
        for (const TOperation& op : withIncome) measured.push_back(growth.measure(op, large, small));
        for (TGrown* db : {&small, &large}) db->orders->switchIncomeOff();
        growth.reopen();
        for (const TOperation& op : plain) measured.push_back(growth.measure(op, large, small));
        growth.reopen();

        std::printf("%d and %d paid documents, statistics %s, --calls %d (a sample: %d takings rounds, %d payments "
                    "or cancellations, %d texts, %d EnumPayDocs), documents of %d lines\n",
                    smallSize, largeSize, statistics.c_str(), calls, calls, calls * kDurableFactor, calls * kTextFactor,
                    calls * kSelectFactor, lines);
        std::vector<std::string> missed;
        std::vector<std::pair<std::string, TComparison>> parts;
        for (const TMeasured& m : measured) {
            if (!Report(m)) missed.push_back(m.operation->name);
            parts.emplace_back(m.operation->name + "_growth", m.growth);
            parts.emplace_back(m.operation->name + "_small", m.small);
            parts.emplace_back(m.operation->name + "_large", m.large);
        }
        std::string missedText;
        for (const std::string& name : missed) missedText += (missedText.empty() ? "" : ",") + name;
        std::printf("targets: %s\n", missed.empty() ? "every one kept" : ("missed by " + missedText).c_str());
        std::printf("reproduce: build/bench/plexa-bench growth%s\n", options.commandTail().c_str());
        PrintResult("growth", parts,
                    "small=" + std::to_string(smallSize) + " large=" + std::to_string(largeSize) +
                        " statistics=" + statistics + " calls=" + std::to_string(calls) +
                        " missed=" + (missed.empty() ? "none" : missedText));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "growth: %s\n", e.what());
        return 1;
    }
}

}  // namespace plexa::bench
