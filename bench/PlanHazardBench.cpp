// plan-hazard: a desk that connected, and so prepared its statements, on a
// nearly empty database keeps paying at the same speed after the database
// has grown by many paid documents.
//
// One sample installation, the income connection off. The library's
// session opens on it while it holds no documents, and its first payment
// prepares its statements; the floor (the same database work through the
// client API, PayFloor.h) pays beside it, ABBA, on the same database. Then
// --documents paid documents (orders, documents, lines, day payments,
// takings, payment rows, links) are added by SQL while the library's
// connection stays open, the statistics left as they were
// (--statistics scripts) or set afresh (--statistics fresh), and both
// sides pay again: the library with the statements of the empty database,
// a new floor prepared on the grown one.
//
// Figures: the library over the floor before and after the growth, and the
// growth itself: the library's median payment after over before (target
// 1.2 at most), beside the floor's, and the library's ratio after over its
// ratio before. --orders 5 makes every payment's identifier list one of
// eight.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "AbbaRunner.h"
#include "BenchCommon.h"
#include "ExportSession.h"
#include "GrownDatabase.h"
#include "LibraryPayments.h"
#include "PayFloor.h"

namespace plexa::bench {
namespace {

TComparison ComparePayments(const TBenchOptions& options, TLibraryPayments& library, const std::string& path,
                            OrderMaker& orders, int payments, int perPayment) {
    PayFloor floor({path}, perPayment, TFloorNumbering::kCounterLock);
    std::vector<std::string> floorLists, libraryLists;
    return CompareAbba(
        options,
        {"library", [&] { library.run(libraryLists); }, [&] { libraryLists = orders.make(payments, perPayment); }},
        {"floor", [&] { floor.run(floorLists); }, [&] { floorLists = orders.make(payments, perPayment); }});
}

}  // namespace

int RunPlanHazard(int argc, char** argv) {
    try {
        const TBenchOptions options(argc, argv);
        const int payments = options.intValue("--payments", 50);
        const int perPayment = options.intValue("--orders", 5);
        const int documents = options.intValue("--documents", 1000000);
        const std::string statistics = StatisticsOption(options);
        const std::string path = CreateSampleDatabase("plan-hazard");
        OrderMaker orders({path});
        orders.switchIncomeOff();
        TLibraryPayments library(path);
        const TComparison before = ComparePayments(options, library, path, orders, payments, perPayment);
        GrowDatabase(path, documents, statistics == "fresh");
        const TComparison after = ComparePayments(options, library, path, orders, payments, perPayment);
        const double growth = after.medianSeconds(true) / before.medianSeconds(true);
        const double floorGrowth = after.medianSeconds(false) / before.medianSeconds(false);
        // The two comparisons lie minutes apart on a shared machine: the
        // library's growth over the floor's is the figure that the machine's
        // drift between them does not move.
        const double relativeGrowth = after.median() / before.median();
        std::printf("%d paid documents added between the two comparisons, statistics %s\n", documents,
                    statistics.c_str());
        PrintComparison("payments on the nearly empty database", before, payments);
        PrintComparison("payments after the growth", after, payments);
        std::printf("growth of the payment (median after / before): library %.3f, floor %.3f; library's ratio to the "
                    "floor after / before: %.3f\n",
                    growth, floorGrowth, relativeGrowth);
        std::printf("reproduce: build/bench/plexa-bench plan-hazard%s\n", options.commandTail().c_str());
        char extra[256];
        std::snprintf(extra, sizeof extra,
                      "growth=%.3f floor_growth=%.3f relative_growth=%.3f documents=%d statistics=%s payments=%d orders=%d",
                      growth, floorGrowth, relativeGrowth, documents, statistics.c_str(), payments, perPayment);
        PrintResult("plan-hazard", {{"after", after}, {"before", before}}, extra);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plan-hazard: %s\n", e.what());
        return 1;
    }
}

}  // namespace plexa::bench
