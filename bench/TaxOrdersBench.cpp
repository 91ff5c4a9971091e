// tax-orders: tax orders created one by one on the sample
// installation, each in a transaction of its own, through InsertTaxOrder2
// (or, with --via functions, through the library's creation function behind
// it), against the floor: the same database work for each order - payer
// count, tax select, generator, insert, commit - through the Firebird client
// API with statements prepared once.
#include <firebird/Interface.h>
#include <ibase.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "AbbaRunner.h"
#include "BenchCommon.h"
#include "ExportSession.h"
#include "FloorConnection.h"
#include "FloorMessage.h"
#include "api/CallbackClass.h"
#include "data/ConnectionFactory.h"
#include "data/DateUtils.h"
#include "session/SessionState.h"
#include "plexanoui.h"
#include "reference/uDDSValues.h"
#include "taxorders/TaxOrderCreation.h"

namespace plexa::bench {
namespace {

using namespace Firebird;

constexpr int kUserId = TExportSession::kUserId;

// One order of the run: the sample catalogue's interest kinds in turn.
struct TBenchOrder {
    // Floor and library are handed the same taxId, perId and price for an index. A price below
    // 0.01 makes the floor use the catalogue's TAX_PRICE, so a 0 here means no price of its own.
    int taxId;
    int perId;
    double price;
    double quantity, singlePrice;
    // An empty text makes the floor store the catalogue's TAX_TEXT instead.
    const char* text;
};

// The index alone decides the order, so both sides create the same sequence: i = 7 gives 7 % 5 =
// 2, the rent order for tax 5. The index must not be negative, since it goes straight into the
// array.
TBenchOrder BenchOrder(int i) {
    static const TBenchOrder kinds[] = {
        {1, 2, 84.30, 0, 0, "Bench yearly tax"},    // yearly, due 30 June
        {4, 3, 120.5, 0, 0, ""},                    // interest from a date, catalogue text
        {5, 5, 0, 0, 0, "Bench rent \"room\""},     // catalogue price, VAT group
        {6, 4, 5.125, 0, 0, "Bench certificate"},   // payable 30 days
        {9, 2, 0, 4, 2.5, "Bench brochures"},       // by measure, other kind
    };
    return kinds[i % 5];
}

// The floor uses this as the due date only for taxes whose TAX_LIHVA starts with 'C'; the library
// gets it with every order.
constexpr double kToDate = 45000;  // 15.03.2023
constexpr int kYear = 2024;

// --- The floor

struct Floor : FloorConnection {
    // The four statements belong to this struct: prepared once in the constructor, executed in the
    // transactions of run, freed in the destructor.
    IStatement* payer = nullptr;
    IStatement* tax = nullptr;
    IStatement* gen = nullptr;
    IStatement* insert = nullptr;
    // Grows over all calls of run, so that it can be compared with the final row count of the
    // table.
    int written = 0;

