// pay: payments of open tax orders through PayTaxOrders on the sample
// installation, each paying a few orders of one payer (one of them overdue,
// so that it brings an interest line), against the floor: the same database
// work for each payment through the Firebird client API with statements
// prepared once - the payment query, the document header and its lines
// through the database's procedures, the counter lock on a second attachment
// kept open, the number update, the document numbering, the paid mark, the
// print mark, the designation read and one commit.
//
// The income connection is switched off in both databases (system strings
// 14001 and 14002 set to "0"), so that the payment alone is measured.
// The orders of each sample are created untimed before it, through a client
// API attachment of their own, alike on both sides.
#include <firebird/Interface.h>
#include <ibase.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "AbbaRunner.h"
#include "BenchCommon.h"
#include "ExportSession.h"
#include "FloorConnection.h"
#include "FloorMessage.h"
#include "LibraryPayments.h"
#include "PayFloor.h"
#include "plexanoui.h"

namespace plexa::bench {
namespace {

using namespace Firebird;

int64_t Count(const std::string& path, const char* sql) {
    FloorConnection c(path);
    ITransaction* t = c.startReadOnly();
    IStatement* s = c.att->prepare(&c.st, t, 0, sql, 1, IStatement::PREPARE_PREFETCH_METADATA);
    TMessage out(c.st, s->getOutputMetadata(&c.st));
    s->execute(&c.st, t, nullptr, nullptr, out.meta(), out.data());
    const int64_t n = out.get<int32_t>(0);
    s->free(&c.st);
    t->commit(&c.st);
    return n;
}

}  // namespace

int RunPay(int argc, char** argv) {
    try {
        const TBenchOptions options(argc, argv);
        const int payments = options.intValue("--payments", 100);
        const int perPayment = options.intValue("--orders", 3);
        // --floor row-update: the floor numbers by a plain row update in the
        // payment's transaction instead of the library's counter lock, so the
        // ratio shows what the lock's own committed transaction costs.
        const std::string floorKind = options.textValue("--floor", "counter-lock");
        if (floorKind != "counter-lock" && floorKind != "row-update")
            throw std::invalid_argument("--floor is counter-lock or row-update, not " + floorKind);
        const TFloorNumbering numbering =
            floorKind == "row-update" ? TFloorNumbering::kRowUpdate : TFloorNumbering::kCounterLock;
        const std::string floorPath = CreateSampleDatabase("pay-floor");
        const std::string libraryPath = CreateSampleDatabase("pay-library");
        OrderMaker floorOrders({floorPath}), libraryOrders({libraryPath});
        floorOrders.switchIncomeOff();
        libraryOrders.switchIncomeOff();
        std::vector<std::string> floorLists, libraryLists;
        TComparison pay;
        int floorPaid = 0, libraryPaid = 0;
        {
            PayFloor floor({floorPath}, perPayment, numbering);
            TLibraryPayments library(libraryPath);
            pay = CompareAbba(
                options,
                {"library", [&] { library.run(libraryLists); },
                 [&] { libraryLists = libraryOrders.make(payments, perPayment); }},
                {"floor", [&] { floor.run(floorLists); }, [&] { floorLists = floorOrders.make(payments, perPayment); }});
            libraryPaid = library.paid;
            floorPaid = floor.paid;
        }
        const char* kDocuments = "select count(*) from Invoices";
        const int64_t floorRows = Count(floorPath, kDocuments), libraryRows = Count(libraryPath, kDocuments);
        if (floorRows != floorPaid || libraryRows != libraryPaid)
            throw std::runtime_error("documents written: floor " + std::to_string(floorRows) + " of " +
                                     std::to_string(floorPaid) + ", library " + std::to_string(libraryRows) + " of " +
                                     std::to_string(libraryPaid));
        // Both sides wrote the same lines and paid the same orders.
        if (options.onlySide().empty())
            for (const char* sql : {"select count(*) from InDetail", "select count(*) from TaxOrders where TO_PAID = 'T'"})
                if (Count(floorPath, sql) != Count(libraryPath, sql))
                    throw std::runtime_error(std::string("the sides differ in ") + sql);
        std::printf("payments: library %d, floor %d, %d orders each (the first overdue)\n", libraryPaid, floorPaid,
                    perPayment);
        PrintComparison("payments, one transaction each", pay, payments);
        std::printf("reproduce: build/bench/plexa-bench pay%s\n", options.commandTail().c_str());
        PrintResult("pay", {{"pay", pay}},
                    "payments=" + std::to_string(payments) + " orders=" + std::to_string(perPayment) +
                        " income=off floor=" + floorKind);
        std::filesystem::remove_all(BenchFolder());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pay: %s\n", e.what());
        return 1;
    }
}

}  // namespace plexa::bench
