// The Firebird driver, over the client library's object API. Messages are
// laid out by the offsets the server's metadata gives, never by a struct.
#include <firebird/Interface.h>
#include <ibase.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "data/DateUtils.h"
#include "data/DbDriver.h"
#include "data/DbErrorCodes.h"
#include "data/FirebirdClient.h"
#include "data/FirebirdOwned.h"

namespace plexa::data {
namespace {

using namespace Firebird;

// Added on the way to the server and subtracted on the way back: day count 0 is stored as 15018,
// day count -15018 as 0.
constexpr int kOleToIscDays = 15018;  // 30.12.1899 counted from 17.11.1858
// The server counts the time of day in tenths of a millisecond: 86400 seconds times 10000, so noon
// is 432000000.
constexpr double kIscTimeUnitsPerDay = 864000000.0;
// The largest piece of a blob moved by one call. A segment's length has to stay below 64 KB, and
// readBlob keeps a buffer of this size on the stack.
constexpr unsigned kBlobSegment = 32 * 1024;

IMaster* master() { return FirebirdMaster(); }

constexpr ISC_STATUS kUserException = isc_except;
constexpr ISC_STATUS kExceptionArgument = isc_random;

// The codes of a status vector: every error code in order, the SQLSTATE the
// client derives from them, and the name of a database exception (its
// first text argument).
TDbErrorCodes codesOf(const intptr_t* vector, bool duringCommit) {
    TDbErrorCodes codes;
    bool inUserException = false;
    // Entries are pairs of a tag and a value, hence the step of two; a counted string takes three
    // slots and is stepped over separately below.
    for (const intptr_t* item = vector; item && *item != isc_arg_end; item += 2) {
        if (item[0] == isc_arg_gds) {
            codes.errorCodes.push_back(item[1]);
            // A user exception is followed by text entries, the name before the message. The test
            // for an empty name keeps the first and lets the later ones pass. Slots 2 and 3 belong
            // to the pair after the current one.
            if (inUserException && item[1] == kExceptionArgument && item[2] == isc_arg_string &&
                codes.exceptionName.empty())
                // The status vector carries the text as an integer of pointer size.
                codes.exceptionName = reinterpret_cast<const char*>(item[3]);  // NOLINT(performance-no-int-to-ptr)
            if (item[1] == kUserException) inUserException = true;
        } else if (item[0] == isc_arg_cstring) {
            ++item;  // a length and a text
        }
    }
    if (vector && *vector != isc_arg_end) {
        char state[6] = {};
        FirebirdSqlState(state, vector);
        codes.sqlState = state;
    }
    // Classified last, because the kind depends on both the collected codes and the SQLSTATE.
    codes.kind = KindOfFirebirdError(codes.errorCodes, codes.sqlState);
    codes.duringCommit = duringCommit;
    return codes;
}

// Turns an error of the client library into the EDatabaseError that callers of the driver see,
// with the formatted text, the codes and their kind. duringCommit tells them that the failure came
// from the commit itself and not from a statement.
[[noreturn]] void raise(const FbException& e, bool duringCommit = false) {
    char text[2048];
    master()->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
    throw EDatabaseError(text, codesOf(e.getStatus()->getErrors(), duringCommit));
}


// The parameter block of a transaction with the given options.
std::vector<unsigned char> transactionParameters(const TTransactionOptions& options) {
    const unsigned char access = options.readOnly ? isc_tpb_read : isc_tpb_write;
    const unsigned char versions = options.readsWaitForWriters ? isc_tpb_no_rec_version : isc_tpb_rec_version;
    std::vector<unsigned char> tpb{isc_tpb_version3, access, isc_tpb_read_committed, versions};
    switch (options.lockWait) {
        case TLockWait::Wait: tpb.push_back(isc_tpb_wait); break;
        case TLockWait::NoWait: tpb.push_back(isc_tpb_nowait); break;
        case TLockWait::Timeout: {
            // Refused before a transaction is started: a value below 1 is no usable wait, and a
            // negative one would turn into a huge unsigned number.
            if (options.lockTimeoutSeconds < 1)
                throw EDatabaseError("A lock timeout is at least one second, not " +
                                     std::to_string(options.lockTimeoutSeconds) + ".");
            const auto seconds = static_cast<uint32_t>(options.lockTimeoutSeconds);
            // The timeout qualifies a waiting transaction, so the wait item goes first. The 4 is
            // the length of the value, whose bytes follow with the lowest first: 300 seconds
            // become 2C 01 00 00.
            tpb.insert(tpb.end(), {isc_tpb_wait, isc_tpb_lock_timeout, 4});
            for (int shift = 0; shift < 32; shift += 8) tpb.push_back(static_cast<unsigned char>(seconds >> shift));
            break;
        }
    }
    return tpb;
}

// An exponent of zero or less gives 1; 18 is the largest whose result fits into 64 bits.
int64_t powerOfTen(int exponent) {
    int64_t r = 1;
    while (exponent-- > 0) r *= 10;
    return r;
}

// Converts a day count into the server's date and time. Days before 30.12.1899 need their own
// branch because their fraction still counts forward: -1.25 is 29.12.1899 06:00, which gives date
// 15017 and time 216000000, whereas floor would give day -2 and the fraction 0.75.
ISC_TIMESTAMP toIscTimestamp(double ole) {
    dates::checkStorableDate(ole);
    const double days = std::floor(ole);
    double fraction = ole - days;
    if (ole < 0) {
        // OLE counts the time forward from the day before zero as well.
        const double whole = std::trunc(ole);
        fraction = std::fabs(ole - whole);
        ISC_TIMESTAMP ts{static_cast<ISC_DATE>(static_cast<int64_t>(whole) + kOleToIscDays),
                         static_cast<ISC_TIME>(std::llround(fraction * kIscTimeUnitsPerDay))};
        return ts;
    }
    auto time = static_cast<int64_t>(std::llround(fraction * kIscTimeUnitsPerDay));
    auto date = static_cast<int64_t>(days);
    // Rounding can lift the last moment of a day to a full day, which is no valid time; it becomes
    // midnight of the next day. 1.9999999999 gives time 864000000 at first, then day 2 with time
    // 0.
    if (time >= static_cast<int64_t>(kIscTimeUnitsPerDay)) {
        time -= static_cast<int64_t>(kIscTimeUnitsPerDay);
        ++date;
    }
    return ISC_TIMESTAMP{static_cast<ISC_DATE>(date + kOleToIscDays), static_cast<ISC_TIME>(time)};
}

// The inverse of toIscTimestamp. Before day zero the fraction is subtracted, so date 15017 with
// time 216000000 comes back as -1.25 and not as -0.75.
double fromIscTimestamp(ISC_DATE date, ISC_TIME time) {
    const double days = static_cast<double>(date) - kOleToIscDays;
    const double fraction = static_cast<double>(time) / kIscTimeUnitsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

// Expects the type without its nullable bit, as describe stores it. The server keeps NUMERIC and
// DECIMAL columns as integers with a scale, so an integer type with a non-zero scale is reported
// as fixed point; blobs of subtype 1 hold text.
TFieldType fieldTypeOf(unsigned type, int scale, int subType) {
    switch (type) {
        case SQL_TEXT: return TFieldType::ftFixedChar;
        case SQL_VARYING: return TFieldType::ftString;
        case SQL_SHORT: return scale ? TFieldType::ftBCD : TFieldType::ftSmallint;
        case SQL_LONG: return scale ? TFieldType::ftBCD : TFieldType::ftInteger;
        case SQL_INT64: return scale ? TFieldType::ftBCD : TFieldType::ftLargeint;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: return TFieldType::ftFloat;
        case SQL_TIMESTAMP: return TFieldType::ftTimeStamp;
        case SQL_TYPE_DATE: return TFieldType::ftDate;
        case SQL_TYPE_TIME: return TFieldType::ftTime;
        case SQL_BLOB: return subType == 1 ? TFieldType::ftMemo : TFieldType::ftBlob;
        case SQL_BOOLEAN: return TFieldType::ftBoolean;
        default: return TFieldType::ftUnknown;
    }
}

class FirebirdConnection;

// The layout of one message (input or output) as the server describes it.
struct MessageLayout {
    MessageLayout() = default;
    MessageLayout(const MessageLayout&) = delete;
    MessageLayout& operator=(const MessageLayout&) = delete;

    // One parameter or result column. The scale is negative for decimals (-2 means two of them),
    // the length is in bytes, and both offsets count from the start of the message buffer.
    struct Column {
        unsigned type = 0;
        int scale = 0;
        int subType = 0;
        unsigned length = 0;
        unsigned offset = 0;
        unsigned nullOffset = 0;
        std::string name;
    };
    std::vector<Column> columns;
    // One message, overwritten by each run or fetched row. Whatever has to outlast the next one
    // must be copied out, as readRow does.
    std::vector<unsigned char> buffer;
    // Kept beside the buffer because the server is given both on each run: the metadata tells it
    // how to read the bytes.
    TFbOwned<IMessageMetadata> metadata;

    void describe(TFbOwned<IMessageMetadata> described, bool withNames) {
        TFbStatus st;
        // Taken over before the first call that can fail, so the metadata has an owner when an
        // exception leaves this method.
        metadata = std::move(described);
        IMessageMetadata* meta = metadata.get();
        const unsigned count = meta->getCount(&st);
        columns.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            Column& c = columns[i];
            // The lowest bit only says whether the column may be null. Without it a nullable and a
            // non-nullable column match the same case of the type switches.
            c.type = meta->getType(&st, i) & ~1u;
            c.scale = meta->getScale(&st, i);
            c.subType = meta->getSubType(&st, i);
            c.length = meta->getLength(&st, i);
            c.offset = meta->getOffset(&st, i);
            c.nullOffset = meta->getNullOffset(&st, i);
            if (withNames) c.name = meta->getAlias(&st, i);
        }
        // Zero-filled and sized by the server's own figure, which covers the values, the null
        // flags and the padding between them.
        buffer.assign(meta->getMessageLength(&st), 0);
    }
    void setNull(const Column& c, bool isNull) {
        // The null flag is a 16-bit integer in the message: -1 for null, 0 for a value.
        const short flag = isNull ? -1 : 0;
        std::memcpy(&buffer[c.nullOffset], &flag, sizeof flag);
    }
    bool isNull(const Column& c) const {
        short flag = 0;
        std::memcpy(&flag, &buffer[c.nullOffset], sizeof flag);
        return flag != 0;
    }
    // Copies the bytes of v to the column's place without checking its size: T must be the exact
    // type the server expects there, which is why bindValue names it at each call. memcpy makes no
    // demand on the alignment of the offset.
    template <typename T>
    void put(const Column& c, T v) {
        std::memcpy(&buffer[c.offset], &v, sizeof v);
    }
    template <typename T>
    T get(const Column& c) const {
        T v;
        std::memcpy(&v, &buffer[c.offset], sizeof v);
        return v;
    }
};

class FirebirdStatement final : public IDbStatement {
public:
    FirebirdStatement(FirebirdConnection& owner, TFbOwned<IStatement> statement);
    ~FirebirdStatement() override;
    std::size_t paramCount() const override { return input_.columns.size(); }
    uint64_t execute(const std::vector<const TSimpleParam*>& params, TDataSet* result, TRowCount count) override;
    // The server's detailed plan; empty for a statement without one.
    std::string plan() const;

private:
    // Does the work of one execute. readOnly has an effect only when no transaction is open and a
    // short one has to be started.
    uint64_t runIn(const std::vector<const TSimpleParam*>& params, TDataSet* result, bool readOnly, TRowCount count);
    void bind(const std::vector<const TSimpleParam*>& params, ITransaction* tra);
    void bindValue(const MessageLayout::Column& c, const TSimpleParam& p, ITransaction* tra);
    void readRow(TDataSet& result, ITransaction* tra);
    std::string readBlob(ISC_QUAD id, ITransaction* tra);
    void describeResult(TDataSet& result);