    explicit Floor(const std::string& path) : FloorConnection(path) {
        ITransaction* tra = startReadWrite();
        // Length 0 tells Firebird that the SQL is null-terminated, and the 1 after it is the SQL
        // dialect. Prefetching brings the parameter and column metadata along with the prepare.
        // The transaction serves the preparing only; every execution later names its own.
        auto prepare = [&](const char* sql) { return att->prepare(&st, tra, 0, sql, 1, IStatement::PREPARE_PREFETCH_METADATA); };
        payer = prepare("select count(*) from Persons where PER_ID = ?");
        // The join makes an active tax in an inactive group count as not found.
        tax = prepare(
            "select taxi.* from taxi inner join TaxiGroups on (TAX_TGID = TG_ID) where (tax_id = ?) and "
            "(TAX_ACTIVE = ?) and (TG_ACTIVE = ?)");
        // Generators stand outside transaction control, so an id drawn here stays used even if its
        // order is never committed.
        gen = prepare("SELECT gen_id(TO_ID_GEN,1) FROM RDB$DATABASE");
        // The 21 markers are filled by position in run. A column added, removed or moved here
        // needs the same change in the sequence of set calls there.
        insert = prepare(
            "insert into TaxOrders (TO_ID, TO_TaxID, TO_PerID, TO_Price, TO_OrderOpId, TO_ValidDate, "
            "TO_MustPayDate, TO_No, TO_TEXT, TO_GROUP, TO_DOCID, to_extnumber, to_appchar, "
            "to_includeinvoiceindds, TO_Measure, TO_SinglePrice, TO_Quantity, TO_PriceType, to_leadtaxid, "
            "to_type, to_interest_leadtaxid) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        tra->commit(&st);
    }
    // Runs before the base class is destroyed, so the statements are freed while the connection
    // members are still there.
    ~Floor() {
        for (IStatement* s : {payer, tax, gen, insert}) s->free(&st);
    }

    // Each order in one read-write transaction: payer count, tax select,
    // generator, insert, commit.
    void run(int count) {
        // The message buffers are reused for all orders of a run. That works because every input
        // field is set again on each pass; a field set only under a condition would carry over the
        // previous order's value.
        TMessage payerIn(st, payer->getInputMetadata(&st)), payerOut(st, payer->getOutputMetadata(&st));
        TMessage taxIn(st, tax->getInputMetadata(&st)), taxOut(st, tax->getOutputMetadata(&st));
        TMessage genOut(st, gen->getOutputMetadata(&st));
        TMessage in(st, insert->getInputMetadata(&st));
        // The select returns taxi.*, so positions depend on the table definition. They are looked
        // up by name, once per run rather than once per order.
        const unsigned cText = taxOut.index("TAX_TEXT"), cPrice = taxOut.index("TAX_PRICE"),
                       cLihva = taxOut.index("TAX_LIHVA"), cStop = taxOut.index("TAX_DTSTOP"),
                       cLife = taxOut.index("TAX_LIFE");
        for (int i = 0; i < count; ++i) {
            const TBenchOrder order = BenchOrder(i);
            ITransaction* t = startReadWrite();
            payerIn.setInt(0, order.perId);
            payer->execute(&st, t, payerIn.meta(), payerIn.data(), payerOut.meta(), payerOut.data());
            if (payerOut.get<int32_t>(0) == 0) throw std::runtime_error("floor: no payer");

            taxIn.setInt(0, order.taxId);
            taxIn.setText(1, "A");
            taxIn.setText(2, "A");
            IResultSet* rs = tax->openCursor(&st, t, taxIn.meta(), taxIn.data(), taxOut.meta(), 0);
            // One row is enough. An unknown tax, or an inactive tax or group, yields no row and
            // ends the benchmark.
            if (rs->fetchNext(&st, taxOut.data()) != IStatus::RESULT_OK) throw std::runtime_error("floor: no tax");
            // The fetched row lies in taxOut, so its columns can still be read after the cursor is
            // closed.
            rs->close(&st);
            const std::string taxText = taxOut.text(cText);
            const double taxPrice = taxOut.isNull(cPrice) ? 0 : taxOut.get<double>(cPrice);
            const char kind = taxOut.text(cLihva)[0];
            // TAX_DTSTOP holds month * 100 + day: 630 splits into 630 / 100 = 6 and 630 % 100 =
            // 30, the 30th of June.
            const int32_t stop = taxOut.get<int32_t>(cStop), life = taxOut.get<int32_t>(cLife);
            // Kinds 'T' and 'C' get a due date and stay valid until 1 January 2050. The others
            // keep due at 0 and get a validity counted from now: TAX_LIFE days for 'F', so 30
            // means thirty days ahead, and 10000 days otherwise.
            double due = 0, valid = dates::encodeDate(2050, 1, 1);
            if (kind == 'T') due = dates::encodeDate(kYear, stop / 100, stop % 100);
            else if (kind == 'C') due = kToDate;
            else valid = dates::workstationNow() + (kind == 'F' ? life : 10000);

            gen->execute(&st, t, nullptr, nullptr, genOut.meta(), genOut.data());
            const int32_t id = static_cast<int32_t>(genOut.get<int64_t>(0));

            const std::string text = *order.text ? order.text : taxText;
            // Quotes are doubled after the cut to 250 characters, so the result can be longer than
            // 250. The 17 characters of Bench rent "room" become 19.
            std::string quoted;
            for (char c : text.substr(0, 250)) {
                quoted += c;
                if (c == '"') quoted += '"';
            }
            // The running index follows the column list of the insert, so the order of these calls
            // is what ties a value to its column.
            unsigned k = 0;
            in.setInt(k++, id);
            in.setInt(k++, order.taxId);
            in.setInt(k++, order.perId);
            // The sample price 5.125 has a third decimal, so the rounding to two places has real
            // work to do.
            in.setDouble(k++, RoundedByText(order.price < 0.01 ? taxPrice : order.price, 2));
            in.setInt(k++, kUserId);
            in.setTimestamp(k++, valid);
            in.setTimestamp(k++, due);
            in.setInt(k++, 0);
            in.setText(k++, quoted);
            in.setInt(k++, i);
            in.setInt(k++, 0);
            in.setText(k++, "");
            // A string holding one NUL character, which is different from the empty strings around
            // it; built from a plain "\0" literal it would have length 0.
            in.setText(k++, std::string(1, '\0'));
            in.setText(k++, "");
            in.setText(k++, "");
            in.setDouble(k++, RoundedByText(order.singlePrice, 4));
            in.setDouble(k++, order.quantity);
            in.setInt(k++, 0);
            in.setInt(k++, -1);
            in.setInt(k++, 1);
            in.setInt(k++, -1);
            insert->execute(&st, t, in.meta(), in.data(), nullptr, nullptr);
            t->commit(&st);
            // Counted only after the commit, so an order that throws on the way is not expected in
            // the table.
            ++written;
        }
    }
};

// --- The library

taxorders::TInsertTaxOrderArgs Args(int i) {
    // DocID, ExtNumber and PriceType are not set here and keep the defaults of the struct;
    // LibraryExports passes them on as they are.
    const TBenchOrder order = BenchOrder(i);
    taxorders::TInsertTaxOrderArgs args;
    args.TaxID = order.taxId;
    args.PerID = order.perId;
    args.Price = order.price;
    args.Quantity = order.quantity;
    args.SinglePrice = order.singlePrice;
    args.Text = order.text;
    args.ToDate = kToDate;
    args.Year = kYear;
    // The same index that the floor writes to TO_GROUP.
    args.Group = i;
    return args;
}

// The library behind the exports: the creation function on the library
// connection, with the error handler the export installs.
struct LibraryFunctions {
    int written = 0;
    explicit LibraryFunctions(const std::string& path) {
        data::OpenLibraryConnection("", 3050, path, "", "SYSDBA");
        // No export login runs on this path, so the session's user is set directly, to the id the
        // floor stores as TO_OrderOpId.
        Session().currentUserId = kUserId;
        reference::InitDDS();
    }
    ~LibraryFunctions() { data::SetDataManager(nullptr); }

