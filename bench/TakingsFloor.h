/*
 * Runs an order, its payment and its annulment as prepared Firebird statements whose parameters
 * and columns are reached by name. TStmt turns named parameters into positions and converts TValue
 * to and from the types the server describes; TTakingsFloor owns the statements and passes the
 * order id from createOrder to pay and the document id from pay to annul. Payment and annulment
 * each commit the document together with a SettlementsDue record, then write the PayTaking rows in
 * a second transaction that first claims that record. A statement keeps its bound values and
 * fetched rows between runs, so results must be read before the same statement runs again.
 * LibraryRound chains the same three steps through the exports.
 */
#pragma once
// The floor of the takings benchmark, also the floor of the growth
// benchmark's cancellation and takings round: the statements the library
// runs for an order created, paid and annulled with the income connection on,
// prepared once on two attachments, and the library's side of the same
// round through the exports.
#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ExportSession.h"
#include "FloorConnection.h"
#include "data/DateUtils.h"
#include "platform/Cp1251.h"
#include "plexanoui.h"

namespace plexa::bench::takings {

// Both ids must exist in the sample database: createOrder throws when the payer is not found or
// when the tax or its group is not active.
inline constexpr int kCertificate = 6, kPayer = 2;
// Taken from the export session so that both sides write the same operator id; the benchmark
// compares those columns.
inline constexpr int kUserId = TExportSession::kUserId;

using namespace Firebird;

// A value the floor binds: the server's described type decides how it is written.
struct TValue {
    // The kind tells which member counts: i for Int, d for Real and Stamp, s for Text. A
    // default-constructed value is Null and is bound as an SQL null.
    enum Kind { Null, Int, Real, Text, Stamp } kind = Null;
    int64_t i = 0;
    double d = 0;  // a number, or a date as days since 30.12.1899
    std::string s;
    static TValue none() { return {}; }
    // The whole part of the number is the day and the fraction the time of day, so 1.5 is noon on
    // 31.12.1899. stamp(0) is a real date, 30.12.1899, and not a null.
    static TValue stamp(double day) { TValue v; v.kind = Stamp; v.d = day; return v; }
};
// The overloads of V choose the kind from the C++ type of the argument, so V(0) binds an Int and
// V(0.0) a Real.
inline TValue V(int64_t i) { TValue v; v.kind = TValue::Int; v.i = i; return v; }
// Needed for plain int arguments: without it a call such as V(order) would be ambiguous between
// int64_t and double.
inline TValue V(int i) { return V(static_cast<int64_t>(i)); }
inline TValue V(double d) { TValue v; v.kind = TValue::Real; v.d = d; return v; }
inline TValue V(std::string s) { TValue v; v.kind = TValue::Text; v.s = std::move(s); return v; }
// Needed for string literals, which would convert equally well to std::string and
// std::string_view.
inline TValue V(const char* s) { return V(std::string(s)); }
inline TValue V(std::string_view s) { return V(std::string(s)); }

// Added when a date is written and subtracted when it is read. For example 1.1.1900 is day 2 here
// and day 15020 in Firebird.
inline constexpr int kTimestampDayShift = 15018;  // 17.11.1858 is day -15018

// A statement of the library's text (":NAME" parameters) prepared once, with
// its input and output buffers.
class TStmt {
public:
    // The transaction serves the prepare alone; the statement is later run in other transactions
    // of the same attachment. The status wrapper is kept by reference and must outlive the
    // statement.
    TStmt(ThrowStatusWrapper& st, IAttachment* att, ITransaction* tra, const std::string& text) : st_(st) {
        std::string sql;
        for (std::size_t k = 0; k < text.size(); ++k) {
            // A colon begins a parameter only when a letter or underscore follows; other
            // characters are copied as they are. Quotes are not tracked, so a statement's text
            // must not hold such a colon inside a literal.
            if (text[k] == ':' && k + 1 < text.size() && (std::isalpha(static_cast<unsigned char>(text[k + 1])) ||
                                                          text[k + 1] == '_')) {
                // Moves e to one past the last character of the name.
                std::size_t e = k + 1;
                while (e < text.size() && (std::isalnum(static_cast<unsigned char>(text[e])) || text[e] == '_')) ++e;
                // A repeated name is entered again for each occurrence, which keeps the index in
                // names_ equal to the position of the question mark. taxSelect gives TAX_ID,
                // TACTIVE, TACTIVE, and setting TACTIVE fills positions 1 and 2.
                names_.push_back(upper(text.substr(k + 1, e - k - 1)));
                sql += '?';
                // The loop's own ++k then lands on the character after the name. For ":ID0)" with
                // the colon at 0, e is 4, k becomes 3 and the next character read is the bracket
                // at 4.
                k = e - 1;
            } else {
                sql += text[k];
            }
        }
        // Length 0 tells Firebird that the text ends at its null character, and the 1 is the SQL
        // dialect. The prefetch flag brings the statement's type and metadata along with the
        // prepare, so the getters below need no further trips to the server.
        stmt_ = att->prepare(&st, tra, 0, sql.c_str(), 1, IStatement::PREPARE_PREFETCH_METADATA);
        in_ = stmt_->getInputMetadata(&st);
        out_ = stmt_->getOutputMetadata(&st);
        // The message length covers the values and their null flags, at the offsets the metadata
        // gives. write and read depend on the buffers having exactly this layout.
        inBuf_.resize(in_->getMessageLength(&st));
        outBuf_.resize(out_->getMessageLength(&st));
        // Aliases are used rather than field names so that computed columns can be found too, as
        // COUNT for count(*) and GEN_ID for gen_id.
        for (unsigned c = 0; c < out_->getCount(&st); ++c) columns_.push_back(upper(out_->getAlias(&st, c)));
        // Decides in run between a cursor and a direct execute.
        selects_ = stmt_->getType(&st) == isc_info_sql_stmt_select;
    }
    // Freeing the statement goes through its attachment and the status wrapper, so both must still
    // be alive here.
    ~TStmt() {
        in_->release();
        out_->release();
        stmt_->free(&st_);
    }
    // A copy would release the same Firebird interfaces a second time.
    TStmt(const TStmt&) = delete;
    TStmt& operator=(const TStmt&) = delete;

    // Binds a value to each position that carries the name, which must be given in upper case
    // because names_ is stored so. The value stays in the input buffer across runs until it is set
    // again, so a statement run again must have the parameters that changed set anew. An unknown
    // name throws.
    TStmt& set(const std::string& name, const TValue& v) {
        bool found = false;
        for (unsigned k = 0; k < names_.size(); ++k)
            if (names_[k] == name) {
                write(k, v);
                found = true;
            }
        if (!found) throw std::runtime_error("floor: no parameter " + name);
        return *this;
    }
    // Lets copyRow pass over columns that the target statement does not take.
    bool has(const std::string& name) const { return std::find(names_.begin(), names_.end(), name) != names_.end(); }
    const std::vector<std::string>& names() const { return names_; }