    // The connection owns its statements and drops them in close, so the reference stays valid for
    // the statement's life.
    FirebirdConnection& owner_;
    TFbOwned<IStatement> statement_;
    // The server's statement kind. It decides whether a cursor is opened and whether a read-only
    // run may be tried first.
    unsigned type_ = 0;
    bool writes_ = false;  // a select seen to write; never again read-only
    MessageLayout input_;
    MessageLayout output_;
    // Null until the first run that asks for a result; afterwards shared with the data sets filled
    // from this statement.
    std::shared_ptr<const TFieldList> fields_;
};

// One attachment with at most one explicit transaction and a cache of prepared statements keyed by
// their text. A statement run while no transaction is open gets a short one through
// ScopedTransaction.
class FirebirdConnection final : public IDbConnection {
public:
    ~FirebirdConnection() override { close(); }

    void open(const TConnectionSettings& s) override {
        // Reopening starts from nothing: cached statements belong to the old attachment and could
        // not run on the new one.
        close();
        // Builds the client's host/port:database form, for example db1/3050:shop for host db1 and
        // port 3050. Without a host the database text is passed on as it is, and the port is not
        // used.
        const std::string database = s.host.empty()
                                         ? s.database
                                         : s.host + "/" + std::to_string(s.port) + ":" + s.database;
        TFbStatus st;
        try {
            TFbOwned<IXpbBuilder> dpb{master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0)};
            dpb->insertString(&st, isc_dpb_user_name, s.userName.c_str());
            dpb->insertString(&st, isc_dpb_password, s.password.c_str());
            if (!s.role.empty()) dpb->insertString(&st, isc_dpb_sql_role_name, s.role.c_str());
            dpb->insertString(&st, isc_dpb_lc_ctype, s.serverCharSet.empty() ? "WIN1251" : s.serverCharSet.c_str());
            dpb->insertInt(&st, isc_dpb_sql_dialect, s.sqlDialect);
            TFbOwned<IProvider> provider{master()->getDispatcher()};
            attachment_.reset(
                provider->attachDatabase(&st, database.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st)));
            // Stored only after the attach has succeeded; when it fails, the local owner gives the
            // provider up and the object stays closed.
            provider_ = std::move(provider);
            sqlDialect_ = static_cast<unsigned>(s.sqlDialect);
        } catch (const FbException& e) {
            raise(e);
        }
    }

