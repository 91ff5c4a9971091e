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
#include <string_view>
#include <vector>

#include "AbbaRunner.h"
#include "BenchCommon.h"
#include "ExportSession.h"
#include "FloorConnection.h"
#include "FloorMessage.h"
#include "data/DateUtils.h"
#include "platform/Cp1251.h"
#include "plexanoui.h"

namespace plexa::bench {
namespace {

using namespace Firebird;

constexpr int kPayer = 2;
constexpr int kCertificate = 6;  // payable 30 days
constexpr int kFromDate = 4;     // interest from the due date
constexpr int kOverdueDays = 90;

// Creates open orders: every payment's first order is overdue, the others
// are certificates.
struct OrderMaker : FloorConnection {
    IStatement* gen = nullptr;
    IStatement* insert = nullptr;

    explicit OrderMaker(const std::string& path) : FloorConnection(path) {
        ITransaction* tra = startReadWrite();
        gen = att->prepare(&st, tra, 0, "SELECT gen_id(TO_ID_GEN,1) FROM RDB$DATABASE", 1,
                           IStatement::PREPARE_PREFETCH_METADATA);
        insert = att->prepare(&st, tra, 0,
                              "insert into TaxOrders (TO_ID, TO_TaxID, TO_PerID, TO_Price, TO_OrderOpId, "
                              "TO_ValidDate, TO_MustPayDate, TO_No, TO_TEXT, TO_GROUP, TO_DOCID, to_extnumber, "
                              "to_appchar, to_includeinvoiceindds, TO_Measure, TO_SinglePrice, TO_Quantity, "
                              "TO_PriceType, to_leadtaxid, to_type, to_interest_leadtaxid) "
                              "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                              1, IStatement::PREPARE_PREFETCH_METADATA);
        tra->commit(&st);
    }
    ~OrderMaker() {
        gen->free(&st);
        insert->free(&st);
    }

    // The income connection off: the payment alone is measured.
    void switchIncomeOff() {
        ITransaction* t = startReadWrite();
        att->execute(&st, t, 0, "update SYSTEM_STRINGS set SYS_STR = '0' where SYS_ID in (14001, 14002)", 1,
                     nullptr, nullptr, nullptr, nullptr);
        t->commit(&st);
    }

    // The id lists of `payments` payments of `perPayment` orders each.
    std::vector<std::string> make(int payments, int perPayment) {
        TMessage genOut(st, gen->getOutputMetadata(&st));
        TMessage in(st, insert->getInputMetadata(&st));
        const double now = dates::workstationNow();
        std::vector<std::string> lists;
        ITransaction* t = startReadWrite();
        for (int p = 0; p < payments; ++p) {
            std::string list;
            for (int i = 0; i < perPayment; ++i) {
                gen->execute(&st, t, nullptr, nullptr, genOut.meta(), genOut.data());
                const int32_t id = static_cast<int32_t>(genOut.get<int64_t>(0));
                const bool overdue = i == 0;
                unsigned k = 0;
                in.setInt(k++, id);
                in.setInt(k++, overdue ? kFromDate : kCertificate);
                in.setInt(k++, kPayer);
                in.setDouble(k++, overdue ? 100 : 5);
                in.setInt(k++, TExportSession::kUserId);
                in.setTimestamp(k++, overdue ? dates::encodeDate(2050, 1, 1) : now + 30);
                in.setTimestamp(k++, overdue ? std::floor(now) - kOverdueDays : 0);
                in.setInt(k++, 0);
                in.setText(k++, overdue ? "Bench overdue tax" : "Bench certificate");
                in.setInt(k++, 0);
                in.setInt(k++, 0);
                in.setText(k++, "");
                in.setText(k++, std::string(1, '\0'));
                in.setText(k++, "");
                in.setText(k++, "");
                in.setDouble(k++, 0);
                in.setDouble(k++, 0);
                in.setInt(k++, 0);
                in.setInt(k++, -1);
                in.setInt(k++, 1);
                in.setInt(k++, -1);
                insert->execute(&st, t, in.meta(), in.data(), nullptr, nullptr);
                list += (list.empty() ? "" : ",") + std::to_string(id);
            }
            lists.push_back(list);
        }
        t->commit(&st);
        return lists;
    }
};

// --- The floor

std::string OrdersSelect(std::size_t idCount) {
    std::string ids;
    for (std::size_t i = 0; i < idCount; ++i) ids += i ? ", ?" : "?";
    return "select taxorders.*, taxi.*, taxigroups.TG_NODDSDESCR, "
           "pa.P_BIN as ACC_BIN, pl.P_BIN as ACC_BIN_L, pd.P_BIN as ACC_BIN_D, pld.P_BIN as ACC_BIN_LD, "
           "dk.DK_CODE, dk.DK_TEXT "
           "from taxigroups "
           "inner join taxi on (taxi.TAX_TGID = taxigroups.TG_ID) "
           "inner join taxorders on (taxorders.TO_TAXID = taxi.TAX_ID) "
           "left join Partitions pa on (pa.P_NO = taxi.TAX_PARTNO) "
           "left join Partitions pl on (pl.P_NO = taxi.TAX_PARTNO_L) "
           "left join Partitions pd on (pd.P_NO = taxi.TAX_PARTNO_D) "
           "left join Partitions pld on (pld.P_NO = taxi.TAX_PARTNO_LD) "
           "left join DEALKIND dk on (dk.DK_ID = taxi.TAX_DK_ID) "
           "where (taxorders.TO_ID in (" + ids + ")) "
           "and (taxigroups.TG_ACTIVE = ?) and (taxi.TAX_ACTIVE = ?) "
           "and (taxorders.TO_PAID = ?) and (taxorders.TO_ANUL = ?) "
           "and ((taxorders.TO_WPID = 0) or (taxorders.TO_WPID is null)) "
           "and (AStripTime(taxorders.TO_VALIDDATE) > AStripTime(CURRENT_TIMESTAMP)) "
           "and (taxorders.TO_GROUP < 1000000) "
           "order by taxorders.TO_NO, taxorders.TO_ID";
}

std::string Placeholders(std::size_t n) {
    std::string list;
    for (std::size_t i = 0; i < n; ++i) list += i ? ", ?" : "?";
    return list;
}

std::size_t PaddedCount(std::size_t count) {
    std::size_t padded = 1;
    while (padded < count) padded *= 2;
    return padded;
}

// The interest of the overdue order: the floor binds a fixed amount, the
// database work does not depend on it.
constexpr double kFloorInterest = 2.95;
constexpr std::string_view kPayText = "Плащане на такси"_w;
constexpr std::string_view kNoVatReason = "чл. 3, ал. 5 от ЗДДС"_w;
constexpr std::string_view kPrefix = "ОБ"_w;
constexpr std::string_view kInterestPrefix = "Лихви към "_w;

struct Floor : FloorConnection {
    FloorConnection counters;  // the second attachment, kept open, for the counter lock
    std::size_t perPayment;
    IStatement *orders, *payer, *header, *prefix, *line, *selectCount, *writeCount, *numbers, *linesReal,
        *markPaid, *printOriginal, *designation, *lock;
    int paid = 0;

