// takings: rounds of a certificate order created, paid and its payment
// annulled through the exports on the sample installation, whose income
// connection is on, so that each order gets its taking, the payment its
// payment rows and the annulment their reversal; against the floor: the same
// statements through the Firebird client API, prepared once.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "AbbaRunner.h"
#include "BenchCommon.h"
#include "ExportSession.h"
#include "TakingsFloor.h"
#include "data/SimpleDatabase.h"
#include "data/SimpleQuery.h"

namespace plexa::bench {
namespace {

// The exports as a host calls them, after InitPlexaNoUI and InitPlexaNoUIUser.
struct LibraryExports {
    TExportSession session;
    int rounds = 0;
    explicit LibraryExports(const std::string& path) { session.open(path); }

    void run(int count) {
        for (int i = 0; i < count; ++i, ++rounds) takings::LibraryRound();
    }
};

// What a round leaves in the database, without the moments: equal on both
// sides when the floor does the library's work.
std::string WrittenRows(const std::string& path) {
    static const char* const kQueries[] = {
        "select TO_ID, TO_TAXID, TO_PERID, TO_PRICE, TO_PAID, TO_ANUL, TO_TEXT, TO_ORDEROPID from TaxOrders order by TO_ID",
        "select T_ID, T_TTID, T_APPCODE, T_APPID1, T_OPERATORID, T_REASON, T_DUTYSUM, T_STATE, T_PERSONID, "
        "T_ANULOPERATORID, T_ANULREASON from Taking order by T_ID",
        "select PT_ID, PT_NUM, PT_PAYWAY, PT_PAYDOCNUM, PT_EXPECTEDSUM, PT_PAYSUM, PT_REALPAYSUM, PT_INID, "
        "PT_OPERATORID, PT_TEXT, PT_PAYSTATUS, PT_ANULNUM from PayTaking order by PT_ID, PT_NUM",
        "select TTO_TID, TTO_TOID from TakingTaxOrder order by TTO_TID",
        "select IN_ID, IN_PERID, IN_PAYSUM, IN_PAYWAY, IN_COMMENT, IN_PAYTEXT, IN_OPERATORNAME, IN_PREFIX, "
        "IN_PKONUM, IN_INVOICENUM, IN_ANUL, IN_ANULEDID, IN_PRINTORIGINAL, IN_REAL, IN_OBMOL, IN_NODDSDESCR "
        "from Invoices order by IN_ID",
        "select ID_ID, ID_NO, ID_VID, ID_VID2, ID_SUM, ID_ALL, ID_TEXT, ID_ACCNO, ID_PARTNO, ID_BIN, "
        "ID_DEALKINDCODE, ID_REAL, ID_ANUL from InDetail order by ID_ID, ID_NO",
        "select DC_DOCTYPE, DC_ID, DC_COUNT, DC_LOCKED from DocCounts order by DC_DOCTYPE, DC_ID",
        "select U_ID, U_NAME from IncUsers order by U_ID"};
    data::TSimpleDatabase db(data::dtFirebird);
    db.setUserName("SYSDBA");
    db.setDatabase(path);
    if (!db.connect()) throw std::runtime_error(db.lastError());
    std::string text;
    for (const char* sql : kQueries) {
        data::TSimpleQuery q(&db);
        data::TDataSet& rows = *q.run(sql, true);
        for (rows.first(); !rows.eof(); rows.next()) {
            for (std::size_t c = 0; c < rows.fieldCount(); ++c) text += rows.field(c).asString() + "|";
            text += "\n";
        }
    }
    return text;
}

}  // namespace

int RunTakings(int argc, char** argv) {
    try {
        const TBenchOptions options(argc, argv);
        const int count = options.intValue("--size", 200);
        const std::string libraryPath = CreateSampleDatabase("takings-library");
        const std::string floorPath = CreateSampleDatabase("takings-floor");
        TComparison c;
        {
            takings::TTakingsFloor floor(floorPath);
            LibraryExports library(libraryPath);
            c = CompareAbba(options, {"library", [&] { library.run(count); }}, {"floor", [&] { floor.run(count); }});
            std::printf("rounds: library %d, floor %d\n", library.rounds, floor.rounds);
        }
        if (options.onlySide().empty() && WrittenRows(libraryPath) != WrittenRows(floorPath))
            throw std::runtime_error("the floor's rows differ from the library's: compare " + libraryPath + " and " +
                                     floorPath + " (PLEXA_BENCH_KEEP=1 keeps them)");
        PrintComparison("order, payment and annulment with takings, via exports", c, count);
        std::printf("reproduce: build/bench/plexa-bench takings%s\n", options.commandTail().c_str());
        PrintResult("takings", {{"round", c}}, "size=" + std::to_string(count) + " via=exports");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "takings: %s\n", e.what());
        return 1;
    }
}

}  // namespace plexa::bench