    void close() override {
        // The order runs from the dependent to what it depends on: freeing statements and rolling
        // back need the attachment, and the attachment needs its provider. Each step has a status
        // of its own.
        statements_.clear();
        transaction_.endOrRelease([](ITransaction* tra) {
            TFbStatus st;
            tra->rollback(&st);
        });
        attachment_.endOrRelease([](IAttachment* attachment) {
            TFbStatus st;
            attachment->detach(&st);
        });
        provider_.reset();
    }

    void abandon() override {
        if (attachment_) {
            // Closes the client's side of the connection at once, so that
            // the roll back and the detach that follow fail without a round
            // trip: a server that has ended the attachment may leave a
            // request unanswered for good.
            TFbStatus st;
            try {
                // A failed cancel changes nothing about the plan: the close below still has to let
                // go of everything.
                attachment_->cancelOperation(&st, fb_cancel_abort);
            } catch (const FbException&) {
            }
        }
        close();
    }

    bool isOpen() const override { return static_cast<bool>(attachment_); }

    // The status of the connection's calls, made at the first: a connection
    // object asks nothing of the client library before it connects.
    ThrowStatusWrapper* status() {
        if (!status_) status_.emplace();
        return &status_->wrapper;
    }

    void startTransaction(const TTransactionOptions& options) override {
        // Transactions do not nest. With one already open the call does nothing, and the options
        // given here are not applied to it.
        if (transaction_) return;
        transaction_ = beginTransaction(options);
    }