    // Runs the statement; a select keeps its rows for row(k).
    void run(ITransaction* tra) {
        // Rows of the previous run are dropped first, so that after an empty result rows() is 0
        // and no old row can be read.
        rows_.clear();
        if (selects_) {
            // The whole result is fetched and copied before the cursor closes, so the rows stay
            // readable after the transaction has ended. Fetching is also what drives a selectable
            // procedure such as InvoiceAddHeader, so the loop is needed even for its side effects.
            IResultSet* rs = stmt_->openCursor(&st_, tra, in_, inBuf_.data(), out_, 0);
            while (rs->fetchNext(&st_, outBuf_.data()) == IStatus::RESULT_OK) rows_.push_back(outBuf_);
            rs->close(&st_);
        } else {
            // Takes the statements that need no cursor. Where there are output columns, as in an
            // insert with a returning clause, their values arrive directly in outBuf_ and are kept
            // as one row; otherwise no output metadata is passed.
            stmt_->execute(&st_, tra, in_, inBuf_.data(), out_->getCount(&st_) ? out_ : nullptr, outBuf_.data());
            if (out_->getCount(&st_)) rows_.push_back(outBuf_);
        }
    }
    // Runs a statement that selects nothing and gives the number of rows it changed.
    uint64_t runCounting(ITransaction* tra) {
        // Clears the rows as run does, so get cannot return values of an earlier run. No output
        // buffer is passed, so this is for statements without a returning clause.
        rows_.clear();
        stmt_->execute(&st_, tra, in_, inBuf_.data(), nullptr, nullptr);
        return stmt_->getAffectedRecords(&st_);
    }
    std::size_t rows() const { return rows_.size(); }
    const std::vector<std::string>& columns() const { return columns_; }
    // Returns a copy of the value, from the first row unless told otherwise. An unknown column
    // throws, and so does a row past the end, which includes the first row of an empty result.
    TValue get(const std::string& column, std::size_t row = 0) const { return read(columnIndex(column), row); }
    TValue getAt(unsigned c, std::size_t row = 0) const { return read(c, row); }
    int64_t integer(const std::string& column, std::size_t row = 0) const {
        // A column with a scale or a floating type arrives as Real and is rounded, so 2.0 gives 2.
        // A null gives 0, because i keeps its default; callers that must tell the two apart need
        // get.
        const TValue v = get(column, row);
        return v.kind == TValue::Real ? std::llround(v.d) : v.i;
    }

private:
    // Goes byte by byte, which is enough for the ASCII names of parameters and columns.
    static std::string upper(std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
    // The first match wins when a select returns the same column name twice, which matters for
    // statements that join several tables with ".*".
    unsigned columnIndex(const std::string& column) const {
        for (unsigned c = 0; c < columns_.size(); ++c)
            if (columns_[c] == column) return c;
        throw std::runtime_error("floor: no column " + column);
    }
    // Converts the value into the input buffer at the place and in the type the server described
    // for position k. The caller's kind need not match the column's type: an Int may go into a
    // numeric column with a scale or into a text one.
    void write(unsigned k, const TValue& v) {
        unsigned char* at = inBuf_.data() + in_->getOffset(&st_, k);
        // Firebird reads -1 as null and 0 as a value. The flag is written in both cases because
        // the buffer still holds the flag of the previous binding.
        const int16_t nullFlag = v.kind == TValue::Null ? -1 : 0;
        std::memcpy(inBuf_.data() + in_->getNullOffset(&st_, k), &nullFlag, 2);
        // The old value bytes may stay behind, since the server ignores them when the flag says
        // null.
        if (v.kind == TValue::Null) return;
        const unsigned type = in_->getType(&st_, k), length = in_->getLength(&st_, k);
        const int scale = in_->getScale(&st_, k);
        // Integers pass through double, which is exact up to 2^53. A Text value has d = 0, so an
        // empty text bound to a numeric parameter is written as 0.
        const double number = v.kind == TValue::Int ? static_cast<double>(v.i) : v.d;
        // The scale of a numeric column is zero or negative: with scale -2 the value 12.5 is
        // stored as 1250. Rounding instead of truncating matters because 0.29 * 100 comes out just
        // under 29 in binary.
        const int64_t scaled = std::llround(number * std::pow(10.0, -scale));
        switch (type) {
            // The integer cases narrow without a range check, so the scaled value must fit the
            // column's storage type.
            case SQL_SHORT: { const int16_t x = static_cast<int16_t>(scaled); std::memcpy(at, &x, 2); break; }
            case SQL_LONG: { const int32_t x = static_cast<int32_t>(scaled); std::memcpy(at, &x, 4); break; }
            case SQL_INT64: std::memcpy(at, &scaled, 8); break;
            // Floating columns take the number itself, without the scale.
            case SQL_DOUBLE: std::memcpy(at, &number, 8); break;
            case SQL_FLOAT: { const float x = static_cast<float>(number); std::memcpy(at, &x, 4); break; }
            case SQL_TIMESTAMP: case SQL_TYPE_DATE: {
                // floor keeps the time part from going negative for dates before 30.12.1899: -0.25
                // becomes day -1 and 0.75 of a day. Only d is read here, so dates have to be bound
                // with TValue::stamp and not as integers.
                const double day = std::floor(v.d);
                ISC_TIMESTAMP ts;
                ts.timestamp_date = static_cast<ISC_DATE>(day + kTimestampDayShift);
                // Firebird counts time in ten-thousandths of a second, 864000000 to the day. For
                // 1.25 the date is 15019 and the time 216000000, which is 6:00.
                ts.timestamp_time = static_cast<ISC_TIME>(std::llround((v.d - day) * 864000000.0));
                // A date-only parameter takes the first four bytes, which are the date member of
                // ISC_TIMESTAMP.
                std::memcpy(at, &ts, type == SQL_TIMESTAMP ? 8 : 4);
                break;
            }
            case SQL_TEXT: case SQL_VARYING: {
                // Other kinds are written as the decimal text of i, so a number meant for a text
                // parameter must be bound as an Int.
                const std::string text = v.kind == TValue::Text ? v.s : std::to_string(v.i);
                // The length is counted in bytes and leaves out the two length bytes of a varying
                // text. Throwing here keeps a long text from running over the values that follow
                // it in the buffer.
                if (text.size() > length) throw std::runtime_error("floor: text too long for " + names_[k]);
                if (type == SQL_VARYING) {
                    // A varying text is a two-byte length followed by the characters, without a
                    // terminator, so a zero byte inside the text is kept.
                    const uint16_t n = static_cast<uint16_t>(text.size());
                    std::memcpy(at, &n, 2);
                    std::memcpy(at + 2, text.data(), n);
                } else {
                    // A fixed-length text is padded with blanks to the full length, which also
                    // wipes what a longer earlier value left behind.
                    std::memset(at, ' ', length);
                    std::memcpy(at, text.data(), text.size());
                }
                break;
            }
            // Blobs and other types not listed can be bound as null only, since a null has already
            // returned above. copyRow relies on this: read gives a blob column as a null.
            default: throw std::runtime_error("floor: parameter type " + std::to_string(type) + " of " + names_[k]);
        }
    }
    // The inverse of write for one column of a kept row. The kind of the result follows the
    // column's type, so callers that read d or i directly depend on how the column is declared.
    TValue read(unsigned c, std::size_t row) const {
        const std::vector<unsigned char>& buf = rows_.at(row);
        int16_t nullFlag;
        std::memcpy(&nullFlag, buf.data() + out_->getNullOffset(&st_, c), 2);
        if (nullFlag) return TValue::none();
        const unsigned char* at = buf.data() + out_->getOffset(&st_, c);
        const unsigned type = out_->getType(&st_, c);
        const int scale = out_->getScale(&st_, c);
        // Scale 0 stays an Int, and any other scale gives a Real: a stored 1250 with scale -2
        // becomes 12.5.
        auto scaled = [&](int64_t x) { return scale == 0 ? V(x) : V(static_cast<double>(x) * std::pow(10.0, scale)); };
        switch (type) {
            case SQL_SHORT: { int16_t x; std::memcpy(&x, at, 2); return scaled(x); }
            case SQL_LONG: { int32_t x; std::memcpy(&x, at, 4); return scaled(x); }
            case SQL_INT64: { int64_t x; std::memcpy(&x, at, 8); return scaled(x); }
            case SQL_DOUBLE: { double x; std::memcpy(&x, at, 8); return V(x); }
            case SQL_FLOAT: { float x; std::memcpy(&x, at, 4); return V(static_cast<double>(x)); }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP ts;
                std::memcpy(&ts, at, 8);
                // Puts day and time together again: date 15019 with time 216000000 gives 1.25.
                return TValue::stamp(static_cast<double>(ts.timestamp_date) - kTimestampDayShift +
                                     ts.timestamp_time / 864000000.0);
            }
            case SQL_TYPE_DATE: { ISC_DATE d; std::memcpy(&d, at, 4); return TValue::stamp(double(d) - kTimestampDayShift); }
            case SQL_VARYING: { uint16_t n; std::memcpy(&n, at, 2); return V(std::string(reinterpret_cast<const char*>(at + 2), n)); }
            // The blanks that pad a fixed-length column are kept here; Trimmed removes them where
            // the text itself is wanted.
            case SQL_TEXT: return V(std::string(reinterpret_cast<const char*>(at), out_->getLength(&st_, c)));
            default: return TValue::none();  // blobs are not copied by the floor
        }
    }