    // The result of the creation function is not looked at. An order that returns without leaving
    // a row shows up later, when RunTaxOrders compares written with the table.
    void run(int count) {
        std::string text;
        for (int i = 0; i < count; ++i, ++written)
            taxorders::TaxOrderCreation::InsertTaxOrder(Args(i), text, api::TCallbackClass::TaxOrderCreationError,
                                                        nullptr);
    }
};

// The exports as a host calls them, after InitPlexaNoUI and InitPlexaNoUIUser.
struct LibraryExports {
    TExportSession session;
    int written = 0;
    explicit LibraryExports(const std::string& path) { session.open(path); }

    void run(int count) {
        char textOut[300];
        for (int i = 0; i < count; ++i, ++written) {
            // Kept in a local because the c_str() pointers handed to the export must stay valid
            // during the call.
            const taxorders::TInsertTaxOrderArgs a = Args(i);
            if (InsertTaxOrder2(a.DocID, a.Group, a.TaxID, a.Price, a.Text.c_str(), a.ExtNumber.c_str(), a.ToDate,
                                a.Year, a.PerID, a.Quantity, a.SinglePrice, sizeof textOut, textOut,
                                a.PriceType) <= 0)
                throw std::runtime_error("InsertTaxOrder2 gave no order id");
        }
    }
};

// Counts the whole table, so comparing it with the orders written holds only if the sample
// database starts with no tax orders. It reads over its own connection and therefore sees
// committed rows only.
int64_t OrderCount(const std::string& path) {
    data::TSimpleDatabase db(data::dtFirebird);
    db.setUserName("SYSDBA");
    db.setDatabase(path);
    if (!db.connect()) throw std::runtime_error(db.lastError());
    data::TSimpleQuery q(&db);
    return q.run("select count(*) from TaxOrders", true)->field(0).asLargeInt();
}

// The takings of sibling applications are measured by the takings
// benchmark; here both sides create the orders alone.
void TurnIncomeConnectionOff(const std::string& path) {
    // The pipe's status is that of its last command, so a timeout after 120 seconds or a failing
    // isql-fb gives a non-zero result. Output is discarded, which leaves the exception as the only
    // sign of failure.
    const std::string command = "echo \"update SYSTEM_STRINGS set SYS_STR = '0' where SYS_ID = 14002; commit;\" | "
                                "timeout -k 5 120 isql-fb -q -user SYSDBA '" + path + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot turn the income connection off in " + path);
}

}  // namespace

int RunTaxOrders(int argc, char** argv) {
    try {
        const TBenchOptions options(argc, argv);
        const int count = options.intValue("--orders", 1000);
        const std::string via = options.textValue("--via", "exports");
        if (via != "exports" && via != "functions") throw std::invalid_argument("--via exports|functions");
        // Each side gets a database of its own, so rows and generator values of one never affect
        // the other and can be counted separately.
        const std::string floorPath = CreateSampleDatabase("tax-orders-floor");
        const std::string libraryPath = CreateSampleDatabase("tax-orders-library");
        // Done before the library connects, so the changed setting is already committed when its
        // session starts.
        TurnIncomeConnectionOff(libraryPath);
        TComparison orders;
        int floorWritten = 0, libraryWritten = 0;
        {
            // Connecting and preparing happen here, outside the functions handed to CompareAbba.
            // The enclosing block ends both sides' connections before the rows are counted.
            Floor floor(floorPath);
            // Every call creates count more orders, so written is calls times count: four calls
            // with 1000 orders would give 4000.
            const TSide floorSide{"floor", [&] { floor.run(count); }};
            if (via == "exports") {
                LibraryExports library(libraryPath);
                orders = CompareAbba(options, {"library", [&] { library.run(count); }}, floorSide);
                libraryWritten = library.written;
            } else {
                LibraryFunctions library(libraryPath);
                orders = CompareAbba(options, {"library", [&] { library.run(count); }}, floorSide);
                libraryWritten = library.written;
            }
            // Copied out because the floor is gone after this block.
            floorWritten = floor.written;
        }
        // Guards the timings: a side that lost or duplicated orders would make the comparison
        // meaningless, so a mismatch ends in an error instead of a result.
        const int64_t floorRows = OrderCount(floorPath), libraryRows = OrderCount(libraryPath);
        if (floorRows != floorWritten || libraryRows != libraryWritten)
            throw std::runtime_error("rows written: floor " + std::to_string(floorRows) + " of " +
                                     std::to_string(floorWritten) + ", library " + std::to_string(libraryRows) +
                                     " of " + std::to_string(libraryWritten));
        std::printf("orders written: library %d, floor %d\n", libraryWritten, floorWritten);
        // Takes the orders of one run, not the total over all runs.
        PrintComparison("tax orders, one transaction each, via " + via, orders, count);
        std::printf("reproduce: build/bench/plexa-bench tax-orders%s\n", options.commandTail().c_str());
        PrintResult("tax-orders", {{"create", orders}}, "orders=" + std::to_string(count) + " via=" + via);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tax-orders: %s\n", e.what());
        return 1;
    }
}

}  // namespace plexa::bench