    void commit() override { endTransaction(true); }
    void rollback() override { endTransaction(false); }
    bool inTransaction() const override { return static_cast<bool>(transaction_); }

    IDbStatement& prepare(const std::string& sql) override {
        // The key is the exact text, so two statements differing in one blank are prepared twice.
        // A hit needs no check for an open connection, because close empties the map.
        auto found = statements_.find(sql);
        if (found != statements_.end()) return *found->second;
        requireOpen();
        // The server prepares within a transaction. This uses the open one or a short one that
        // ends before the method returns.
        ScopedTransaction scoped(*this);
        TFbStatus st;
        TFbOwned<IStatement> statement;
        try {
            // Length 0 tells the client that the text ends at its terminator. Prefetching brings
            // the type and column descriptions along, so the statement's constructor need not ask
            // the server for them one by one.
            statement.reset(attachment_->prepare(&st, scoped.get(), 0, sql.c_str(), sqlDialect_,
                                                 IStatement::PREPARE_PREFETCH_METADATA));
        } catch (const FbException& e) {
            scoped.finish(false);
            raise(e);
        }
        // The short transaction can end before the statement is used, since a prepared statement
        // belongs to the attachment and not to the transaction.
        scoped.finish(true);
        auto stmt = std::make_unique<FirebirdStatement>(*this, std::move(statement));
        IDbStatement& ref = *stmt;
        // Entered last, so a text whose preparation or description failed is not cached. The
        // reference stays valid when the map grows, because the map holds only the pointer.
        statements_.emplace(sql, std::move(stmt));
        return ref;
    }

    std::size_t preparedCount() const override { return statements_.size(); }

    std::vector<TStatementPlan> preparedPlans() const override {
        std::vector<TStatementPlan> plans;
        plans.reserve(statements_.size());
        // Plans come in the map's order, which is not the order of preparation. A failure for one
        // statement ends the whole call.
        for (const auto& [sql, statement] : statements_) plans.push_back({sql, statement->plan()});
        return plans;
    }

    IAttachment* attachment() const { return attachment_.get(); }