    Floor(const std::string& path, int ordersPerPayment)
        : FloorConnection(path), counters(path), perPayment(static_cast<std::size_t>(ordersPerPayment)) {
        ITransaction* tra = startReadWrite();
        auto prepare = [&](IAttachment* on, ITransaction* t, const std::string& sql) {
            return on->prepare(&st, t, 0, sql.c_str(), 1, IStatement::PREPARE_PREFETCH_METADATA);
        };
        auto here = [&](const std::string& sql) { return prepare(att, tra, sql); };
        orders = here(OrdersSelect(PaddedCount(perPayment)));
        payer = here("select p.PER_NAME, p.PER_FLAG, m.PER_NAME as PER_MOLNAME from Persons p "
                     "left join Persons m on (m.PER_ID = p.PER_MOL) where p.PER_ID = ?");
        header = here("select * from InvoiceAddHeader(" + Placeholders(20) + ")");
        prefix = here("update invoices set IN_PREFIX = ?, IN_OperatorUNITID = ? where IN_ID = ?");
        line = here("execute procedure INDETAILADD " + Placeholders(31));
        selectCount = here("select DC_COUNT from DocCounts where (DC_DocType = ?) and (DC_ID = ?)");
        writeCount = here("update DocCounts set DC_COUNT = ?, DC_LOCKED = 0 where (DC_DocType = ?) and (DC_ID = ?)");
        numbers = here("update Invoices set in_InvoiceNum = ?, IN_PKONum = ?, IN_PKWNum = ?, IN_BONum = ?, "
                       "IN_RKONum = ?, IN_POSID = ?, IN_POSRRN = ?, IN_InvoiceType = ?, IN_REAL = ? where IN_ID = ?");
        linesReal = here("Update InDetail set ID_REAL = ? where ID_ID = ?");
        markPaid = here("update TaxOrders set TO_PAID = ? where (TO_ID in (" + Placeholders(perPayment) +
                        ")) and (TO_PAID = ?)");
        printOriginal = here("update Invoices set IN_PrintOriginal = ? where IN_ID = ?");
        designation = here("select * from invoices where in_id = ?");
        tra->commit(&st);
        ITransaction* ct = counters.startReadWrite();
        lock = prepare(counters.att, ct,
                       "update DOCCOUNTS set DC_LOCKED = 1 where (DC_DOCTYPE = ?) and (DC_ID = ?)");
        ct->commit(&st);
    }
    ~Floor() {
        for (IStatement* s : {orders, payer, header, prefix, line, selectCount, writeCount, numbers,
                              linesReal, markPaid, printOriginal, designation})
            s->free(&st);
        lock->free(&st);
    }

