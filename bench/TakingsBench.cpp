// takings: rounds of a certificate order created, paid and its payment
// annulled through the exports on the sample installation, whose income
// connection is on, so that each order gets its taking, the payment its
// payment rows and the annulment their reversal; against the floor: the same
// statements through the Firebird client API, prepared once.
#include <firebird/Interface.h>
#include <ibase.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "AbbaRunner.h"
#include "BenchCommon.h"
#include "ExportSession.h"
#include "FloorConnection.h"
#include "plexanoui.h"

namespace plexa::bench {
namespace {

constexpr int kCertificate = 6, kPayer = 2;

// The exports as a host calls them, after InitPlexaNoUI and InitPlexaNoUIUser.
struct LibraryExports {
    TExportSession session;
    int rounds = 0;
    explicit LibraryExports(const std::string& path) { session.open(path); }

    void run(int count) {
        char textOut[300];
        for (int i = 0; i < count; ++i, ++rounds) {
            const int32_t order =
                InsertTaxOrder2(0, 0, kCertificate, 0, "", "", 0, 0, kPayer, 0, 0, sizeof textOut, textOut, 0);
            if (order <= 0) throw std::runtime_error("InsertTaxOrder2 gave no order id");
            const std::string ids = std::to_string(order);
            double payDate = 0;
            int32_t invoice = 0;
            PayTaxOrders(ids.c_str(), 'C', 0, sizeof textOut, textOut, &payDate, &invoice);
            if (invoice <= 0) throw std::runtime_error("PayTaxOrders gave no document");
            AnulInvoice(invoice, "bench");
        }
    }
};

}  // namespace

int RunTakings(int argc, char** argv) {
    try {
        const TBenchOptions options(argc, argv);
        const int count = options.intValue("--size", 200);
        const std::string libraryPath = CreateSampleDatabase("takings-library");
        LibraryExports library(libraryPath);
        const TComparison c = CompareAbba(options, {"library", [&] { library.run(count); }}, {"floor", [&] {}});
        PrintComparison("order, payment and annulment with takings, via exports", c, count);
        std::printf("reproduce: build/bench/plexa-bench takings%s\n", options.commandTail().c_str());
        PrintResult("takings", {{"round", c}}, "size=" + std::to_string(count) + " via=exports");
        std::filesystem::remove_all(BenchFolder());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "takings: %s\n", e.what());
        return 1;
    }
}

}  // namespace plexa::bench