    // The transaction a statement runs in: the open one, or a short one of
    // its own that commits when the statement is done.
    class ScopedTransaction {
    public:
        // A short transaction for a statement that only reads is read-only:
        // the server starts such a read-committed one without registering it
        // and its commit costs nothing.
        explicit ScopedTransaction(FirebirdConnection& c, bool readOnly = false) : connection_(c) {
            // With an explicit transaction open nothing is started here and own_ stays empty.
            // finish then leaves that transaction alone, and its end remains with the caller of
            // commit or rollback.
            if (!c.transaction_)
                own_ = readOnly ? c.beginTransaction(kReadOnly, sizeof kReadOnly)
                                : c.beginTransaction(kReadWrite, sizeof kReadWrite);
        }
        ScopedTransaction(const ScopedTransaction&) = delete;
        ScopedTransaction& operator=(const ScopedTransaction&) = delete;
        // A roll back never raises: finish raises only a failed commit.
        ~ScopedTransaction() { finish(false); }  // NOLINT(bugprone-exception-escape)
        ITransaction* get() const { return own_ ? own_.get() : connection_.transaction_.get(); }
        // Ends the own transaction; a failed end releases it.
        void finish(bool commit) {
            if (!own_) return;
            // Taking the transaction out of the member first makes finish work once: the
            // destructor's call after an explicit finish returns at the check above.
            TFbOwned<ITransaction> tra = std::move(own_);
            ThrowStatusWrapper* st = connection_.status();
            try {
                tra.end([&](ITransaction* t) {
                    if (commit) t->commit(st);
                    else t->rollback(st);
                });
            } catch (const FbException& e) {
                // A failed commit means lost work and must reach the caller; a failed roll back is
                // dropped so that it does not hide the error that led to it.
                if (commit) raise(e, true);
            }
        }

    private:
        FirebirdConnection& connection_;
        TFbOwned<ITransaction> own_;
    };

private:
    void requireOpen() const {
        if (!attachment_) throw EDatabaseError("The database connection is not open.");
    }

    // The parameter blocks of the two transactions statements start on
    // their own, made once.
    static constexpr unsigned char kReadWrite[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                                   isc_tpb_rec_version, isc_tpb_wait};
    // The same bytes transactionParameters builds for TTransactionOptions::ReadOnly(), as the
    // block above matches the default options. A change there has to be repeated here if
    // statements outside a transaction are to behave alike.
    static constexpr unsigned char kReadOnly[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                                  isc_tpb_rec_version, isc_tpb_wait};

    TFbOwned<ITransaction> beginTransaction(const TTransactionOptions& options) {
        const std::vector<unsigned char> tpb = transactionParameters(options);
        return beginTransaction(tpb.data(), tpb.size());
    }
    // Starts a transaction and hands it to the caller without touching transaction_. That lets
    // startTransaction and ScopedTransaction share it.
    TFbOwned<ITransaction> beginTransaction(const unsigned char* tpb, std::size_t length) {
        requireOpen();
        try {
            return TFbOwned<ITransaction>{attachment_->startTransaction(status(), static_cast<unsigned>(length), tpb)};
        } catch (const FbException& e) {
            raise(e);
        }
    }

    void endTransaction(bool commit) {
        if (!transaction_) return;
        // Emptied before the end is tried, so inTransaction is false afterwards whether the end
        // succeeds or fails, and a new transaction can be started.
        TFbOwned<ITransaction> tra = std::move(transaction_);
        try {
            tra.end([&](ITransaction* t) {
                if (commit) t->commit(status());
                else t->rollback(status());
            });
        } catch (const FbException& e) {
            // The server keeps the transaction when a commit fails; roll it
            // back so that nothing of it stays half-done.
            tra.endOrRelease([](ITransaction* t) {
                TFbStatus st2;
                t->rollback(&st2);
            });
            raise(e, commit);
        }
    }

    // Every call clears its status first, so a connection uses one for all
    // its calls (making one costs an allocation under a lock).
    std::optional<TFbStatus> status_;
    TFbOwned<IProvider> provider_;
    TFbOwned<IAttachment> attachment_;
    TFbOwned<ITransaction> transaction_;
    // Remembered from open, because each prepare has to name the dialect again.
    unsigned sqlDialect_ = 1;
    std::unordered_map<std::string, std::unique_ptr<FirebirdStatement>> statements_;
};

// A failure here leaves the statement to its owner, which releases it.
FirebirdStatement::FirebirdStatement(FirebirdConnection& owner, TFbOwned<IStatement> statement)
    : owner_(owner), statement_(std::move(statement)) {
    TFbStatus st;
    try {
        // The input is described without names because values are bound by position; the output
        // needs them as field names.
        type_ = statement_->getType(&st);
        input_.describe(TFbOwned<IMessageMetadata>{statement_->getInputMetadata(&st)}, false);
        output_.describe(TFbOwned<IMessageMetadata>{statement_->getOutputMetadata(&st)}, true);
    } catch (const FbException& e) {
        raise(e);
    }
}

FirebirdStatement::~FirebirdStatement() {
    statement_.endOrRelease([](IStatement* statement) {
        TFbStatus st;
        statement->free(&st);
    });
}

std::string FirebirdStatement::plan() const {
    TFbStatus st;
    try {
        // The second argument asks for the detailed form of the plan. A null text, which a
        // statement without a plan gives, becomes an empty string.
        const char* text = statement_->getPlan(&st, true);
        return text ? text : "";
    } catch (const FbException& e) {
        raise(e);
    }
}