    ITransaction* startNoWait(FloorConnection& on) {
        static constexpr unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                                isc_tpb_rec_version, isc_tpb_nowait};
        return on.att->startTransaction(&st, sizeof tpb, tpb);
    }

    struct TLine {
        int32_t orderId, taxId;
        double amount, interest;
        std::string text;
        std::string account[3];  // of the amount, or of the interest on an interest line
        std::string dealCode, dealText;
    };

    void run(const std::vector<std::string>& lists) {
        TMessage ordersIn(st, orders->getInputMetadata(&st)), ordersOut(st, orders->getOutputMetadata(&st));
        TMessage payerIn(st, payer->getInputMetadata(&st)), payerOut(st, payer->getOutputMetadata(&st));
        TMessage headerIn(st, header->getInputMetadata(&st)), headerOut(st, header->getOutputMetadata(&st));
        TMessage prefixIn(st, prefix->getInputMetadata(&st));
        TMessage lineIn(st, line->getInputMetadata(&st));
        TMessage countIn(st, selectCount->getInputMetadata(&st)), countOut(st, selectCount->getOutputMetadata(&st));
        TMessage writeIn(st, writeCount->getInputMetadata(&st));
        TMessage numbersIn(st, numbers->getInputMetadata(&st));
        TMessage realIn(st, linesReal->getInputMetadata(&st));
        TMessage paidIn(st, markPaid->getInputMetadata(&st));
        TMessage printIn(st, printOriginal->getInputMetadata(&st));
        TMessage designationIn(st, designation->getInputMetadata(&st)),
            designationOut(st, designation->getOutputMetadata(&st));
        TMessage lockIn(st, lock->getInputMetadata(&st));
        const unsigned cId = ordersOut.index("TO_ID"), cTax = ordersOut.index("TO_TAXID"),
                       cPrice = ordersOut.index("TO_PRICE"), cText = ordersOut.index("TO_TEXT"),
                       cDue = ordersOut.index("TO_MUSTPAYDATE"), cAcc = ordersOut.index("TAX_ACCNO"),
                       cPart = ordersOut.index("TAX_PARTNO"), cBin = ordersOut.index("ACC_BIN"),
                       cAccL = ordersOut.index("TAX_ACCNO_L"), cPartL = ordersOut.index("TAX_PARTNO_L"),
                       cBinL = ordersOut.index("ACC_BIN_L"), cDealCode = ordersOut.index("DK_CODE"),
                       cDealText = ordersOut.index("DK_TEXT");
        auto text = [&](unsigned column) { return ordersOut.isNull(column) ? std::string() : ordersOut.text(column); };
        const std::size_t padded = PaddedCount(perPayment);
        std::vector<TLine> lines;
        for (const std::string& list : lists) {
            std::vector<int32_t> ids;
            for (std::size_t at = 0; at < list.size();) {
                const std::size_t comma = std::min(list.find(',', at), list.size());
                ids.push_back(std::stoi(list.substr(at, comma - at)));
                at = comma + 1;
            }
            // The payment query and the payer, outside a transaction of the payment.
            ITransaction* ro = startReadOnly();
            for (std::size_t i = 0; i < padded; ++i) ordersIn.setInt(i, ids[std::min(i, ids.size() - 1)]);
            ordersIn.setText(padded, "A");
            ordersIn.setText(padded + 1, "A");
            ordersIn.setText(padded + 2, "F");
            ordersIn.setText(padded + 3, "F");
            lines.clear();
            IResultSet* rs = orders->openCursor(&st, ro, ordersIn.meta(), ordersIn.data(), ordersOut.meta(), 0);
            while (rs->fetchNext(&st, ordersOut.data()) == IStatus::RESULT_OK) {
                const bool overdue = ordersOut.get<ISC_TIMESTAMP>(cDue).timestamp_date > 15018;
                const std::string orderText = text(cText);
                lines.push_back({ordersOut.get<int32_t>(cId), ordersOut.get<int32_t>(cTax),
                                 ordersOut.get<double>(cPrice), 0, orderText, {text(cAcc), text(cPart), text(cBin)},
                                 text(cDealCode), text(cDealText)});
                if (overdue)
                    lines.push_back({0, 0, 0, kFloorInterest, std::string(kInterestPrefix) + orderText,
                                     {text(cAccL), text(cPartL), text(cBinL)}, "", ""});
            }
            rs->close(&st);
            if (lines.size() != ids.size() + 1) throw std::runtime_error("floor: orders not loaded");
            payerIn.setInt(0, kPayer);
            payer->execute(&st, ro, payerIn.meta(), payerIn.data(), payerOut.meta(), payerOut.data());
            const std::string payerName = payerOut.text(0);
            ro->commit(&st);

            double total = 0, interest = 0;
            for (const TLine& l : lines) total += l.amount + l.interest, interest += l.interest;
            const double now = dates::workstationNow();
            ITransaction* t = startReadWrite();
            unsigned k = 0;
            headerIn.setInt(k++, kPayer);
            headerIn.setInt(k++, 0);  // no payment id
            headerIn.setText(k++, "T");
            headerIn.setDouble(k++, RoundedByText(total, 2));
            headerIn.setDouble(k++, RoundedByText(total - interest, 2));
            headerIn.setDouble(k++, 0);
            headerIn.setDouble(k++, RoundedByText(interest, 2));
            headerIn.setText(k++, "C");
            headerIn.setText(k++, "");
            headerIn.setText(k++, std::string(kPayText));
            headerIn.setInt(k++, TExportSession::kUserId);
            headerIn.setText(k++, payerName);
            headerIn.setText(k++, payerName);
            headerIn.setDouble(k++, RoundedByText(total, 2));
            headerIn.setDouble(k++, 0);
            headerIn.setDouble(k++, 1);
            headerIn.setTimestamp(k++, now);
            headerIn.setTimestamp(k++, 0);
            headerIn.setText(k++, std::string(kNoVatReason));
            headerIn.setTimestamp(k++, now);
            IResultSet* hr = header->openCursor(&st, t, headerIn.meta(), headerIn.data(), headerOut.meta(), 0);
            if (hr->fetchNext(&st, headerOut.data()) != IStatus::RESULT_OK) throw std::runtime_error("floor: no header");
            hr->close(&st);
            const int32_t documentId = headerOut.get<int32_t>(0);

            prefixIn.setText(0, std::string(kPrefix));
            prefixIn.setInt(1, 0);
            prefixIn.setInt(2, documentId);
            prefix->execute(&st, t, prefixIn.meta(), prefixIn.data(), nullptr, nullptr);

            for (const TLine& l : lines) {
                k = 0;
                lineIn.setInt(k++, documentId);
                lineIn.setInt(k++, l.orderId);
                lineIn.setDouble(k++, RoundedByText(l.amount, 2));
                lineIn.setDouble(k++, 0);
                lineIn.setDouble(k++, 0);
                lineIn.setDouble(k++, RoundedByText(l.interest, 2));
                lineIn.setDouble(k++, RoundedByText(l.amount + l.interest, 2));
                lineIn.setText(k++, l.text);
                const bool interestLine = l.interest > 0;
                for (int kind = 0; kind < 3; ++kind)  // the amount's, the VAT's, the interest's account
                    for (int a = 0; a < 3; ++a)
                        lineIn.setText(k++, (kind == 0 && !interestLine) || (kind == 2 && interestLine)
                                                ? l.account[a] : std::string());
                lineIn.setTimestamp(k++, 0);
                lineIn.setTimestamp(k++, 0);
                lineIn.setInt(k++, l.taxId);
                lineIn.setText(k++, "T");
                lineIn.setText(k++, "A");
                lineIn.setText(k++, "");
                lineIn.setDouble(k++, 0);
                lineIn.setDouble(k++, 0);
                lineIn.setInt(k++, 0);
                lineIn.setInt(k++, 0);
                lineIn.setInt(k++, 0);
                lineIn.setDouble(k++, 0);
                lineIn.setText(k++, l.dealCode);
                lineIn.setText(k++, l.dealText);
                line->execute(&st, t, lineIn.meta(), lineIn.data(), nullptr, nullptr);
            }

            // The counter of cash orders, set 1, locked on the second attachment
            // while the payment's transaction is open, as the numbering does.
            ITransaction* lt = startNoWait(counters);
            lockIn.setInt(0, 1);
            lockIn.setInt(1, 1);
            lock->execute(&st, lt, lockIn.meta(), lockIn.data(), nullptr, nullptr);
            lt->commit(&st);

            countIn.setInt(0, 1);
            countIn.setInt(1, 1);
            IResultSet* cr = selectCount->openCursor(&st, t, countIn.meta(), countIn.data(), countOut.meta(), 0);
            if (cr->fetchNext(&st, countOut.data()) != IStatus::RESULT_OK) throw std::runtime_error("floor: no counter");
            cr->close(&st);
            const double number = countOut.get<double>(0) + 1;
            writeIn.setDouble(0, number);
            writeIn.setInt(1, 1);
            writeIn.setInt(2, 1);
            writeCount->execute(&st, t, writeIn.meta(), writeIn.data(), nullptr, nullptr);

            numbersIn.setDouble(0, -1);
            numbersIn.setDouble(1, number);
            numbersIn.setDouble(2, -1);
            numbersIn.setDouble(3, -1);
            numbersIn.setDouble(4, -1);
            numbersIn.setNull(5);
            numbersIn.setNull(6);
            numbersIn.setText(7, "N");
            numbersIn.setText(8, "T");
            numbersIn.setInt(9, documentId);
            numbers->execute(&st, t, numbersIn.meta(), numbersIn.data(), nullptr, nullptr);
            realIn.setText(0, "T");
            realIn.setInt(1, documentId);
            linesReal->execute(&st, t, realIn.meta(), realIn.data(), nullptr, nullptr);

            paidIn.setText(0, "T");
            for (std::size_t i = 0; i < ids.size(); ++i) paidIn.setInt(1 + i, ids[i]);
            paidIn.setText(1 + ids.size(), "F");
            markPaid->execute(&st, t, paidIn.meta(), paidIn.data(), nullptr, nullptr);

            printIn.setText(0, "T");
            printIn.setInt(1, documentId);
            printOriginal->execute(&st, t, printIn.meta(), printIn.data(), nullptr, nullptr);

            designationIn.setInt(0, documentId);
            IResultSet* dr =
                designation->openCursor(&st, t, designationIn.meta(), designationIn.data(), designationOut.meta(), 0);
            if (dr->fetchNext(&st, designationOut.data()) != IStatus::RESULT_OK) throw std::runtime_error("floor: no document");
            dr->close(&st);
            t->commit(&st);
            ++paid;
        }
    }
};

// --- The library, through the export as a host calls it.
struct Library {
    TExportSession session;
    int paid = 0;
    explicit Library(const std::string& path) { session.open(path); }

    void run(const std::vector<std::string>& lists) {
        char text[64];
        for (const std::string& ids : lists) {
            double payDate = 0;
            int32_t invoiceId = 0;
            PayTaxOrders(ids.c_str(), 'C', 0, sizeof text, text, &payDate, &invoiceId);
            if (invoiceId <= 0) throw std::runtime_error("PayTaxOrders gave no document");
            ++paid;
        }
    }
};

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
        const std::string floorPath = CreateSampleDatabase("pay-floor");
        const std::string libraryPath = CreateSampleDatabase("pay-library");
        OrderMaker floorOrders(floorPath), libraryOrders(libraryPath);
        floorOrders.switchIncomeOff();
        libraryOrders.switchIncomeOff();
        std::vector<std::string> floorLists, libraryLists;
        TComparison pay;
        int floorPaid = 0, libraryPaid = 0;
        {
            Floor floor(floorPath, perPayment);
            Library library(libraryPath);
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
                    "payments=" + std::to_string(payments) + " orders=" + std::to_string(perPayment) + " income=off");
        std::filesystem::remove_all(BenchFolder());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pay: %s\n", e.what());
        return 1;
    }
}

}  // namespace plexa::bench
