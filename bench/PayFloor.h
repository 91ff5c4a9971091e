/*
 * OrderMaker commits open orders and returns their ids as comma-separated lists. PayFloor takes
 * such a list, reads the orders and the payer into lines_ in a read-only transaction, then writes
 * the whole document from those lines in one read-write transaction. The reading stands outside
 * the retry loop, so an update conflict repeats the writes alone. The message buffers and lines_
 * are shared by all the steps, so one PayFloor makes one payment at a time. The orders per payment
 * given to its constructor fix the number of id places in two statements and have to fit the lists
 * it is handed.
 */
#pragma once
// The floor of the payment benchmarks: the database work of PayTaxOrders for
// a payment of a few open orders of one payer, through the Firebird client
// API with statements prepared once - the payment query and the payer, the
// document header and its lines through the database's procedures, the
// number of the cash receipt order, the document numbering, the paid mark,
// the print mark, the designation read and one commit - and the maker of
// the open orders both sides pay, created untimed through an attachment of
// its own.
//
// The number is taken in one of two ways:
//  - kCounterLock: the library's protocol - the counter locked on a second
//    attachment kept open, with the library's lock statement, which leaves
//    a free counter to the desks waiting in line (none wait here), then
//    read and written back with the lock released inside the payment's
//    transaction;
//  - kRowUpdate: the plain gap-free numbering the database allows - one
//    `update ... set DC_COUNT = DC_COUNT + 1 ... returning` inside the
//    payment's transaction; a desk that meets another desk's update waits
//    for its commit, gets an update conflict, rolls back and pays again.
#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ExportSession.h"
#include "FloorConnection.h"
#include "FloorMessage.h"
#include "data/DateUtils.h"
#include "platform/Cp1251.h"

namespace plexa::bench {

// The maker writes this payer into the orders, and the payment binds it again for the person and
// the document header. The payment query does not filter by payer, so orders of somebody else
// would still be booked under this one.
inline constexpr int kPayPayer = 2;
inline constexpr int kPayCertificate = 6;  // payable 30 days
inline constexpr int kPayFromDate = 4;     // interest from the due date
// Counted back from the start of today: with a clock of 45000.6 the overdue order is due on 44910,
// while a certificate of the same run stays valid until 45030.6.
inline constexpr int kPayOverdueDays = 90;

// The login of a floor attachment: an embedded file by its path with the
// defaults, a "host/port:path" on the server with the server's login.
struct TFloorLogin {
    std::string connection;
    std::string user = "SYSDBA";
    std::string password = {};
};

// Creates open orders: every payment's first order is overdue, the others
// are certificates.
struct OrderMaker : FloorConnection {
    Firebird::IStatement* gen = nullptr;
    Firebird::IStatement* insert = nullptr;