uint64_t FirebirdStatement::execute(const std::vector<const TSimpleParam*>& params, TDataSet* result, TRowCount count) {
    // A select outside a transaction runs read-only until it turns out to
    // write (a selectable procedure may); then it runs read-write for good.
    if (type_ == isc_info_sql_stmt_select && !writes_ && !owner_.inTransaction()) {
        try {
            return runIn(params, result, true, count);
        } catch (const FbException& e) {
            // Only a refusal to write leads to a second try; other server errors are final. An
            // EDatabaseError, such as a missing parameter value, passes both handlers unchanged.
            if (codesOf(e.getStatus()->getErrors(), false).kind != TDbErrorKind::ReadOnlyRefusal) raise(e);
            // Remembered for later runs, which skip the vain first try. Running again repeats no
            // work in the database: runIn has rolled the first attempt back, and it clears the
            // result's rows before it fills them.
            writes_ = true;
        }
    }
    try {
        return runIn(params, result, false, count);
    } catch (const FbException& e) {
        raise(e);
    }
}

// Executes the statement and reads its rows; an FbException leaves with
// the own transaction rolled back.
uint64_t FirebirdStatement::runIn(const std::vector<const TSimpleParam*>& params, TDataSet* result, bool readOnly,
                                  TRowCount count) {
    FirebirdConnection::ScopedTransaction scoped(owner_, readOnly);
    ITransaction* tra = scoped.get();
    ThrowStatusWrapper* st = owner_.status();
    uint64_t affected = 0;
    try {
        // Has to come after the start of the transaction, because blob parameters are created
        // inside it.
        bind(params, tra);
        IMessageMetadata* in = input_.columns.empty() ? nullptr : input_.metadata.get();
        void* inBuf = input_.columns.empty() ? nullptr : input_.buffer.data();
        const bool selects = type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd;
        // Prepared before the rows are read, so a select that finds nothing still leaves an active
        // data set with its columns, and rows of an earlier run are gone.
        if (result) {
            describeResult(*result);
            result->clearRows();
            result->setActive(true);
        }
        if (selects) {
            TFbOwned<IResultSet> cursor{statement_->openCursor(st, tra, in, inBuf, output_.metadata.get(), 0)};
            while (cursor->fetchNext(st, output_.buffer.data()) == IStatus::RESULT_OK) {
                // Without a result one fetch is enough to make the server start on the rows; the
                // rest are not read.
                if (!result) break;
                readRow(*result, tra);
            }
            cursor.end([&](IResultSet* rows) { rows->close(st); });
        } else {
            // A statement that is not a select can still give back one row, for example an insert
            // with RETURNING or a procedure call. It arrives in the output message without a
            // cursor.
            const bool returns = !output_.columns.empty();
            statement_->execute(st, tra, in, inBuf, returns ? output_.metadata.get() : nullptr,
                                returns ? output_.buffer.data() : nullptr);
            // Asked only here, so a select reports 0 even when the caller wants a count.
            if (count == TRowCount::Count) affected = statement_->getAffectedRecords(st);
            if (result && returns) readRow(*result, tra);
        }
        // Appending may leave the position elsewhere; readers start at the first row.
        if (result) result->first();
    } catch (...) {
        // Catches everything, so a value refused by bind ends the short transaction just as a
        // server error does. The original exception then goes on to execute.
        scoped.finish(false);
        throw;
    }
    // Commits after the rows are read, since blobs are fetched through the same transaction. A
    // commit that fails here raises although the statement itself had succeeded.
    scoped.finish(true);
    return affected;
}

// The columns are those of the prepared statement: described once, and
// the one list shared by every result.
void FirebirdStatement::describeResult(TDataSet& result) {
    if (!fields_) {
        std::vector<TFieldDef> defs;
        defs.reserve(output_.columns.size());
        // The data set counts decimals upwards, so the server's scale of -2 is passed on as 2.
        for (const auto& c : output_.columns)
            defs.push_back({c.name, fieldTypeOf(c.type, c.scale, c.subType), static_cast<int>(c.length), -c.scale});
        fields_ = std::make_shared<const TFieldList>(std::move(defs));
    }
    result.setFields(fields_);
}

void FirebirdStatement::bind(const std::vector<const TSimpleParam*>& params, ITransaction* tra) {
    for (std::size_t i = 0; i < input_.columns.size(); ++i) {
        const auto& c = input_.columns[i];
        // A list that is too short counts as missing values, just like a null pointer in it.
        // Surplus entries are not looked at.
        const TSimpleParam* p = i < params.size() ? params[i] : nullptr;
        if (!p) throw EDatabaseError("No value for parameter " + std::to_string(i + 1) + ".");
        if (p->value().isClear()) {
            // The old bytes of the value stay in the buffer; with the flag set the server does not
            // read them.
            input_.setNull(c, true);
            continue;
        }
        // The buffer still holds the flag of the previous run, so it must be reset for each value
        // that is not null.
        input_.setNull(c, false);
        bindValue(c, *p, tra);
    }
}