    // Belongs to the connection object and is shared by its statements, including the one prepared
    // on the second attachment.
    ThrowStatusWrapper& st_;
    IStatement* stmt_ = nullptr;
    IMessageMetadata* in_ = nullptr;
    IMessageMetadata* out_ = nullptr;
    // inBuf_ carries the bound values from one run to the next. outBuf_ is overwritten by each
    // fetch, so its content is copied into rows_.
    std::vector<unsigned char> inBuf_, outBuf_;
    std::vector<std::vector<unsigned char>> rows_;
    // names_ has one entry per question mark, in order, while columns_ follows the order of the
    // output columns; both are in upper case.
    std::vector<std::string> names_, columns_;
    bool selects_ = false;
};

// Removes trailing blanks and leaves leading ones. A null or a number has an empty s, so a null
// column turns into an empty text.
inline std::string Trimmed(const TValue& v) {
    std::string s = v.s;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The floor: the statements the library runs for a round, prepared once on
// two attachments (the second one for the counter lock, as the library keeps it).
struct TTakingsFloor : FloorConnection {
    // A second connection to the same database lets the lock of the counter be committed while the
    // payment's own transaction is still open.
    FloorConnection lockAttachment;
    // Owns the statements; the named members are plain pointers into it. Through unique_ptr their
    // addresses stay valid while the vector grows.
    std::vector<std::unique_ptr<TStmt>> all;
    int rounds = 0;

    // The statement is bound to the attachment of the connection given, but reports errors through
    // this object's status wrapper in both cases. The pointer returned stays valid until all is
    // cleared.
    TStmt* prepare(FloorConnection& on, ITransaction* tra, const char* text) {
        all.push_back(std::make_unique<TStmt>(st, on.att, tra, text));
        return all.back().get();
    }

    // With nowait, a row that another transaction has changed and not yet committed raises an
    // error at once instead of blocking. Read committed with rec_version reads the latest
    // committed version of a row.
    ITransaction* startNoWait(FloorConnection& on) {
        static constexpr unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                                isc_tpb_rec_version, isc_tpb_nowait};
        return on.att->startTransaction(&st, sizeof tpb, tpb);
    }

// The list is expanded twice, once to declare the members and once to prepare them, so a new
// statement needs one entry here and no other declaration. An entry X(dueClear, text) becomes the
// member TStmt* dueClear and the call dueClear = prepare(*this, tra, text). Parameter names may be
// in any case here because TStmt stores them in upper case.
#define FLOOR_STATEMENTS(X)                                                                                          \
    X(payerCount, "select count(*) from Persons where PER_ID = :PER_ID")                                            \
    X(taxSelect, "select taxi.* from taxi inner join TaxiGroups on (TAX_TGID = TG_ID) where (tax_id = :tax_id) and "  \
                 "(TAX_ACTIVE = :tactive) and (TG_ACTIVE = :tactive)")                                               \
    X(orderGen, "SELECT gen_id(TO_ID_GEN,1) FROM RDB$DATABASE")                                                     \
    X(orderInsert,                                                                                                   \
      "insert into TaxOrders (TO_ID, TO_TaxID, TO_PerID, TO_Price, TO_OrderOpId, TO_ValidDate, TO_MustPayDate, "     \
      "TO_No, TO_TEXT, TO_GROUP, TO_DOCID, to_extnumber, to_appchar, to_includeinvoiceindds, TO_Measure, "           \
      "TO_SinglePrice, TO_Quantity, TO_PriceType, to_leadtaxid, to_type, to_interest_leadtaxid) values (:TO_ID, "    \
      ":TO_TaxID, :TO_PerID, :TO_Price, :TO_OrderOpId, :TO_ValidDate, :TO_MustPayDate, :TO_No, :TO_TEXT, "           \
      ":TO_GROUP, :TO_DOCID, :to_extnumber, :to_appchar, :to_includeinvoiceindds, :TO_Measure, :TO_SinglePrice, "    \
      ":TO_Quantity, :TO_PriceType, :to_leadtaxid, :to_type, :to_interest_leadtaxid)")                              \
    X(taxVat, "select Tax_DDS, Tax_Text from taxi where TAX_ID = :TAX_ID")                                          \
    X(addIncUser, "execute procedure ADD_INCUSER(:U_ID,:U_RNM)")                                                    \
    X(takingGen, "SELECT gen_id(takingid_gen,1) FROM RDB$DATABASE")                                                 \
    X(takingInsert,                                                                                                  \
      "insert into Taking (T_ID,T_TTID,T_AppCode,T_AppID1,T_AppID2,T_AppID3,T_AppID4,T_OperatorID,T_ReasonDate,"     \
      "T_ValidToDate,T_MustPayDate,T_ReasonNum,T_Reason,T_DutySum,T_DDSPercent,T_DutyDDS,T_Comment,T_State,"         \
      "T_DDSPercentID,T_PersonID,T_SecondType,T_IsTax,T_OnlySign,T_ActDate,T_ActNomTxt) values (:T_ID,:T_TTID,"      \
      ":T_AppCode,:T_AppID1,:T_AppID2,:T_AppID3,:T_AppID4,:T_OperatorID,:T_ReasonDate,:T_ValidToDate,"               \
      ":T_MustPayDate,:T_ReasonNum,:T_Reason,:T_DutySum,:T_DDSPercent,:T_DutyDDS,:T_Comment,:T_State,"               \
      ":T_DDSPercentID,:T_PersonID,:T_SecondType,:T_IsTax,:T_OnlySign,:T_ActDate,:T_ActNomTxt)")                     \
    X(payTakingInsert,                                                                                               \
      "insert into PayTaking (PT_ID,PT_PayDate,PT_PayWay,PT_PayDocNum,PT_ExpectedSum,PT_ExpectedDDS,PT_PaySum,"      \
      "PT_PayDDS,PT_PayDDSPercent,PT_RealPaySum,PT_RealDDSSum,PT_INID,PT_OperatorID,PT_Text,PT_PayStatus,"           \
      "PT_ExternalID1,PT_ExternalID2) values (:PT_ID,:PT_PayDate,:PT_PayWay,:PT_PayDocNum,:PT_ExpectedSum,"          \
      ":PT_ExpectedDDS,:PT_PaySum,:PT_PayDDS,:PT_PayDDSPercent,:PT_RealPaySum,:PT_RealDDSSum,:PT_INID,"              \
      ":PT_OperatorID,:PT_Text,:PT_PayStatus,:PT_ExternalID1,:PT_ExternalID2) returning PT_NUM")                    \
    X(takingSelect, "select * from Taking where T_ID = :T_ID")                                                      \
    X(incUser, "select U_NAME , SECT_ID, SECT_NAME from IncUsers left join Sections on (U_SECTID = SECT_ID) where "  \
               "U_ID = :U_ID")                                                                                       \
    X(paidCount, "select count(PT_ID) from PayTaking where PT_ID = :PT_ID and PT_NUM > 0 and PT_PayStatus = :PT_PS") \
    X(takingSums, "select PT_ID, sum(PT_ExpectedSum) TakingExpectedSum, sum(PT_PaySum) TakingPaySum  from "          \
                  "PayTaking where pt_id = :pt_id group by PT_ID")                                                   \
    X(linkSelect, "select TTO_TOID from TakingTaxOrder where TTO_TID = :TTO_TID")                                   \
    X(linkInsert, "insert into TakingTaxOrder (TTO_TID, TTO_TOID) values (:TTO_TID, :TTO_TOID)")                   \
    X(payOrders,                                                                                                     \
      "select taxorders.*, taxi.*, taxigroups.TG_NODDSDESCR, pa.P_BIN as ACC_BIN, pl.P_BIN as ACC_BIN_L, pd.P_BIN "  \
      "as ACC_BIN_D, pld.P_BIN as ACC_BIN_LD, dk.DK_CODE, dk.DK_TEXT from taxigroups inner join taxi on "            \
      "(taxi.TAX_TGID + 0 = taxigroups.TG_ID) inner join taxorders on (taxorders.TO_TAXID + 0 = taxi.TAX_ID) "     \
      "left join "                                                                                                   \
      "Partitions pa on (pa.P_NO = taxi.TAX_PARTNO) left join Partitions pl on (pl.P_NO = taxi.TAX_PARTNO_L) left "  \
      "join Partitions pd on (pd.P_NO = taxi.TAX_PARTNO_D) left join Partitions pld on (pld.P_NO = "                 \
      "taxi.TAX_PARTNO_LD) left join DEALKIND dk on (dk.DK_ID = taxi.TAX_DK_ID) where (taxorders.TO_ID in (:ID0)) "  \
      "and (taxigroups.TG_ACTIVE = :TG_ACTIVE) and (taxi.TAX_ACTIVE = :TAX_ACTIVE) and (taxorders.TO_PAID = "        \
      ":TO_PAID) and (taxorders.TO_ANUL = :TO_ANUL) and ((taxorders.TO_WPID = 0) or (taxorders.TO_WPID is null)) "   \
      "and (AStripTime(taxorders.TO_VALIDDATE) > AStripTime(CURRENT_TIMESTAMP)) and (taxorders.TO_GROUP < "          \
      "1000000) order by taxorders.TO_NO, taxorders.TO_ID")                                                          \
    X(payer, "select p.PER_NAME, p.PER_FLAG, m.PER_NAME as PER_MOLNAME from Persons p left join Persons m on "       \
             "(m.PER_ID = p.PER_MOL) where p.PER_ID = :PER_ID")                                                      \
    X(addHeader,                                                                                                     \
      "select * from InvoiceAddHeader(:IN_PERID,:IN_PAYID,:IN_PAYTYPE,:IN_PAYSUM,:IN_PAYCLEARSUM,:IN_PAYDDS,"        \
      ":IN_PAYLIHVI,:IN_PAYWAY,:IN_COMMENT,:IN_PAYTEXT,:IN_OPERATORID,:IN_OBMOL,:IN_PERPAYFROM,:IN_PAYNODDSSUM,"     \
      ":IN_PAYDDSSUM,:IN_FACTOR,:IN_PAYDATE,:IN_REALPAYDATE,:IN_NODDSDESCR,:IN_DDSEVENTDATE)")                      \
    X(prefixUnit, "update invoices set IN_PREFIX = :IN_PREFIX, IN_OperatorUNITID = :IN_OperatorUNITID where IN_ID = " \
                  ":IN_ID")                                                                                          \
    X(addLine,                                                                                                       \
      "execute procedure INDETAILADD(:ID_ID,:ID_VID,:ID_SUM,:ID_DDS,:ID_DDSPERCENT,:ID_LIHVI,:ID_ALL,:ID_TEXT,"      \
      ":ID_ACCNO,:ID_PARTNO,:ID_BIN,:ID_ACCNO_D,:ID_PARTNO_D,:ID_BIN_D,:ID_ACCNO_L,:ID_PARTNO_L,:ID_BIN_L,"          \
      ":ID_DTSTART,:ID_DTSTOP,:ID_VID2,:ID_PayType,:ID_SUBTYPE,:ID_Measure,:ID_SinglePrice,:ID_Quantity,:ID_UNITID," \
      ":ID_UNITID_L,:ID_UNITID_D,:ID_FACTOR,:ID_DEALKINDCODE,:ID_DEALKINDTEXT)")                                    \
    X(counterSelect, "select DC_COUNT from DocCounts where (DC_DocType = :DC_DocType) and (DC_ID = :DC_ID)")        \
    X(counterUpdate, "update DocCounts set DC_COUNT = :DC_COUNT, DC_LOCKED = 0 where (DC_DocType = :DC_DocType) "    \
                     "and (DC_ID = :DC_ID)")                                                                         \
    X(numbers, "update Invoices set in_InvoiceNum = :in_InvoiceNum, IN_PKONum = :IN_PKONum, IN_PKWNum = :IN_PKWNum, " \
               "IN_BONum = :IN_BONum, IN_RKONum = :IN_RKONum, IN_POSID = :IN_POSID, IN_POSRRN = :IN_POSRRN, "        \
               "IN_InvoiceType = :IN_InvoiceType, IN_REAL = :IN_REAL where IN_ID = :IN_ID")                          \
    X(linesReal, "Update InDetail set ID_REAL = :ID_REAL where ID_ID = :ID_ID")                                     \
    X(markPaid, "update TaxOrders set TO_PAID = :to_paid where (TO_ID in (:ID0)) and (TO_PAID = :open)")            \
    X(printMark, "update Invoices set IN_PrintOriginal = :IN_PrintOriginal where IN_ID = :IN_ID")                   \
    X(designation, "select * from invoices where in_id = :in_id")                                                   \
    X(documentRead, "select * from invoices where IN_ID = :in_id")                                                  \
    X(linesRead, "select * from InDetail where ID_ID = :id_id order by ID_NO")                                      \
    X(orderTaking, "SELECT T_ID FROM TakingTaxOrder INNER JOIN Taking ON (T_ID = TTO_TID) WHERE TTO_TOID = "         \
                   ":TTO_TOID")                                                                                      \
    X(activeCheck, "select * from invoices where (IN_ID = :IN_ID) and (IN_ANUL = :IN_ANUL)")                       \
    X(activeRead, "select * from Invoices where IN_ID = :in_id and IN_ANUL = :IN_ANUL")                            \
    X(documentGen, "SELECT gen_id(in_id_gen,1) FROM RDB$DATABASE")                                                  \
    X(copyHeader,                                                                                                    \
      "insert into Invoices (IN_ID, IN_PERID, IN_PAYID, IN_PAYTYPE, IN_PAYSUM, IN_PAYCLEARSUM, IN_PAYDDS, "          \
      "IN_PAYLIHVI, IN_PAYDDSSUM, IN_PAYNODDSSUM, IN_FACTOR, IN_PAYWAY, IN_COMMENT, IN_PAYTEXT, IN_OPERATORID, "     \
      "IN_OPERATORNAME, IN_REALOPERATORID, IN_OBMOL, IN_PERPAYFROM, IN_PERNAME, IN_PEREGN, IN_PERDANN, "             \
      "IN_PERINDDS, IN_PERNM, IN_PERADDR, IN_PERMOLNAME, IN_PER_ADDR_CORESP, IN_PER_TDNAP, IN_PER_TDNAP_ADDR, "      \
      "IN_PAYDATE, IN_REALPAYDATE, IN_DDSEVENTDATE, IN_NODDSDESCR, IN_INCLUDEINDDS, IN_PREFIX, IN_OPERATORUNITID, "  \
      "IN_INVOICENUM, IN_PKONUM, IN_PKWNUM, IN_BONUM, IN_RKONUM, IN_INVOICETYPE, IN_POSID, IN_POSRRN, IN_REAL, "     \
      "IN_PRINTORIGINAL, IN_ANUL, IN_ANULEDID, IN_WAITPAY, IN_MASTERINVOICE, IN_SECONDINVTYPE, IN_FLAG2007, "        \
      "IN_LEADINID, IN_LEADINNUM, IN_LEADINDATE, IN_QSTYLE, IN_NEWSTYLE) values (:IN_ID, :IN_PERID, :IN_PAYID, "     \
      ":IN_PAYTYPE, :IN_PAYSUM, :IN_PAYCLEARSUM, :IN_PAYDDS, :IN_PAYLIHVI, :IN_PAYDDSSUM, :IN_PAYNODDSSUM, "         \
      ":IN_FACTOR, :IN_PAYWAY, :IN_COMMENT, :IN_PAYTEXT, :IN_OPERATORID, :IN_OPERATORNAME, :IN_REALOPERATORID, "     \
      ":IN_OBMOL, :IN_PERPAYFROM, :IN_PERNAME, :IN_PEREGN, :IN_PERDANN, :IN_PERINDDS, :IN_PERNM, :IN_PERADDR, "      \
      ":IN_PERMOLNAME, :IN_PER_ADDR_CORESP, :IN_PER_TDNAP, :IN_PER_TDNAP_ADDR, CURRENT_TIMESTAMP, "                  \
      ":IN_REALPAYDATE, :IN_DDSEVENTDATE, :IN_NODDSDESCR, :IN_INCLUDEINDDS, :IN_PREFIX, :IN_OPERATORUNITID, "        \
      ":IN_INVOICENUM, :IN_PKONUM, :IN_PKWNUM, :IN_BONUM, :IN_RKONUM, :IN_INVOICETYPE, :IN_POSID, :IN_POSRRN, "      \
      ":IN_REAL, :IN_PRINTORIGINAL, :IN_ANUL, :IN_ANULEDID, :IN_WAITPAY, :IN_MASTERINVOICE, :IN_SECONDINVTYPE, "     \
      ":IN_FLAG2007, :IN_LEADINID, :IN_LEADINNUM, :IN_LEADINDATE, :IN_QSTYLE, :IN_NEWSTYLE)")                       \
    X(copyLine,                                                                                                      \
      "insert into InDetail (ID_ID, ID_NO, ID_VID, ID_VID2, ID_SUM, ID_DDS, ID_DDSPERCENT, ID_LIHVI, ID_ALL, "       \
      "ID_TEXT, ID_ACCNO, ID_PARTNO, ID_BIN, ID_ACCNO_D, ID_PARTNO_D, ID_BIN_D, ID_ACCNO_L, ID_PARTNO_L, ID_BIN_L, "  \
      "ID_DTSTART, ID_DTSTOP, ID_PAYTYPE, ID_SUBTYPE, ID_MEASURE, ID_SINGLEPRICE, ID_QUANTITY, ID_UNITID, "           \
      "ID_UNITID_L, ID_UNITID_D, ID_FACTOR, ID_DEALKINDCODE, ID_DEALKINDTEXT, ID_REAL, ID_ANUL) values (:ID_ID, "    \
      ":ID_NO, :ID_VID, :ID_VID2, :ID_SUM, :ID_DDS, :ID_DDSPERCENT, :ID_LIHVI, :ID_ALL, :ID_TEXT, :ID_ACCNO, "       \
      ":ID_PARTNO, :ID_BIN, :ID_ACCNO_D, :ID_PARTNO_D, :ID_BIN_D, :ID_ACCNO_L, :ID_PARTNO_L, :ID_BIN_L, "            \
      ":ID_DTSTART, :ID_DTSTOP, :ID_PAYTYPE, :ID_SUBTYPE, :ID_MEASURE, :ID_SINGLEPRICE, :ID_QUANTITY, :ID_UNITID, "   \
      ":ID_UNITID_L, :ID_UNITID_D, :ID_FACTOR, :ID_DEALKINDCODE, :ID_DEALKINDTEXT, :ID_REAL, :ID_ANUL)")             \
    X(linesMark, "update InDetail set ID_ANUL = :ID_ANUL where ID_ID = :id_id")                                     \
    X(documentMark, "update Invoices set IN_ANUL = :IN_ANUL, IN_COMMENT = :reason WHERE IN_ID = :inid and IN_ANUL = " \
                    ":active returning IN_ID")                                                                       \
    X(paymentRows, "select PT_ID, PT_NUM, PT_PayDocNum, PT_PaySum, PT_PayDDS, T_AppCode, T_AppID1, T_TTID, T_IsTax " \
                   "from PayTaking inner join Taking on (T_ID = PT_ID) where PT_InID = :PT_InID")                    \
    X(paymentRow, "select * from PayTaking where PT_ID = :PT_ID and PT_NUM = :PT_NUM")                              \
    X(reversalInsert,                                                                                                \
      "insert into PayTaking (PT_ID, PT_PayDate, PT_PayWay, PT_PayDocNum, PT_ExpectedSum, PT_ExpectedDDS, "          \
      "PT_PaySum, PT_PayDDS, PT_PayDDSPercent, PT_RealPaySum, PT_RealDDSSum, PT_INID, PT_OperatorID, PT_Text, "      \
      "PT_PayStatus, PT_ANULNUM) values (:PT_ID, :PT_PayDate, :PT_PayWay, :PT_PayDocNum, :PT_ExpectedSum, "          \
      ":PT_ExpectedDDS, :PT_PaySum, :PT_PayDDS, :PT_PayDDSPercent, :PT_RealPaySum, :PT_RealDDSSum, :PT_INID, "       \
      ":PT_OperatorID, :PT_Text, :PT_PayStatus, :PT_ANULNUM)")                                                       \
    X(rowStatus, "update PayTaking set PT_PayStatus = :PT_PayStatus where PT_ID = :PT_ID and PT_NUM = :PT_NUM")     \
    X(dueRecord, "update or insert into SettlementsDue (SD_INID, SD_KIND) values (:SD_INID, :SD_KIND) "              \
                 "matching (SD_INID, SD_KIND)")                                                                     \
    X(dueClear, "delete from SettlementsDue where SD_INID = :SD_INID")                                              \
    X(takingAnnul, "update Taking set T_STATE=:T_STATE,T_AnulOperatorID=:T_AnulOperatorID,T_AnulReason="             \
                   ":T_AnulReason,T_AnulDate=:T_AnulDate where ((T_ID = :T_ID))")

#define FLOOR_MEMBER(name, text) TStmt* name = nullptr;
    // The pointers start as null and are filled by the second expansion in the constructor.
    FLOOR_STATEMENTS(FLOOR_MEMBER)
    TStmt* counterLock = nullptr;
    std::string userName;  // the user's record, read once as the library reads it at the login

    // The base class opens the main attachment and lockAttachment the second one, both on the same
    // database. Preparing happens here, so the rounds that are timed pay only for running the
    // statements.
    explicit TTakingsFloor(const std::string& path) : FloorConnection(path), lockAttachment(path) {
        ITransaction* tra = startReadWrite();
#define FLOOR_PREPARE(name, text) name = prepare(*this, tra, text);
        FLOOR_STATEMENTS(FLOOR_PREPARE)
        TStmt user(st, att, tra, "select USER_NAME from USERS where USER_ID = :USER_ID");
        // Runs once through a local statement that is not kept in the list. If the user's row is
        // missing, get throws and the floor is not built.
        user.set("USER_ID", V(kUserId)).run(tra);
        userName = Trimmed(user.get("USER_NAME"));
        tra->commit(&st);
        // A statement belongs to the attachment it was prepared on, which is why the counter's
        // lock stands outside the common list.
        ITransaction* lockTra = lockAttachment.startReadWrite();
        counterLock = prepare(lockAttachment, lockTra,
                              "update DOCCOUNTS set DC_LOCKED = 1 where (DC_DOCTYPE = :DC_DOCTYPE) and (DC_ID = :DC_ID)");
        lockTra->commit(&st);
    }
    // Frees the statements first, while both attachments and the status wrapper they use are still
    // there.
    ~TTakingsFloor() { all.clear(); }

    // A statement outside a transaction runs in a short read-only one, as the library's does.
    void runAlone(TStmt* s) {
        ITransaction* t = startReadOnly();
        // The rows are copies, so the caller can read them after the commit that follows.
        s->run(t);
        t->commit(&st);
    }

    // The settlement after the commit takes the document's due record before
    // it writes, and writes only when the record was there.
    bool claimDue(ITransaction* t, int32_t document) {
        // Deletes by document alone, whatever the kind of the record. The count is 1 when the one
        // record written by pay or annul was still there, and 0 when it had already been taken;
        // then the caller writes nothing and just commits.
        return dueClear->set("SD_INID", V(document)).runCounting(t) > 0;
    }

    // Writes the order, its taking with the expected row, and the link between them in one
    // transaction, and returns the order's id. The time is a day number, shared with the other
    // steps of the round.
    int32_t createOrder(double now) {
        ITransaction* t = startReadWrite();
        payerCount->set("PER_ID", V(kPayer)).run(t);
        // count(*) gives a row even when nothing matches, so the value is tested and not the
        // number of rows.
        if (payerCount->integer("COUNT") == 0) throw std::runtime_error("floor: no payer");
        // Binding TACTIVE once fills both places, so the tax and its group must both be active.
        taxSelect->set("TAX_ID", V(kCertificate)).set("TACTIVE", V("A")).run(t);
        if (!taxSelect->rows()) throw std::runtime_error("floor: no tax");
        const std::string taxText = Trimmed(taxSelect->get("TAX_TEXT"));
        // Reads d directly, which holds for a column with a scale or a floating type; an integer
        // column would leave d at 0.
        const double price = taxSelect->get("TAX_PRICE").d;
        // TAX_LIFE is in days: with a life of 30, an order made at 45000.5 is valid to 45030.5.
        // payOrders later selects the order only while this date lies ahead of the current one.
        const double valid = now + static_cast<double>(taxSelect->integer("TAX_LIFE"));
        // The benchmark compares the ids in the tables, so one draw per order keeps the floor's
        // numbers in step with the library's.
        orderGen->run(t);
        const int32_t order = static_cast<int32_t>(orderGen->integer("GEN_ID"));
        // The zero dates and empty texts are bound as values and not as nulls. TO_APPCHAR gets a
        // text of one zero byte, built with an explicit length because a literal would end at that
        // byte and be empty.
        orderInsert->set("TO_ID", V(order)).set("TO_TAXID", V(kCertificate)).set("TO_PERID", V(kPayer))
            .set("TO_PRICE", V(price)).set("TO_ORDEROPID", V(kUserId)).set("TO_VALIDDATE", TValue::stamp(valid))
            .set("TO_MUSTPAYDATE", TValue::stamp(0)).set("TO_NO", V(0)).set("TO_TEXT", V(taxText))
            .set("TO_GROUP", V(0)).set("TO_DOCID", V(0)).set("TO_EXTNUMBER", V("")).set("TO_APPCHAR", V(std::string(1, '\0')))
            .set("TO_INCLUDEINVOICEINDDS", V("")).set("TO_MEASURE", V("")).set("TO_SINGLEPRICE", V(0.0))
            .set("TO_QUANTITY", V(0.0)).set("TO_PRICETYPE", V(0)).set("TO_LEADTAXID", V(-1)).set("TO_TYPE", V(1))
            .set("TO_INTEREST_LEADTAXID", V(-1)).run(t);
        // The taking of the order: its expected row and its link.
        taxVat->set("TAX_ID", V(kCertificate)).run(t);
        addIncUser->set("U_ID", V(kUserId)).set("U_RNM", V("Bench")).run(t);
        takingGen->run(t);
        const int32_t taking = static_cast<int32_t>(takingGen->integer("GEN_ID"));
        // The taking and its expected row carry the day without the time, while the payment row
        // written in pay has the full moment.
        const double today = std::floor(now);
        // T_APPID1 holds the order's id. The price goes into T_DUTYSUM, with the VAT fields at
        // zero.
        takingInsert->set("T_ID", V(taking)).set("T_TTID", V(1)).set("T_APPCODE", V("P")).set("T_APPID1", V(order))
            .set("T_APPID2", V(0)).set("T_APPID3", V(0)).set("T_APPID4", V(0)).set("T_OPERATORID", V(kUserId))
            .set("T_REASONDATE", TValue::stamp(today)).set("T_VALIDTODATE", TValue::stamp(std::floor(valid)))
            .set("T_MUSTPAYDATE", TValue::stamp(0)).set("T_REASONNUM", V("")).set("T_REASON", V(taxText))
            .set("T_DUTYSUM", V(price)).set("T_DDSPERCENT", V(0.0)).set("T_DUTYDDS", V(0.0)).set("T_COMMENT", V(""))
            .set("T_STATE", V(0)).set("T_DDSPERCENTID", V(1200)).set("T_PERSONID", V(kPayer))
            .set("T_SECONDTYPE", V(taxText)).set("T_ISTAX", V(0)).set("T_ONLYSIGN", V("F"))
            .set("T_ACTDATE", TValue::stamp(0)).set("T_ACTNOMTXT", V("")).run(t);
        // The expected row has the price as expected and nothing as paid; pay adds a row the other
        // way round. For a price of 10 the two rows are 10/0 and 0/10, so both sums for the taking
        // come to 10. PT_INID is 0 here, which keeps this row out of annul's search by document.
        payTakingInsert->set("PT_ID", V(taking)).set("PT_PAYDATE", TValue::stamp(today)).set("PT_PAYWAY", V(1))
            .set("PT_PAYDOCNUM", V("")).set("PT_EXPECTEDSUM", V(price)).set("PT_EXPECTEDDDS", V(0.0))
            .set("PT_PAYSUM", V(0.0)).set("PT_PAYDDS", V(0.0)).set("PT_PAYDDSPERCENT", V(0.0))
            .set("PT_REALPAYSUM", V(0.0)).set("PT_REALDDSSUM", V(0.0)).set("PT_INID", V(0))
            .set("PT_OPERATORID", V(kUserId)).set("PT_TEXT", V("СЛУЖЕБНО ГЕНЕРИРАНО"_w)).set("PT_PAYSTATUS", V(0))
            .set("PT_EXTERNALID1", V(0)).set("PT_EXTERNALID2", V(0)).run(t);
        // The results of this read and the four after it are not used. They are run because they
        // are among the library's statements for an order, and leaving them out would make the
        // floor's time too short.
        takingSelect->set("T_ID", V(taking)).run(t);
        incUser->set("U_ID", V(kUserId)).run(t);
        paidCount->set("PT_ID", V(taking)).set("PT_PS", V(0)).run(t);
        takingSums->set("PT_ID", V(taking)).run(t);
        linkSelect->set("TTO_TID", V(taking)).run(t);
        // pay finds the taking of an order through this row.
        linkInsert->set("TTO_TID", V(taking)).set("TTO_TOID", V(order)).run(t);
        // The commit must come before pay, which looks the order up in a transaction of its own.
        t->commit(&st);
        return order;
    }

    // Works in three stages: reads outside the payment, the transaction that writes the numbered
    // document, and the one that settles the taking. Returns the document's id.
    int32_t pay(int32_t order, double now) {
        // An order that is already paid, annulled or past its valid date is not selected, and pay
        // then throws.
        payOrders->set("ID0", V(order)).set("TG_ACTIVE", V("A")).set("TAX_ACTIVE", V("A")).set("TO_PAID", V("F"))
            .set("TO_ANUL", V("F"));
        runAlone(payOrders);
        if (!payOrders->rows()) throw std::runtime_error("floor: the order is not payable");
        payer->set("PER_ID", V(kPayer));
        runAlone(payer);
        const std::string payerName = Trimmed(payer->get("PER_NAME"));
        const double price = payOrders->get("TO_PRICE").d;
        const std::string text = Trimmed(payOrders->get("TO_TEXT"));
        // A missing note comes back as an empty text and is bound as such, not as a null.
        const std::string vatNote = Trimmed(payOrders->get("TG_NODDSDESCR"));

        ITransaction* t = startReadWrite();
        // There is no VAT or interest in this round, so the total, the clear sum and the sum
        // without VAT are all the price.
        addHeader->set("IN_PERID", V(kPayer)).set("IN_PAYID", V(0)).set("IN_PAYTYPE", V("T"))
            .set("IN_PAYSUM", V(price)).set("IN_PAYCLEARSUM", V(price)).set("IN_PAYDDS", V(0.0))
            .set("IN_PAYLIHVI", V(0.0)).set("IN_PAYWAY", V("C")).set("IN_COMMENT", V(""))
            .set("IN_PAYTEXT", V("Плащане на такси"_w)).set("IN_OPERATORID", V(kUserId)).set("IN_OBMOL", V(payerName))
            .set("IN_PERPAYFROM", V(payerName)).set("IN_PAYNODDSSUM", V(price)).set("IN_PAYDDSSUM", V(0.0))
            .set("IN_FACTOR", V(1)).set("IN_PAYDATE", TValue::stamp(now)).set("IN_REALPAYDATE", TValue::stamp(0))
            .set("IN_NODDSDESCR", V(vatNote)).set("IN_DDSEVENTDATE", TValue::stamp(now)).run(t);
        // The id that the procedure returns ties together the lines, the number, the due record
        // and the payment row that follow.
        const int32_t document = static_cast<int32_t>(addHeader->integer("IN_ID"));
        prefixUnit->set("IN_PREFIX", V("ОБ"_w)).set("IN_OPERATORUNITID", V(0)).set("IN_ID", V(document)).run(t);
        // The partition and deal-kind columns come from left joins and may be null; trimming turns
        // such a null into an empty text.
        auto text_of = [&](const char* column) { return V(Trimmed(payOrders->get(column))); };
        // The line points to the order through ID_VID and to the tax through ID_VID2. ID_BIN comes
        // from the partition joined for the tax.
        addLine->set("ID_ID", V(document)).set("ID_VID", V(order)).set("ID_SUM", V(price)).set("ID_DDS", V(0.0))
            .set("ID_DDSPERCENT", V(0.0)).set("ID_LIHVI", V(0.0)).set("ID_ALL", V(price)).set("ID_TEXT", V(text))
            .set("ID_ACCNO", text_of("TAX_ACCNO")).set("ID_PARTNO", text_of("TAX_PARTNO")).set("ID_BIN", text_of("ACC_BIN"))
            .set("ID_ACCNO_D", V("")).set("ID_PARTNO_D", V("")).set("ID_BIN_D", V("")).set("ID_ACCNO_L", V(""))
            .set("ID_PARTNO_L", V("")).set("ID_BIN_L", V("")).set("ID_DTSTART", TValue::stamp(0))
            .set("ID_DTSTOP", TValue::stamp(0)).set("ID_VID2", V(kCertificate)).set("ID_PAYTYPE", V("T"))
            .set("ID_SUBTYPE", V("A")).set("ID_MEASURE", V("")).set("ID_SINGLEPRICE", V(0.0))
            .set("ID_QUANTITY", V(0.0)).set("ID_UNITID", V(0)).set("ID_UNITID_L", V(0)).set("ID_UNITID_D", V(0))
            .set("ID_FACTOR", V(0.0)).set("ID_DEALKINDCODE", text_of("DK_CODE")).set("ID_DEALKINDTEXT", text_of("DK_TEXT"))
            .run(t);
        // The counter is locked on the second attachment, read and released with the new count in the payment.
        ITransaction* lockTra = startNoWait(lockAttachment);
        // The lock has to be committed before the payment updates the same row. The other way
        // round, this no-wait update would meet the payment's uncommitted change and fail at once.
        counterLock->set("DC_DOCTYPE", V(1)).set("DC_ID", V(1)).run(lockTra);
        lockTra->commit(&st);
        counterSelect->set("DC_DOCTYPE", V(1)).set("DC_ID", V(1)).run(t);
        // The counter holds the last number given, so a count of 41 makes this document number 42.
        const int64_t number = counterSelect->integer("DC_COUNT") + 1;
        // One update stores the new count and clears the lock. It runs in the payment's
        // transaction, so the count and the document that uses it are committed together.
        counterUpdate->set("DC_COUNT", V(number)).set("DC_DOCTYPE", V(1)).set("DC_ID", V(1)).run(t);
        // Only IN_PKONUM gets the number drawn; the other four are set to -1, and the two POS
        // fields to null.
        numbers->set("IN_INVOICENUM", V(-1)).set("IN_PKONUM", V(number)).set("IN_PKWNUM", V(-1))
            .set("IN_BONUM", V(-1)).set("IN_RKONUM", V(-1)).set("IN_POSID", TValue::none())
            .set("IN_POSRRN", TValue::none()).set("IN_INVOICETYPE", V("N")).set("IN_REAL", V("T"))
            .set("IN_ID", V(document)).run(t);
        linesReal->set("ID_REAL", V("T")).set("ID_ID", V(document)).run(t);
        // The condition on the old value leaves an order that is already marked as paid unchanged.
        markPaid->set("TO_PAID", V("T")).set("ID0", V(order)).set("OPEN", V("F")).run(t);
        printMark->set("IN_PRINTORIGINAL", V("T")).set("IN_ID", V(document)).run(t);
        designation->set("IN_ID", V(document)).run(t);
        // Written in the same transaction as the document, so a committed payment has its record
        // until the settlement takes it. As an update or insert it leaves a single record if run
        // twice.
        dueRecord->set("SD_INID", V(document)).set("SD_KIND", V("P")).run(t);
        t->commit(&st);

        // The payment rows of the taking and the removal of the due record, in
        // their own transaction that first takes the record.
        t = startReadWrite();
        // Without the record there is nothing to settle, and the transaction is committed without
        // writing payment rows.
        if (claimDue(t, document)) {
            documentRead->set("IN_ID", V(document)).run(t);
            linesRead->set("ID_ID", V(document)).run(t);
            // The number is read back from the document row, so with number 42 the text ends in
            // 42.
            const std::string docNum = "ПК"_ws + "O " + std::to_string(documentRead->integer("IN_PKONUM"));
            orderTaking->set("TTO_TOID", V(order)).run(t);
            const int32_t taking = static_cast<int32_t>(orderTaking->integer("T_ID"));
            addIncUser->set("U_ID", V(kUserId)).set("U_RNM", V(userName)).run(t);
            // The counterpart of the expected row: nothing expected, the price paid. PT_INID
            // carries the document's id, by which annul finds the row again.
            payTakingInsert->set("PT_ID", V(taking)).set("PT_PAYDATE", TValue::stamp(now)).set("PT_PAYWAY", V(2))
                .set("PT_PAYDOCNUM", V(docNum)).set("PT_EXPECTEDSUM", V(0.0)).set("PT_EXPECTEDDDS", V(0.0))
                .set("PT_PAYSUM", V(price)).set("PT_PAYDDS", V(0.0)).set("PT_PAYDDSPERCENT", V(0.0))
                .set("PT_REALPAYSUM", V(price)).set("PT_REALDDSSUM", V(0.0)).set("PT_INID", V(document))
                .set("PT_OPERATORID", V(kUserId)).set("PT_TEXT", V(text)).set("PT_PAYSTATUS", V(0))
                .set("PT_EXTERNALID1", V(0)).set("PT_EXTERNALID2", V(0)).run(t);
            // claimDue has already deleted the record in this transaction, so normally this delete
            // finds no row; it counts as a statement of the round all the same.
            dueClear->set("SD_INID", V(document)).run(t);
        }
        t->commit(&st);
        return document;
    }

    // Copies a fetched row into an insert by name, then applies the changes.
    static void copyRow(const TStmt& from, std::size_t row, TStmt& into,
                        const std::vector<std::pair<std::string, TValue>>& changes) {
        // Source columns that the insert has no parameter for are passed over. IN_PAYDATE is one:
        // copyHeader fills it with CURRENT_TIMESTAMP, so the old date is not carried over. A
        // parameter found neither in the source nor in the changes keeps its earlier binding.
        const std::vector<std::string>& columns = from.columns();
        for (unsigned c = 0; c < columns.size(); ++c)
            if (into.has(columns[c])) into.set(columns[c], from.getAt(c, row));
        // Comes after the copy so that the changes win over the copied values. A misspelt name
        // throws in set.
        for (const auto& [name, value] : changes) into.set(name, value);
    }
    static TValue negated(const TStmt& s, const char* column, std::size_t row = 0) {
        // The kind is kept, so an Int is negated exactly and 12.5 becomes -12.5. A null comes out
        // as zero and not as a null, because its d is 0.
        const TValue v = s.get(column, row);
        return v.kind == TValue::Int ? V(-v.i) : V(-v.d);
    }

    // Cancels a document by a copy with negated sums and then reverses its payment rows, in two
    // transactions like pay. The original is kept and marked, not deleted.
    void annul(int32_t document, double now) {
        activeCheck->set("IN_ID", V(document)).set("IN_ANUL", V("A"));
        runAlone(activeCheck);
        if (!activeCheck->rows()) throw std::runtime_error("floor: no active document");
        const std::string reason = "bench";

        ITransaction* t = startReadWrite();
        // Read again inside the transaction, since the check above ran in one that has already
        // ended; these are the values that are copied.
        activeRead->set("IN_ID", V(document)).set("IN_ANUL", V("A")).run(t);
        linesRead->set("ID_ID", V(document)).run(t);
        documentGen->run(t);
        const int32_t copy = static_cast<int32_t>(documentGen->integer("GEN_ID"));
        // For a document of 10 the copy carries -10, so the two add up to zero. The copy gets the
        // mark C and the original's id in IN_ANULEDID, while the original is marked B further
        // down.
        copyRow(*activeRead, 0, *copyHeader,
                {{"IN_ID", V(copy)}, {"IN_PAYSUM", negated(*activeRead, "IN_PAYSUM")},
                 {"IN_PAYCLEARSUM", negated(*activeRead, "IN_PAYCLEARSUM")},
                 {"IN_PAYDDS", negated(*activeRead, "IN_PAYDDS")},
                 {"IN_PAYLIHVI", negated(*activeRead, "IN_PAYLIHVI")},
                 {"IN_PAYDDSSUM", negated(*activeRead, "IN_PAYDDSSUM")},
                 {"IN_PAYNODDSSUM", negated(*activeRead, "IN_PAYNODDSSUM")}, {"IN_COMMENT", V(reason)},
                 {"IN_PAYTEXT", V("Анулирано плащане"_w)}, {"IN_OPERATORNAME", V("Bench")},
                 {"IN_REALOPERATORID", V(kUserId)}, {"IN_ANUL", V("C")}, {"IN_ANULEDID", V(document)}});
        copyHeader->run(t);
        // linesRead was run once above and is not run again in the loop, so its rows stay in place
        // while copyLine is run for each of them.
        for (std::size_t r = 0; r < linesRead->rows(); ++r) {
            copyRow(*linesRead, r, *copyLine,
                    {{"ID_ID", V(copy)}, {"ID_SUM", negated(*linesRead, "ID_SUM", r)},
                     {"ID_DDS", negated(*linesRead, "ID_DDS", r)}, {"ID_LIHVI", negated(*linesRead, "ID_LIHVI", r)},
                     {"ID_ALL", negated(*linesRead, "ID_ALL", r)}, {"ID_ANUL", V("C")}});
            copyLine->run(t);
        }
        // The copied lines have the new document's id, so this update touches the original's lines
        // only and the copies keep their C.
        linesMark->set("ID_ANUL", V("B")).set("ID_ID", V(document)).run(t);
        // The parameter REASON goes into IN_COMMENT, replacing the comment. The condition on the
        // active mark keeps a document that is already annulled from being marked again.
        documentMark->set("IN_ANUL", V("B")).set("REASON", V("Анулиран документ - "_ws + reason))
            .set("INID", V(document)).set("ACTIVE", V("A")).run(t);
        if (!documentMark->rows()) throw std::runtime_error("floor: the document was not marked");
        // The same kind of record as after a payment, with A in place of P, committed together
        // with the marks and the copy.
        dueRecord->set("SD_INID", V(document)).set("SD_KIND", V("A")).run(t);
        t->commit(&st);

        // The reversal of the payment rows and the removal of the due record,
        // in their own transaction that first takes the record.
        t = startReadWrite();
        if (claimDue(t, document)) {
            // The result is fetched in full before the loop. The reversal rows inserted below
            // carry the same PT_INID and would otherwise match this select as well.
            paymentRows->set("PT_INID", V(document)).run(t);
            const std::string annulText("Анулирано плащане от Vistrel Plexa"_w);
            for (std::size_t r = 0; r < paymentRows->rows(); ++r) {
                const TValue taking = paymentRows->get("PT_ID", r), num = paymentRows->get("PT_NUM", r);
                // Reads the full row by its key pair. The rows of the previous pass are dropped
                // here, so the insert must take its values before the next pass.
                paymentRow->set("PT_ID", taking).set("PT_NUM", num).run(t);
                // PT_PAYSUM and PT_PAYDDS change sign, but the two PT_REAL sums are copied as they
                // are: a payment of 10 gives a paid sum of -10 and a real sum of 10. PT_ANULNUM
                // holds the number of the row being reversed. The benchmark compares these
                // columns, so the signs must stay as they are.
                reversalInsert->set("PT_ID", taking).set("PT_PAYDATE", paymentRow->get("PT_PAYDATE"))
                    .set("PT_PAYWAY", paymentRow->get("PT_PAYWAY")).set("PT_PAYDOCNUM", V(Trimmed(paymentRow->get("PT_PAYDOCNUM"))))
                    .set("PT_EXPECTEDSUM", V(0.0)).set("PT_EXPECTEDDDS", V(0.0))
                    .set("PT_PAYSUM", negated(*paymentRow, "PT_PAYSUM")).set("PT_PAYDDS", negated(*paymentRow, "PT_PAYDDS"))
                    .set("PT_PAYDDSPERCENT", paymentRow->get("PT_PAYDDSPERCENT"))
                    .set("PT_REALPAYSUM", paymentRow->get("PT_REALPAYSUM")).set("PT_REALDDSSUM", paymentRow->get("PT_REALDDSSUM"))
                    .set("PT_INID", V(document)).set("PT_OPERATORID", V(kUserId)).set("PT_TEXT", V(annulText))
                    .set("PT_PAYSTATUS", V(2)).set("PT_ANULNUM", num).run(t);
                // The reversed row gets status 1 and the reversal itself status 2, which tells the
                // two apart.
                rowStatus->set("PT_PAYSTATUS", V(1)).set("PT_ID", taking).set("PT_NUM", num).run(t);
                // Runs once per payment row, so a taking with several rows is simply given the
                // same values again. The date is the whole day.
                takingAnnul->set("T_STATE", V(1)).set("T_ANULOPERATORID", V(kUserId)).set("T_ANULREASON", V(annulText))
                    .set("T_ANULDATE", TValue::stamp(std::floor(now))).set("T_ID", taking).run(t);
            }
            dueClear->set("SD_INID", V(document)).run(t);
        }
        t->commit(&st);
    }

    // The count of rounds goes up only after a round is complete, so one that throws is not
    // counted. It adds up over several calls and is printed beside the library's.
    void run(int count) {
        for (int i = 0; i < count; ++i, ++rounds) {
            // One moment per round, so the order, the document and the reversal all derive their
            // dates from the same value.
            const double now = dates::workstationNow();
            const int32_t order = createOrder(now);
            const int32_t document = pay(order, now);
            annul(document, now);
        }
    }
};

// The library's side of a round through the exports, as a host calls them
// after InitPlexaNoUI and InitPlexaNoUIUser.
inline int32_t LibraryOrder() {
    char textOut[300];
    // Uses the same tax and payer as the floor's createOrder, so that the rows can be compared.
    // The size goes with the buffer, and an id of 0 or less counts as a failure.
    const int32_t order = InsertTaxOrder2(0, 0, kCertificate, 0, "", "", 0, 0, kPayer, 0, 0, sizeof textOut, textOut, 0);
    if (order <= 0) throw std::runtime_error("InsertTaxOrder2 gave no order id");
    return order;
}

inline int32_t LibraryPay(int32_t order) {
    char textOut[300];
    // The export takes the order ids as text; here it is a single one. The string is a named local
    // so that its characters stay valid during the call.
    const std::string ids = std::to_string(order);
    double payDate = 0;
    // Starts at 0 so that a call that sets no document is caught by the check below. The 'C'
    // passed to the export is the pay way that the floor writes into IN_PAYWAY.
    int32_t invoice = 0;
    PayTaxOrders(ids.c_str(), 'C', 0, sizeof textOut, textOut, &payDate, &invoice);
    if (invoice <= 0) throw std::runtime_error("PayTaxOrders gave no document");
    return invoice;
}

// The reason is the same text that the floor's annul uses, because the comments are compared. No
// result is checked here; an annulment that did not take place shows up as a difference between
// the tables.
inline void LibraryAnnul(int32_t document) { AnulInvoice(document, "bench"); }

// The nesting gives the order of the calls: the order's id goes into the payment and the
// document's id into the annulment. A failed step throws, and the later ones are not run. The
// library's session must already be open.
inline void LibraryRound() { LibraryAnnul(LibraryPay(LibraryOrder())); }

}  // namespace plexa::bench::takings