    explicit OrderMaker(const TFloorLogin& login) : FloorConnection(login.connection, login.user, login.password) {
        Firebird::ITransaction* tra = startReadWrite();
        // The transaction serves only to prepare the two statements. They belong to the
        // attachment, so they outlive the commit below and are executed later in the transaction
        // that make() starts.
        gen = att->prepare(&st, tra, 0, "SELECT gen_id(TO_ID_GEN,1) FROM RDB$DATABASE", 1,
                           Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        insert = att->prepare(&st, tra, 0,
                              "insert into TaxOrders (TO_ID, TO_TaxID, TO_PerID, TO_Price, TO_OrderOpId, "
                              "TO_ValidDate, TO_MustPayDate, TO_No, TO_TEXT, TO_GROUP, TO_DOCID, to_extnumber, "
                              "to_appchar, to_includeinvoiceindds, TO_Measure, TO_SinglePrice, TO_Quantity, "
                              "TO_PriceType, to_leadtaxid, to_type, to_interest_leadtaxid) "
                              "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                              1, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        tra->commit(&st);
    }
    ~OrderMaker() {
        // The body of a derived destructor runs before the base is destroyed, so the statements
        // are freed while their connection still exists.
        for (Firebird::IStatement* s : {gen, insert}) EndQuietly([&] { s->free(&st); });
    }

    // The income connection off: the payment alone is measured.
    void switchIncomeOff() {
        // The change is committed, so it stays in the benchmark database after this object is
        // gone.
        Firebird::ITransaction* t = startReadWrite();
        att->execute(&st, t, 0, "update SYSTEM_STRINGS set SYS_STR = '0' where SYS_ID in (14001, 14002)", 1,
                     nullptr, nullptr, nullptr, nullptr);
        t->commit(&st);
    }

    // Without the line of waiting desks: the library's desks wait as they
    // do on a database that refuses them a ticket, for comparison.
    void dropWaitingLine() {
        // The lock statement of PayFloor names this table, so on this database a PayFloor with
        // kCounterLock can no longer be constructed afterwards: its prepare would fail. kRowUpdate
        // does not use the table. The drop itself throws when the table is not there.
        Firebird::ITransaction* t = startReadWrite();
        att->execute(&st, t, 0, "drop table DOCCOUNT_WAITS", 1, nullptr, nullptr, nullptr, nullptr);
        t->commit(&st);
    }

    // The id lists of `payments` payments of `perPayment` orders each.
    std::vector<std::string> make(int payments, int perPayment) {
        // One pair of buffers serves every row, so each round of the inner loop must set all 21
        // parameters again, in the column order of the insert. A column added there needs its own
        // bind at the same place in the sequence.
        TMessage genOut(st, gen->getOutputMetadata(&st));
        TMessage in(st, insert->getInputMetadata(&st));
        const double now = dates::workstationNow();
        std::vector<std::string> lists;
        Firebird::ITransaction* t = startReadWrite();
        for (int p = 0; p < payments; ++p) {
            std::string list;
            for (int i = 0; i < perPayment; ++i) {
                gen->execute(&st, t, nullptr, nullptr, genOut.meta(), genOut.data());
                // The generator yields 64 bits, but the order id is handled as a 32-bit integer
                // from here on, in the insert as well as in the payment, so the generator must
                // stay within that range.
                const int32_t id = static_cast<int32_t>(genOut.get<int64_t>(0));
                // Exactly one order of each payment is overdue, whatever perPayment is. loadIn()
                // relies on it when it expects one line more than there are orders. For three
                // orders the prices are 100, 5 and 5.
                const bool overdue = i == 0;
                unsigned k = 0;
                in.setInt(k++, id);
                in.setInt(k++, overdue ? kPayFromDate : kPayCertificate);
                in.setInt(k++, kPayPayer);
                in.setDouble(k++, overdue ? 100 : 5);
                in.setInt(k++, TExportSession::kUserId);
                in.setTimestamp(k++, overdue ? dates::encodeDate(2050, 1, 1) : now + 30);
                in.setTimestamp(k++, overdue ? std::floor(now) - kPayOverdueDays : 0);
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
                // With perPayment 3 and a generator standing at 100, used by nobody else, the
                // first list becomes "101,102,103".
                list += (list.empty() ? "" : ",") + std::to_string(id);
            }
            lists.push_back(list);
        }
        // All payments' orders are committed together, before the lists are returned, because
        // PayFloor reads them through another attachment that cannot see uncommitted rows.
        t->commit(&st);
        return lists;
    }
};

// Three give "?, ?, ?" and zero gives an empty string, which would leave an IN list without
// content, so callers pass at least one.
inline std::string PayPlaceholders(std::size_t n) {
    std::string list;
    for (std::size_t i = 0; i < n; ++i) list += i ? ", ?" : "?";
    return list;
}

// The payment query binds a power of two of ids, the last repeated.
inline std::size_t PaddedCount(std::size_t count) {
    // One stays 1, 3 becomes 4 and 5 becomes 8; zero also gives 1. Repeating the last id is
    // harmless, as a duplicate within an IN list selects or updates no row twice.
    std::size_t padded = 1;
    while (padded < count) padded *= 2;
    return padded;
}

// The parameters are the ids followed by four flags, in the order loadIn() binds them. Adding 0 to
// a join column keeps the optimizer from using an index on it, which steers the join order, so it
// is not a redundant term. The four joins of Partitions return the same column, hence the aliases
// by which loadIn() finds them. The maker's orders pass the date and group filters with a later
// validity date and group 0.
inline std::string PayOrdersSelect(std::size_t idCount) {
    return "select taxorders.*, taxi.*, taxigroups.TG_NODDSDESCR, "
           "pa.P_BIN as ACC_BIN, pl.P_BIN as ACC_BIN_L, pd.P_BIN as ACC_BIN_D, pld.P_BIN as ACC_BIN_LD, "
           "dk.DK_CODE, dk.DK_TEXT "
           "from taxigroups "
           "inner join taxi on (taxi.TAX_TGID + 0 = taxigroups.TG_ID) "
           "inner join taxorders on (taxorders.TO_TAXID + 0 = taxi.TAX_ID) "
           "left join Partitions pa on (pa.P_NO = taxi.TAX_PARTNO) "
           "left join Partitions pl on (pl.P_NO = taxi.TAX_PARTNO_L) "
           "left join Partitions pd on (pd.P_NO = taxi.TAX_PARTNO_D) "
           "left join Partitions pld on (pld.P_NO = taxi.TAX_PARTNO_LD) "
           "left join DEALKIND dk on (dk.DK_ID = taxi.TAX_DK_ID) "
           "where (taxorders.TO_ID in (" + PayPlaceholders(idCount) + ")) "
           "and (taxigroups.TG_ACTIVE = ?) and (taxi.TAX_ACTIVE = ?) "
           "and (taxorders.TO_PAID = ?) and (taxorders.TO_ANUL = ?) "
           "and ((taxorders.TO_WPID = 0) or (taxorders.TO_WPID is null)) "
           "and (AStripTime(taxorders.TO_VALIDDATE) > AStripTime(CURRENT_TIMESTAMP)) "
           "and (taxorders.TO_GROUP < 1000000) "
           "order by taxorders.TO_NO, taxorders.TO_ID";
}

// Whether a failure is another transaction's hold on a row this one
// updates: after waiting for it, the update conflicts with its commit.
inline bool IsUpdateConflict(Firebird::IStatus* status) {
    // The status vector is a run of entries closed by isc_arg_end. An entry is a type and a value,
    // two slots, except isc_arg_cstring, which also carries a length and takes three. Stepping by
    // two over such an entry would read a pointer as a type. The whole vector is searched, since
    // the conflict code may stand behind another code.
    const intptr_t* v = status->getErrors();
    for (; *v != isc_arg_end; v += *v == isc_arg_cstring ? 3 : 2)
        if (*v == isc_arg_gds && (v[1] == isc_update_conflict || v[1] == isc_deadlock || v[1] == isc_lock_conflict))
            return true;
    return false;
}

// The choice also decides what exists: with kRowUpdate the statements writeCount_ and lock_ stay
// null, the second attachment is not opened, and selectCount_ holds an update with a returning
// clause instead of a select.
enum class TFloorNumbering { kCounterLock, kRowUpdate };

// The connection is inherited privately, so callers reach only the payment. Error status for both
// attachments goes into the one st of this object, also for the calls made on counters_.
class PayFloor : FloorConnection {
public:
    // The counter of cash orders the payments take their numbers from: set 1, type 1.
    static constexpr int kCounterSet = 1, kCounterType = 1;

    // Raised only after the commit. A payment that meets two conflicts and then succeeds adds 1
    // here and 2 to retries.
    int paid = 0;
    int retries = 0;  // payments paid again after an update conflict

    PayFloor(const TFloorLogin& login, int ordersPerPayment, TFloorNumbering numbering)
        : FloorConnection(login.connection, login.user, login.password),
          perPayment_(static_cast<std::size_t>(ordersPerPayment)), numbering_(numbering) {
        Firebird::ITransaction* tra = startReadWrite();
        auto here = [&](const std::string& sql) { return prepare(att, tra, sql); };
        // The padded count used here must be the same one used for markPaid_ and in both binding
        // loops, because the parameters behind the ids are addressed by their distance from it.
        orders_ = here(PayOrdersSelect(PaddedCount(perPayment_)));
        payer_ = here("select p.PER_NAME, p.PER_FLAG, m.PER_NAME as PER_MOLNAME from Persons p "
                      "left join Persons m on (m.PER_ID = p.PER_MOL) where p.PER_ID = ?");
        // The 20 places here and the 31 of the line statement are matched by running indexes in
        // write(). A changed procedure signature has to be followed in both places.
        header_ = here("select * from InvoiceAddHeader(" + PayPlaceholders(20) + ")");
        prefix_ = here("update invoices set IN_PREFIX = ?, IN_OperatorUNITID = ? where IN_ID = ?");
        line_ = here("execute procedure INDETAILADD " + PayPlaceholders(31));
        if (numbering_ == TFloorNumbering::kCounterLock) {
            selectCount_ = here("select DC_COUNT from DocCounts where (DC_DocType = ?) and (DC_ID = ?)");
            writeCount_ =
                here("update DocCounts set DC_COUNT = ?, DC_LOCKED = 0 where (DC_DocType = ?) and (DC_ID = ?)");
        } else {
            selectCount_ = here("update DocCounts set DC_COUNT = DC_COUNT + 1 where (DC_DocType = ?) and (DC_ID = ?) "
                                "returning DC_COUNT");
        }
        numbers_ = here("update Invoices set in_InvoiceNum = ?, IN_PKONum = ?, IN_PKWNum = ?, IN_BONum = ?, "
                        "IN_RKONum = ?, IN_POSID = ?, IN_POSRRN = ?, IN_InvoiceType = ?, IN_REAL = ? where IN_ID = ?");
        linesReal_ = here("Update InDetail set ID_REAL = ? where ID_ID = ?");
        markPaid_ = here("update TaxOrders set TO_PAID = ? where (TO_ID in (" +
                         PayPlaceholders(PaddedCount(perPayment_)) + ")) and (TO_PAID = ?)");
        printOriginal_ = here("update Invoices set IN_PrintOriginal = ? where IN_ID = ?");
        designation_ = here("select * from invoices where in_id = ?");
        tra->commit(&st);
        if (numbering_ == TFloorNumbering::kCounterLock) {
            counters_.emplace(login.connection, login.user, login.password);
            Firebird::ITransaction* ct = counters_->startReadWrite();
            lock_ = prepare(counters_->att, ct,
                            "update DOCCOUNTS c set DC_LOCKED = 1 where (DC_DOCTYPE = ?) and (DC_ID = ?) and "
                            "(c.DC_LOCKED = 1 or not exists (select 1 from DOCCOUNT_WAITS w where w.DC_ID = c.DC_ID "
                            "and w.DC_DOCTYPE = c.DC_DOCTYPE and w.DW_TICKET < ?)) returning DC_LOCKED");
            ct->commit(&st);
        }
        // The buffers are laid out from the metadata of the statements, so they can be made only
        // when all statements of the chosen numbering are prepared.
        m_ = std::make_unique<Messages>(*this);
    }
    ~PayFloor() {
        // The buffers go first, then the statements. The second attachment is a member and is
        // destroyed after this body, so lock_ is freed while its attachment is still there.
        m_.reset();
        for (Firebird::IStatement* s : {orders_, payer_, header_, prefix_, line_, selectCount_, writeCount_, numbers_,
                                        linesReal_, markPaid_, printOriginal_, designation_})
            if (s) EndQuietly([&] { s->free(&st); });
        if (lock_) EndQuietly([&] { lock_->free(&st); });
    }
    PayFloor(const PayFloor&) = delete;
    PayFloor& operator=(const PayFloor&) = delete;

    void run(const std::vector<std::string>& lists) {
        for (const std::string& list : lists) pay(list);
    }

    // One payment of the orders of the comma-separated id list.
    void pay(const std::string& list) {
        std::vector<int32_t> ids;
        for (std::size_t at = 0; at < list.size();) {
            // The last id has no comma behind it; find() then returns npos and min() turns that
            // into the end of the list. For "101,102" the cuts fall at 3 and 7, and the next
            // start, 8, ends the loop.
            const std::size_t comma = std::min(list.find(',', at), list.size());
            ids.push_back(std::stoi(list.substr(at, comma - at)));
            at = comma + 1;
        }
        // Read once, before the loop: each attempt writes from the same lines_ and name. A retry
        // therefore does not measure the payment query a second time.
        const std::string payerName = load(ids);
        for (;;) {
            Firebird::ITransaction* t = startReadWrite();
            try {
                write(t, ids, payerName);
                t->commit(&st);
                break;
            } catch (const Firebird::FbException& e) {
                // A conflict is expected only when numbers come from the row update. With the
                // counter lock the same error codes are passed on to the caller like any other
                // database failure.
                const bool conflict = numbering_ == TFloorNumbering::kRowUpdate && IsUpdateConflict(e.getStatus());
                rollBack(t);
                if (!conflict) throw;
                ++retries;
            }
        }
        ++paid;
    }

private:
    // One line of the document. An order gives a line with an amount and no interest; the overdue
    // order gives a second one with orderId, taxId and amount 0 and only interest. write() tells
    // the two apart by the interest being above zero.
    struct TLine {
        int32_t orderId, taxId;
        double amount, interest;
        std::string text;
        std::string account[3];  // of the amount, or of the interest on an interest line
        std::string dealCode, dealText;
    };

    // The message buffers of the statements, made once.
    struct Messages {
        TMessage ordersIn, ordersOut, payerIn, payerOut, headerIn, headerOut, prefixIn, lineIn, countIn, countOut;
        std::optional<TMessage> writeIn, lockIn, lockOut;
        TMessage numbersIn, realIn, paidIn, printIn, designationIn, designationOut;
        explicit Messages(PayFloor& f)
            : ordersIn(f.st, f.orders_->getInputMetadata(&f.st)), ordersOut(f.st, f.orders_->getOutputMetadata(&f.st)),
              payerIn(f.st, f.payer_->getInputMetadata(&f.st)), payerOut(f.st, f.payer_->getOutputMetadata(&f.st)),
              headerIn(f.st, f.header_->getInputMetadata(&f.st)), headerOut(f.st, f.header_->getOutputMetadata(&f.st)),
              prefixIn(f.st, f.prefix_->getInputMetadata(&f.st)), lineIn(f.st, f.line_->getInputMetadata(&f.st)),
              countIn(f.st, f.selectCount_->getInputMetadata(&f.st)),
              countOut(f.st, f.selectCount_->getOutputMetadata(&f.st)),
              numbersIn(f.st, f.numbers_->getInputMetadata(&f.st)), realIn(f.st, f.linesReal_->getInputMetadata(&f.st)),
              paidIn(f.st, f.markPaid_->getInputMetadata(&f.st)), printIn(f.st, f.printOriginal_->getInputMetadata(&f.st)),
              designationIn(f.st, f.designation_->getInputMetadata(&f.st)),
              designationOut(f.st, f.designation_->getOutputMetadata(&f.st)) {
            // Absent buffers mirror absent statements. takeNumber() touches these three only on
            // the counter lock path, after the row update path has returned.
            if (f.writeCount_) writeIn.emplace(f.st, f.writeCount_->getInputMetadata(&f.st));
            if (f.lock_) {
                lockIn.emplace(f.st, f.lock_->getInputMetadata(&f.st));
                lockOut.emplace(f.st, f.lock_->getOutputMetadata(&f.st));
            }
        }
    };

    // The interest of the overdue order: the floor binds a fixed amount, the
    // database work does not depend on it.
    static constexpr double kFloorInterest = 2.95;
    static constexpr std::string_view kPayText = "Плащане на такси"_w;
    static constexpr std::string_view kNoVatReason = "чл. 3, ал. 5 от ЗДДС"_w;
    static constexpr std::string_view kPrefix = "ОБ"_w;
    static constexpr std::string_view kInterestPrefix = "Лихви към "_w;

    Firebird::IStatement* prepare(Firebird::IAttachment* on, Firebird::ITransaction* t, const std::string& sql) {
        return on->prepare(&st, t, 0, sql.c_str(), 1, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    }

    void rollBack(Firebird::ITransaction* t) noexcept {
        try {
            // A successful rollback also releases the transaction interface. After a failed one it
            // is still held, so it is released by hand. Swallowing the error lets the caller
            // report the failure that led here.
            t->rollback(&st);
        } catch (const Firebird::FbException&) {
            t->release();
        }
    }

    Firebird::ITransaction* startNoWait(FloorConnection& on) {
        // With nowait a counter row held by another open transaction fails the lock statement at
        // once instead of blocking the payment.
        static constexpr unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                                isc_tpb_rec_version, isc_tpb_nowait};
        return on.att->startTransaction(&st, sizeof tpb, tpb);
    }

    // The payment query and the payer, outside a transaction of the payment;
    // fills lines_ and returns the payer's name.
    std::string load(const std::vector<int32_t>& ids) {
        Firebird::ITransaction* ro = startReadOnly();
        try {
            std::string payerName = loadIn(ro, ids);
            ro->commit(&st);
            return payerName;
        } catch (...) {
            rollBack(ro);
            throw;
        }
    }

    std::string loadIn(Firebird::ITransaction* ro, const std::vector<int32_t>& ids) {
        Messages& m = *m_;
        // The select takes whole tables with a star, so positions depend on the table definitions;
        // the columns are therefore looked up by name.
        const unsigned cId = m.ordersOut.index("TO_ID"), cTax = m.ordersOut.index("TO_TAXID"),
                       cPrice = m.ordersOut.index("TO_PRICE"), cText = m.ordersOut.index("TO_TEXT"),
                       cDue = m.ordersOut.index("TO_MUSTPAYDATE"), cAcc = m.ordersOut.index("TAX_ACCNO"),
                       cPart = m.ordersOut.index("TAX_PARTNO"), cBin = m.ordersOut.index("ACC_BIN"),
                       cAccL = m.ordersOut.index("TAX_ACCNO_L"), cPartL = m.ordersOut.index("TAX_PARTNO_L"),
                       cBinL = m.ordersOut.index("ACC_BIN_L"), cDealCode = m.ordersOut.index("DK_CODE"),
                       cDealText = m.ordersOut.index("DK_TEXT");
        // The partitions and the deal kind come through left joins, so their columns are null when
        // no row matches. Such a text goes on as an empty string.
        auto text = [&](unsigned column) {
            return m.ordersOut.isNull(column) ? std::string() : m.ordersOut.text(column);
        };
        const std::size_t padded = PaddedCount(perPayment_);
        // With three orders per payment there are four places, so ids 101, 102, 103 are bound as
        // 101, 102, 103, 103. The list must hold at least one id, since the last index is size
        // minus one. Ids beyond the places would not be bound, and the count check below would
        // then throw.
        for (std::size_t i = 0; i < padded; ++i) m.ordersIn.setInt(i, ids[std::min(i, ids.size() - 1)]);
        m.ordersIn.setText(padded, "A");
        m.ordersIn.setText(padded + 1, "A");
        m.ordersIn.setText(padded + 2, "F");
        m.ordersIn.setText(padded + 3, "F");
        lines_.clear();
        Firebird::IResultSet* rs =
            orders_->openCursor(&st, ro, m.ordersIn.meta(), m.ordersIn.data(), m.ordersOut.meta(), 0);
        // Every fetch overwrites the same buffer, so the row's values are copied into lines_
        // before the next one.
        while (rs->fetchNext(&st, m.ordersOut.data()) == Firebird::IStatus::RESULT_OK) {
            const bool overdue = m.ordersOut.get<ISC_TIMESTAMP>(cDue).timestamp_date > 15018;
            const std::string orderText = text(cText);
            lines_.push_back({m.ordersOut.get<int32_t>(cId), m.ordersOut.get<int32_t>(cTax),
                              m.ordersOut.get<double>(cPrice), 0, orderText, {text(cAcc), text(cPart), text(cBin)},
                              text(cDealCode), text(cDealText)});
            // The interest line follows directly behind its order's line. It takes the text of the
            // order with a prefix and the second set of accounts, the columns ending in L, where
            // the amount line uses the plain ones.
            if (overdue)
                lines_.push_back({0, 0, 0, kFloorInterest, std::string(kInterestPrefix) + orderText,
                                  {text(cAccL), text(cPartL), text(cBinL)}, "", ""});
        }
        rs->close(&st);
        // Three orders must give four lines, the fourth being the interest of the one overdue
        // order. An order that is already paid, expired or otherwise filtered out makes the count
        // too small and stops the payment before anything is written.
        if (lines_.size() != ids.size() + 1) throw std::runtime_error("floor: orders not loaded");
        m.payerIn.setInt(0, kPayPayer);
        payer_->execute(&st, ro, m.payerIn.meta(), m.payerIn.data(), m.payerOut.meta(), m.payerOut.data());
        return m.payerOut.text(0);
    }

    // Everything the payment writes, in its transaction.
    void write(Firebird::ITransaction* t, const std::vector<int32_t>& ids, const std::string& payerName) {
        Messages& m = *m_;
        double total = 0, interest = 0;
        // For orders of 100, 5 and 5 with 2.95 interest the total is 112.95. The header below then
        // gets 112.95, 110 as the part without interest, and 2.95.
        for (const TLine& l : lines_) total += l.amount + l.interest, interest += l.interest;
        const double now = dates::workstationNow();
        unsigned k = 0;
        m.headerIn.setInt(k++, kPayPayer);
        m.headerIn.setInt(k++, 0);  // no payment id
        m.headerIn.setText(k++, "T");
        m.headerIn.setDouble(k++, RoundedByText(total, 2));
        m.headerIn.setDouble(k++, RoundedByText(total - interest, 2));
        m.headerIn.setDouble(k++, 0);
        m.headerIn.setDouble(k++, RoundedByText(interest, 2));
        m.headerIn.setText(k++, "C");
        m.headerIn.setText(k++, "");
        m.headerIn.setText(k++, std::string(kPayText));
        m.headerIn.setInt(k++, TExportSession::kUserId);
        m.headerIn.setText(k++, payerName);
        m.headerIn.setText(k++, payerName);
        m.headerIn.setDouble(k++, RoundedByText(total, 2));
        m.headerIn.setDouble(k++, 0);
        m.headerIn.setDouble(k++, 1);
        m.headerIn.setTimestamp(k++, now);
        m.headerIn.setTimestamp(k++, 0);
        m.headerIn.setText(k++, std::string(kNoVatReason));
        m.headerIn.setTimestamp(k++, now);
        // The procedure is called through a select, so it runs when its row is asked for. The
        // first column of that row is the document id, which ties together all the writes that
        // follow.
        Firebird::IResultSet* hr =
            header_->openCursor(&st, t, m.headerIn.meta(), m.headerIn.data(), m.headerOut.meta(), 0);
        if (hr->fetchNext(&st, m.headerOut.data()) != Firebird::IStatus::RESULT_OK) {
            hr->close(&st);
            throw std::runtime_error("floor: no header");
        }
        hr->close(&st);
        const int32_t documentId = m.headerOut.get<int32_t>(0);

        m.prefixIn.setText(0, std::string(kPrefix));
        m.prefixIn.setInt(1, 0);
        m.prefixIn.setInt(2, documentId);
        prefix_->execute(&st, t, m.prefixIn.meta(), m.prefixIn.data(), nullptr, nullptr);

        for (const TLine& l : lines_) {
            k = 0;
            m.lineIn.setInt(k++, documentId);
            m.lineIn.setInt(k++, l.orderId);
            m.lineIn.setDouble(k++, RoundedByText(l.amount, 2));
            m.lineIn.setDouble(k++, 0);
            m.lineIn.setDouble(k++, 0);
            m.lineIn.setDouble(k++, RoundedByText(l.interest, 2));
            m.lineIn.setDouble(k++, RoundedByText(l.amount + l.interest, 2));
            m.lineIn.setText(k++, l.text);
            const bool interestLine = l.interest > 0;
            // Nine texts are bound, three for each kind. An amount line fills the first three and
            // an interest line the last three; the middle three stay empty on both. The empty ones
            // must still be bound, or they would keep the values of the previous line.
            for (int kind = 0; kind < 3; ++kind)  // the amount's, the VAT's, the interest's account
                for (int a = 0; a < 3; ++a)
                    m.lineIn.setText(k++, (kind == 0 && !interestLine) || (kind == 2 && interestLine)
                                              ? l.account[a] : std::string());
            m.lineIn.setTimestamp(k++, 0);
            m.lineIn.setTimestamp(k++, 0);
            m.lineIn.setInt(k++, l.taxId);
            m.lineIn.setText(k++, "T");
            m.lineIn.setText(k++, "A");
            m.lineIn.setText(k++, "");
            m.lineIn.setDouble(k++, 0);
            m.lineIn.setDouble(k++, 0);
            m.lineIn.setInt(k++, 0);
            m.lineIn.setInt(k++, 0);
            m.lineIn.setInt(k++, 0);
            m.lineIn.setDouble(k++, 0);
            m.lineIn.setText(k++, l.dealCode);
            m.lineIn.setText(k++, l.dealText);
            line_->execute(&st, t, m.lineIn.meta(), m.lineIn.data(), nullptr, nullptr);
        }

        // The number is taken only after the header and the lines are written. The counter row
        // stays held by this transaction from here to the commit, so the later it is touched, the
        // shorter other desks wait. Moving the call up would lengthen that time.
        const double number = takeNumber(t);
        m.numbersIn.setDouble(0, -1);
        // Only the second of the five number columns receives the new number; the others get -1.
        m.numbersIn.setDouble(1, number);
        m.numbersIn.setDouble(2, -1);
        m.numbersIn.setDouble(3, -1);
        m.numbersIn.setDouble(4, -1);
        m.numbersIn.setNull(5);
        m.numbersIn.setNull(6);
        m.numbersIn.setText(7, "N");
        m.numbersIn.setText(8, "T");
        m.numbersIn.setInt(9, documentId);
        numbers_->execute(&st, t, m.numbersIn.meta(), m.numbersIn.data(), nullptr, nullptr);
        m.realIn.setText(0, "T");
        m.realIn.setInt(1, documentId);
        linesReal_->execute(&st, t, m.realIn.meta(), m.realIn.data(), nullptr, nullptr);

        m.paidIn.setText(0, "T");
        // The ids sit between the new mark at 0 and the old mark behind them. For three orders
        // they take places 1 to 4 and the old mark place 5. The condition on the old mark leaves
        // an order that is already paid untouched.
        const std::size_t places = PaddedCount(perPayment_);
        for (std::size_t i = 0; i < places; ++i) m.paidIn.setInt(1 + i, ids[std::min(i, ids.size() - 1)]);
        m.paidIn.setText(1 + places, "F");
        markPaid_->execute(&st, t, m.paidIn.meta(), m.paidIn.data(), nullptr, nullptr);

        m.printIn.setText(0, "T");
        m.printIn.setInt(1, documentId);
        printOriginal_->execute(&st, t, m.printIn.meta(), m.printIn.data(), nullptr, nullptr);

        // Read in the payment's own transaction, as the document is not yet committed and another
        // one would not see it. Only the presence of the row is checked; its columns are fetched
        // but not used.
        m.designationIn.setInt(0, documentId);
        Firebird::IResultSet* dr = designation_->openCursor(&st, t, m.designationIn.meta(), m.designationIn.data(),
                                                            m.designationOut.meta(), 0);
        const bool found = dr->fetchNext(&st, m.designationOut.data()) == Firebird::IStatus::RESULT_OK;
        dr->close(&st);
        if (!found) throw std::runtime_error("floor: no document");
    }

    // The new number of the counter, inside the payment's transaction.
    double takeNumber(Firebird::ITransaction* t) {
        Messages& m = *m_;
        m.countIn.setInt(0, kCounterType);
        m.countIn.setInt(1, kCounterSet);
        if (numbering_ == TFloorNumbering::kRowUpdate) {
            // The update returns the value after the increase, so a counter at 41 gives 42 with no
            // adding here. When no counter row matches, the returned column is null.
            selectCount_->execute(&st, t, m.countIn.meta(), m.countIn.data(), m.countOut.meta(), m.countOut.data());
            if (m.countOut.isNull(0)) throw std::runtime_error("floor: no counter");
            return m.countOut.get<double>(0);
        }
        // Locked on the second attachment while the payment's transaction is
        // open, as the numbering does.
        Firebird::ITransaction* lt = startNoWait(*counters_);
        m.lockIn->setInt(0, kCounterType);
        m.lockIn->setInt(1, kCounterSet);
        m.lockIn->setInt(2, INT32_MAX);  // a desk without a ticket: every waiting desk is before it
        lock_->execute(&st, lt, m.lockIn->meta(), m.lockIn->data(), m.lockOut->meta(), m.lockOut->data());
        if (m.lockOut->isNull(0)) {  // nothing locked: the counter left to a waiting desk
            rollBack(lt);
            throw std::runtime_error("floor: desks wait in line for the counter");
        }
        // The lock must be committed before the payment goes on: writeCount_ updates the same row
        // from another transaction and would run into the uncommitted change.
        lt->commit(&st);

        Firebird::IResultSet* cr =
            selectCount_->openCursor(&st, t, m.countIn.meta(), m.countIn.data(), m.countOut.meta(), 0);
        const bool found = cr->fetchNext(&st, m.countOut.data()) == Firebird::IStatus::RESULT_OK;
        cr->close(&st);
        if (!found) throw std::runtime_error("floor: no counter");
        // Here the stored value is the last number used, so 41 gives 42, the same result as on the
        // row update path. The new value is written back together with the cleared lock, and both
        // become visible to others only when the payment commits.
        const double number = m.countOut.get<double>(0) + 1;
        m.writeIn->setDouble(0, number);
        m.writeIn->setInt(1, kCounterType);
        m.writeIn->setInt(2, kCounterSet);
        writeCount_->execute(&st, t, m.writeIn->meta(), m.writeIn->data(), nullptr, nullptr);
        return number;
    }

    std::size_t perPayment_;
    TFloorNumbering numbering_;
    std::optional<FloorConnection> counters_;  // the second attachment, kept open, for the counter lock
    // Null means not prepared under the chosen numbering. The destructor checks for it before
    // freeing. lock_ belongs to the second attachment, all the others to this object's own.
    Firebird::IStatement *orders_ = nullptr, *payer_ = nullptr, *header_ = nullptr, *prefix_ = nullptr,
                         *line_ = nullptr, *selectCount_ = nullptr, *writeCount_ = nullptr, *numbers_ = nullptr,
                         *linesReal_ = nullptr, *markPaid_ = nullptr, *printOriginal_ = nullptr,
                         *designation_ = nullptr, *lock_ = nullptr;
    std::unique_ptr<Messages> m_;
    // Replaced by each load() and left unchanged by write(), which is what allows a rolled back
    // payment to be written again.
    std::vector<TLine> lines_;
};

}  // namespace plexa::bench