void FirebirdStatement::bindValue(const MessageLayout::Column& c, const TSimpleParam& p, ITransaction* tra) {
    const TVariant& v = p.value();
    // The integer the server stores for a number: for a column with two decimals 12.34 becomes
    // 1234. Used by the three integer types, whose scale may be 0.
    auto scaled = [&]() -> int64_t {
        if (c.scale == 0) return v.asInt64();
        const int64_t factor = powerOfTen(-c.scale);
        if (v.type() == TVarType::varCurrency) {
            // Already exact with four decimals; rescale without floating point.
            const int64_t s = v.asCurrency().scaled;
            // With four or more decimals in the column this is a plain multiplication: 12.34 is
            // held as 123400, and six decimals give 123400 * 100 = 12340000.
            if (factor >= 10000) return s * (factor / 10000);
            const int64_t divisor = 10000 / factor;
            // With fewer decimals the surplus digits are rounded, halves away from zero: 1.2350 is
            // held as 12350, and for two decimals 12350 / 100 = 123.5 becomes 124, that is 1.24.
            return static_cast<int64_t>(std::llround(static_cast<double>(s) / static_cast<double>(divisor)));
        }
        if (v.isInteger()) return v.asInt64() * factor;
        // Rounded and not cut off, because a double often lies just below the decimal number it
        // stands for.
        return static_cast<int64_t>(std::llround(v.asDouble() * static_cast<double>(factor)));
    };
    switch (c.type) {
        case SQL_VARYING:
        case SQL_TEXT: {
            const std::string text = v.asString();
            // Compares bytes with bytes. Longer text is refused and not shortened; copying it
            // would run over the neighbouring columns in the buffer.
            if (text.size() > c.length)
                throw EDatabaseError("Text of " + std::to_string(text.size()) +
                                     " characters does not fit a parameter of " + std::to_string(c.length) + ".");
            // A VARCHAR starts with its length in two bytes and the text follows. A CHAR has no
            // length, so the rest of its width is filled with blanks.
            if (c.type == SQL_VARYING) {
                input_.put<uint16_t>(c, static_cast<uint16_t>(text.size()));
                std::memcpy(&input_.buffer[c.offset + 2], text.data(), text.size());
            } else {
                std::memset(&input_.buffer[c.offset], ' ', c.length);
                std::memcpy(&input_.buffer[c.offset], text.data(), text.size());
            }
            break;
        }
        case SQL_SHORT: input_.put<int16_t>(c, static_cast<int16_t>(scaled())); break;
        case SQL_LONG: input_.put<int32_t>(c, static_cast<int32_t>(scaled())); break;
        case SQL_INT64: input_.put<int64_t>(c, scaled()); break;
        case SQL_FLOAT: input_.put<float>(c, static_cast<float>(v.asDouble())); break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            // A currency value converts exactly from its four-decimal form.
            input_.put<double>(c, v.asDouble());
            break;
        case SQL_TIMESTAMP: input_.put<ISC_TIMESTAMP>(c, toIscTimestamp(v.asDateTime())); break;
        case SQL_TYPE_DATE: input_.put<ISC_DATE>(c, toIscTimestamp(std::floor(v.asDateTime())).timestamp_date); break;
        case SQL_TYPE_TIME: {
            const double t = v.asDateTime();
            input_.put<ISC_TIME>(c, toIscTimestamp(t - std::floor(t)).timestamp_time);
            break;
        }
        case SQL_BOOLEAN: input_.put<FB_BOOLEAN>(c, v.asBoolean() ? FB_TRUE : FB_FALSE); break;
        case SQL_BLOB: {
            const std::string bytes = v.asString();
            TFbStatus st;
            ISC_QUAD id{};
            // The message carries only the blob's id, which this call fills in; the content
            // travels separately, in the same transaction as the statement.
            TFbOwned<IBlob> blob{owner_.attachment()->createBlob(&st, tra, &id, 0, nullptr)};
            // 70000 bytes go out as segments of 32768, 32768 and 4464. An empty value writes no
            // segment and gives an empty blob, not a null.
            for (std::size_t at = 0; at < bytes.size(); at += kBlobSegment) {
                const auto n = static_cast<unsigned>(std::min<std::size_t>(kBlobSegment, bytes.size() - at));
                blob->putSegment(&st, n, bytes.data() + at);
            }
            // Closing completes the blob on the server, so it comes before the statement that
            // refers to the id.
            blob.end([&](IBlob* written) { written->close(&st); });
            input_.put<ISC_QUAD>(c, id);
            break;
        }
        default:
            throw EDatabaseError("Parameter of an unsupported type " + std::to_string(c.type) + ".");
    }
}

std::string FirebirdStatement::readBlob(ISC_QUAD id, ITransaction* tra) {
    TFbStatus st;
    TFbOwned<IBlob> blob{owner_.attachment()->openBlob(&st, tra, &id, 0, nullptr)};
    std::string bytes;
    char chunk[kBlobSegment];
    for (;;) {
        unsigned got = 0;
        const int rc = blob->getSegment(&st, sizeof chunk, chunk, &got);
        // RESULT_SEGMENT means that the segment was larger than the chunk and continues with the
        // next call, so its bytes count as well. Any other code ends the reading.
        if (rc != IStatus::RESULT_OK && rc != IStatus::RESULT_SEGMENT) break;
        bytes.append(chunk, got);
    }
    blob.end([&](IBlob* read) { read->close(&st); });
    return bytes;
}

// Copies the current output message into a new row. The values follow the order of the output
// columns, the same order describeResult gives the fields.
void FirebirdStatement::readRow(TDataSet& result, ITransaction* tra) {
    std::vector<TVariant> row;
    row.reserve(output_.columns.size());
    for (const auto& c : output_.columns) {
        // Looked at before the value, since the bytes of a null column mean nothing.
        if (output_.isNull(c)) {
            row.push_back(TVariant::null());
            continue;
        }
        // Undoes the scale: a stored 1234 with scale -2 becomes the double 12.34. Without a scale
        // the value stays an integer, with no detour through floating point.
        auto fixed = [&](int64_t raw) -> TVariant {
            if (c.scale == 0) return TVariant(raw);
            return TVariant(static_cast<double>(raw) / static_cast<double>(powerOfTen(-c.scale)));
        };
        switch (c.type) {
            case SQL_VARYING: {
                const auto n = output_.get<uint16_t>(c);
                row.emplace_back(std::string(reinterpret_cast<const char*>(&output_.buffer[c.offset + 2]), n));
                break;
            }
            case SQL_TEXT:
                // Takes the full width, so the blanks that pad a CHAR value stay in the text.
                row.emplace_back(std::string(reinterpret_cast<const char*>(&output_.buffer[c.offset]), c.length));
                break;
            case SQL_SHORT:
                // Without a scale the value keeps its own integer width instead of being widened
                // to 64 bits by fixed.
                row.push_back(c.scale ? fixed(output_.get<int16_t>(c)) : TVariant(output_.get<int16_t>(c)));
                break;
            case SQL_LONG:
                row.push_back(c.scale ? fixed(output_.get<int32_t>(c)) : TVariant(output_.get<int32_t>(c)));
                break;
            case SQL_INT64: row.push_back(fixed(output_.get<int64_t>(c))); break;
            case SQL_FLOAT: row.emplace_back(static_cast<double>(output_.get<float>(c))); break;
            case SQL_DOUBLE:
            case SQL_D_FLOAT: row.emplace_back(output_.get<double>(c)); break;
            case SQL_TIMESTAMP: {
                const auto ts = output_.get<ISC_TIMESTAMP>(c);
                row.push_back(TVariant::fromDate(fromIscTimestamp(ts.timestamp_date, ts.timestamp_time)));
                break;
            }
            case SQL_TYPE_DATE: row.push_back(TVariant::fromDate(fromIscTimestamp(output_.get<ISC_DATE>(c), 0))); break;
            case SQL_TYPE_TIME:
                // A time alone is a fraction of a day: 216000000 units give 0.25, six in the
                // morning.
                row.push_back(TVariant::fromDate(static_cast<double>(output_.get<ISC_TIME>(c)) / kIscTimeUnitsPerDay));
                break;
            case SQL_BOOLEAN: row.emplace_back(output_.get<FB_BOOLEAN>(c) != FB_FALSE); break;
            // Each blob that is not null is opened and read in full while the cursor stands on its
            // row, so wide selects over blobs cost extra requests per row.
            case SQL_BLOB: row.emplace_back(readBlob(output_.get<ISC_QUAD>(c), tra)); break;
            // The types that end here are those fieldTypeOf reports as ftUnknown; the column stays
            // in the row so that the others keep their positions.
            default: row.push_back(TVariant::null()); break;
        }
    }
    result.appendRow(std::move(row));
}

}  // namespace

// The connection is returned closed; the client library is first needed by open, so creating the
// object works on a machine without it.
std::unique_ptr<IDbConnection> CreateFirebirdConnection() { return std::make_unique<FirebirdConnection>(); }

}  // namespace plexa::data
