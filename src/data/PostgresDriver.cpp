// The PostgreSQL dialect, through libpq. Values travel as text (bytea
// parameters as raw bytes); the server converts texts between its own
// encoding and Windows-1251, the encoding of every text in the library.
#include <libpq-fe.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "data/DbDriver.h"
#include "data/DbErrorCodes.h"

namespace plexa::data {
namespace {

// Type identifiers of the built-in types, fixed by the server's catalogue.
enum : Oid {
    kBoolOid = 16,
    kByteaOid = 17,
    kCharOid = 18,
    kNameOid = 19,
    kInt8Oid = 20,
    kInt2Oid = 21,
    kInt4Oid = 23,
    kTextOid = 25,
    kOidOid = 26,
    kFloat4Oid = 700,
    kFloat8Oid = 701,
    kBpcharOid = 1042,
    kVarcharOid = 1043,
    kDateOid = 1082,
    kTimeOid = 1083,
    kTimestampOid = 1114,
    kTimestampTzOid = 1184,
    kNumericOid = 1700,
};

constexpr int kVarHeaderSize = 4;  // typmod of character and numeric types counts this header
// The SQLSTATE of a saved plan whose result no longer fits the tables.
constexpr const char* kFeatureNotSupported = "0A000";

// Strips the newline libpq puts at the end of its messages; a null or blank text gives a fixed
// message, so an error is never empty.
std::string trimmedMessage(const char* text) {
    std::string message = text ? text : "";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message.empty() ? std::string("Unknown database error.") : message;
}

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A null result counts as failed, because libpq reports it as a fatal error. So does an empty
// query, whose status is neither of the two accepted here.
bool succeeded(const PGresult* r) {
    const ExecStatusType status = PQresultStatus(r);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// Empty when there is no result or the failure carries no SQLSTATE, as when the client library
// itself reports the error.
std::string sqlState(const PGresult* r) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return state ? state : "";
}

// ---- values to text -------------------------------------------------------

std::string doubleText(double v) {
    // Handled before to_chars, so that the special values have the same spellings that
    // doubleFromText reads back.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    // Writes the shortest text that reads back as the same double, whatever the locale: 0.1 gives
    // "0.1".
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return std::string(buffer, end);
}

// The amount is held in ten-thousandths and written without passing through a double: -12345 gives
// "-1.2345". The sign is written apart, or -5000 would lose it, since its whole part is 0
// ("-0.5000"). Negating as unsigned keeps the smallest int64 from overflowing.
std::string currencyText(TCurrency c) {
    const bool negative = c.scaled < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(c.scaled) : static_cast<uint64_t>(c.scaled);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%llu.%04llu", negative ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 10000), static_cast<unsigned long long>(magnitude % 10000));
    return buffer;
}

// Year 0 is written as 0001 with BC and year -43 as 0044 with BC; readTimestamp applies the
// reverse rule.
std::string dateText(const dates::DateParts& p) {
    char buffer[32];
    // Years before 1 are written as the server expects them: counted back, with BC.
    const int year = p.year > 0 ? p.year : 1 - p.year;
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d%s", year, p.month, p.day, p.year > 0 ? "" : " BC");
    return buffer;
}

std::string timeText(const dates::DateParts& p) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%03d", p.hour, p.minute, p.second, p.millisecond);
    return buffer;
}

// The era has to follow the time, so the BC that dateText appended is cut off and put back at the
// end: "0044-03-15 12:00:00.000 BC".
std::string timestampText(dates::TDateTime value) {
    const dates::DateParts p = dates::decode(value);
    std::string text = dateText(p);
    const bool bc = text.size() > 3 && text.compare(text.size() - 3, 3, " BC") == 0;
    if (bc) text.resize(text.size() - 3);
    return text + " " + timeText(p) + (bc ? " BC" : "");
}

// The text of a value as the server reads it, whatever type it is bound to.
std::string literalOf(const TVariant& v) {
    switch (v.type()) {
        case TVarType::varBoolean: return v.asBoolean() ? "true" : "false";
        case TVarType::varDouble: return doubleText(v.asDouble());
        case TVarType::varCurrency: return currencyText(v.asCurrency());
        case TVarType::varDate: return timestampText(v.asDateTime());
        default: return v.asString();
    }
}

// The text of a value for a parameter of the given server type.
std::string parameterText(const TVariant& v, Oid type) {
    // The server's type, learned when the statement was prepared, decides the form, and the value
    // is converted to it. An Int64 bound to a timestamp parameter is therefore sent as a date and
    // time, not as a number.
    switch (type) {
        case kBoolOid: return v.asBoolean() ? "true" : "false";
        case kInt2Oid:
        case kInt4Oid:
        case kInt8Oid:
        case kOidOid: return std::to_string(v.asInt64());
        case kFloat4Oid:
        case kFloat8Oid:
            // A currency amount keeps its four decimals as written digits instead of going through
            // a double.
            return v.type() == TVarType::varCurrency ? currencyText(v.asCurrency()) : doubleText(v.asDouble());
        case kNumericOid:
            // A string is turned into a number here, so the server receives the form doubleText
            // writes and not the caller's own spelling.
            if (v.type() == TVarType::varString) return doubleText(v.asDouble());
            return literalOf(v);
        case kTimestampOid:
        case kTimestampTzOid: return timestampText(v.asDateTime());
        // The time of day is dropped before decoding, so it can't influence the date.
        case kDateOid: return dateText(dates::decode(dates::dateOf(v.asDateTime())));
        case kTimeOid: {
            const double t = v.asDateTime();
            // Before day zero the fraction still counts forward from midnight, hence the absolute
            // value: -1.25 gives 0.25, which is 06:00:00.000.
            return timeText(dates::decode(std::fabs(t - std::trunc(t))));
        }
        case kTextOid:
        case kVarcharOid:
        case kBpcharOid:
        case kNameOid:
        case kCharOid: return v.asString();
        default: return literalOf(v);
    }
}

// ---- text to values -------------------------------------------------------

// Reads digits [at, at+count) as a number; false when any is not a digit.
bool readNumber(const char* text, std::size_t length, std::size_t at, std::size_t count, int& out) {
    // The bounds are checked before the text is touched, so callers may pass positions beyond its
    // end.
    if (at + count > length) return false;
    const auto r = std::from_chars(text + at, text + at + count, out);
    // The conversion stops at the first character it can't use: "1:" yields 1 but ends one short
    // of the two characters asked for, and is refused.
    return r.ec == std::errc() && r.ptr == text + at + count;
}

// Seconds since midnight of "hh:mm:ss[.ffffff]"; the length read is returned through used.
bool readTimeOfDay(const char* text, std::size_t length, double& seconds, std::size_t& used) {
    int h = 0, m = 0, s = 0;
    // The length test stands before the first separator is read; with at least 8 characters, every
    // fixed position below exists.
    if (!readNumber(text, length, 0, 2, h) || length < 8 || text[2] != ':' || !readNumber(text, length, 3, 2, m) ||
        text[5] != ':' || !readNumber(text, length, 6, 2, s))
        return false;
    used = 8;
    double fraction = 0;
    if (used < length && text[used] == '.') {
        double scale = 0.1;
        // Each further digit weighs a tenth of the one before: ".25" adds 2 * 0.1 and 5 * 0.01.
        // For "06:30:15.25" the result is 23415.25 seconds with 11 characters used.
        for (++used; used < length && text[used] >= '0' && text[used] <= '9'; ++used, scale /= 10)
            fraction += (text[used] - '0') * scale;
    }
    seconds = h * 3600.0 + m * 60.0 + s + fraction;
    return true;
}

// "yyyy-mm-dd[ hh:mm:ss[.ffffff]][+zz[:zz]][ BC]" in the ISO date style.
bool readTimestamp(const char* text, std::size_t length, dates::TDateTime& out) {
    // The era is cut off first, so that the rest has one layout for both eras.
    const bool beforeChrist = std::string_view(text, length).ends_with(" BC");
    if (beforeChrist) length -= 3;
    // The first dash fixes all later positions, because a year may have more than four digits. In
    // "12026-01-05" it is at 5, the month at 6 and the day at 9.
    const std::size_t dash = std::string_view(text, length).find('-', 1);
    int year = 0, month = 0, day = 0;
    if (dash == std::string_view::npos || !readNumber(text, length, 0, dash, year) ||
        !readNumber(text, length, dash + 1, 2, month) || dash + 3 >= length || text[dash + 3] != '-' ||
        !readNumber(text, length, dash + 4, 2, day))
        return false;
    // There is no year 0 in the server's texts: 1 BC becomes year 0 and 44 BC becomes -43.
    if (beforeChrist) year = 1 - year;
    const auto date = dates::tryEncodeDate(year, month, day);
    if (!date) return false;
    double seconds = 0;
    std::size_t used = 0;
    // In "2024-05-17 06:00:00" the dash is at 4 and the time starts at 11. A plain date ends
    // before that position and stands for midnight. Text after the time, such as a zone offset,
    // isn't read, so the result is the clock time the server printed.
    const std::size_t timeAt = dash + 7;
    if (timeAt < length && !readTimeOfDay(text + timeAt, length - timeAt, seconds, used)) return false;
    const double time = seconds / 86400.0;
    // On negative days the time is subtracted, since the fraction's size counts forward from
    // midnight: day -2 at 06:00 is -2.25. parameterText undoes this with its absolute value.
    out = *date >= 0 ? *date + time : *date - time;
    return true;
}

// The type of the column as declared. valueOf picks each value's own type separately, so a change
// to one mapping has to be weighed against the other.
TFieldType fieldTypeOf(Oid type, int typmod) {
    switch (type) {
        case kBoolOid: return TFieldType::ftBoolean;
        case kByteaOid: return TFieldType::ftBlob;
        case kInt2Oid: return TFieldType::ftSmallint;
        case kInt4Oid: return TFieldType::ftInteger;
        case kInt8Oid:
        case kOidOid: return TFieldType::ftLargeint;
        case kFloat4Oid:
        case kFloat8Oid: return TFieldType::ftFloat;
        case kNumericOid:
            // A numeric declared without precision has a typmod of -1, so its scale is unknown and
            // the column is taken as floating point.
            if (typmod < kVarHeaderSize) return TFieldType::ftFloat;
            // The low 16 bits hold the scale: numeric(10,2) becomes ftBCD, while numeric(10,0) has
            // no decimals and becomes ftLargeint.
            return ((typmod - kVarHeaderSize) & 0xFFFF) ? TFieldType::ftBCD : TFieldType::ftLargeint;
        case kBpcharOid:
        case kCharOid: return TFieldType::ftFixedChar;
        case kTextOid: return TFieldType::ftMemo;
        case kDateOid: return TFieldType::ftDate;
        case kTimeOid: return TFieldType::ftTime;
        case kTimestampOid:
        case kTimestampTzOid: return TFieldType::ftTimeStamp;
        default: return TFieldType::ftString;
    }
}

TFieldDef fieldDefOf(const PGresult* r, int column) {
    const Oid type = PQftype(r, column);
    const int typmod = PQfmod(r, column);
    TFieldDef def{PQfname(r, column), fieldTypeOf(type, typmod), 0, 0};
    // A varchar(20) arrives with typmod 24 and gets size 20; without a declared length the size
    // stays 0.
    if ((type == kVarcharOid || type == kBpcharOid) && typmod >= kVarHeaderSize) def.size = typmod - kVarHeaderSize;
    // The precision is in the upper half and the scale in the lower. For numeric(10,2) the typmod
    // is 655366; less the header it is 10 * 65536 + 2, giving size 10 and scale 2.
    if (type == kNumericOid && typmod >= kVarHeaderSize) {
        def.size = ((typmod - kVarHeaderSize) >> 16) & 0xFFFF;
        def.scale = (typmod - kVarHeaderSize) & 0xFFFF;
    }
    return def;
}

[[noreturn]] void unreadable(const char* text, Oid type) {
    throw EDatabaseError("Cannot read the value '" + std::string(text) + "' of type " + std::to_string(type) + ".");
}

// The whole text must be used up and fit an int64; anything else is raised as unreadable instead
// of being cut short.
int64_t integerText(const char* text, std::size_t length, Oid type) {
    int64_t v = 0;
    const auto r = std::from_chars(text, text + length, v);
    if (r.ec != std::errc() || r.ptr != text + length) unreadable(text, type);
    return v;
}

double doubleFromText(const char* text, std::size_t length, Oid type) {
    const std::string_view s(text, length);
    if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (s == "Infinity") return std::numeric_limits<double>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
    double v = 0;
    const auto r = std::from_chars(text, text + length, v);
    if (r.ec != std::errc() || r.ptr != text + length) unreadable(text, type);
    return v;
}

// Whole numbers are kept as integers only when the column declares no decimals. An undeclared
// numeric gives the integer 42 for "42" and the double 42.5 for "42.5", while a numeric(10,2)
// gives a double even for "42.00".
TVariant numericValue(const char* text, std::size_t length, int typmod) {
    const bool scaled = typmod >= kVarHeaderSize && ((typmod - kVarHeaderSize) & 0xFFFF) != 0;
    if (!scaled && !std::memchr(text, '.', length)) {
        int64_t v = 0;
        // A number too big for int64 fails here and falls through to the double below.
        const auto r = std::from_chars(text, text + length, v);
        if (r.ec == std::errc() && r.ptr == text + length) return TVariant(v);
    }
    return TVariant(doubleFromText(text, length, kNumericOid));
}

TVariant valueOf(const PGresult* r, int row, int column) {
    // This has to be asked first, because libpq returns an empty text for NULL, the same as for an
    // empty string.
    if (PQgetisnull(r, row, column)) return TVariant::null();
    const char* text = PQgetvalue(r, row, column);
    const auto length = static_cast<std::size_t>(PQgetlength(r, row, column));
    const Oid type = PQftype(r, column);
    switch (type) {
        case kBoolOid: return TVariant(text[0] == 't');
        case kInt2Oid: return TVariant(static_cast<int16_t>(integerText(text, length, type)));
        case kInt4Oid: return TVariant(static_cast<int32_t>(integerText(text, length, type)));
        case kInt8Oid:
        case kOidOid: return TVariant(integerText(text, length, type));
        case kFloat4Oid:
        case kFloat8Oid: return TVariant(doubleFromText(text, length, type));
        case kNumericOid: return numericValue(text, length, PQfmod(r, column));
        case kDateOid:
        case kTimestampOid:
        case kTimestampTzOid: {
            dates::TDateTime when = 0;
            if (!readTimestamp(text, length, when)) unreadable(text, type);
            return TVariant::fromDate(when);
        }
        case kTimeOid: {
            double seconds = 0;
            std::size_t used = 0;
            if (!readTimeOfDay(text, length, seconds, used)) unreadable(text, type);
            // A time is a fraction of day zero: "06:00:00" is 21600 seconds, so 0.25.
            return TVariant::fromDate(seconds / 86400.0);
        }
        case kByteaOid: {
            std::size_t size = 0;
            // Decodes both of the server's text forms of bytea, hex and escape, into memory
            // allocated by libpq, which must be freed with PQfreemem.
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
            if (!bytes) throw EDatabaseError("Out of memory while reading a binary value.");
            // The size is passed explicitly, because the bytes may include zeros.
            std::string value(reinterpret_cast<const char*>(bytes), size);
            PQfreemem(bytes);
            return TVariant(std::move(value));
        }
        default: return TVariant(std::string(text, length));
    }
}

// ---- connection and statements ---------------------------------------------

class PostgresConnection;

// One statement kept prepared in the server's session under its own name. It is created by
// PostgresConnection::prepare, which calls prepareOnServer before handing it out, and lives until
// that connection closes.
class PostgresStatement final : public IDbStatement {
public:
    PostgresStatement(PostgresConnection& owner, std::string name, std::string sql)
        : owner_(owner), name_(std::move(name)), sql_(std::move(sql)) {}
    // Prepares the text on the server and learns the parameter types.
    void prepareOnServer();
    std::size_t paramCount() const override { return paramTypes_.size(); }
    uint64_t execute(const std::vector<const TSimpleParam*>& params, TDataSet* result, TRowCount count) override;

private:
    // Sends the values to the saved plan, inside a savepoint when a transaction is open.
    Result runOnServer(const std::vector<const TSimpleParam*>& params);
    static void readResult(const PGresult* r, TDataSet& result);

    // The connection owns this statement, so the reference outlives it.
    PostgresConnection& owner_;
    std::string name_;
    std::string sql_;
    // In order of the parameters, as the server inferred them; empty until prepareOnServer has
    // run.
    std::vector<Oid> paramTypes_;
};

// Owns the libpq connection and the statements prepared on it. Its own commands go through exec,
// while the statements go through guarded, which keeps an open transaction usable after a failure.
class PostgresConnection final : public IDbConnection {
public:
    ~PostgresConnection() override { close(); }

    void open(const TConnectionSettings& s) override {
        close();
        const std::string port = s.port > 0 ? std::to_string(s.port) : std::string();
        const std::string encoding = s.serverCharSet.empty() ? std::string("WIN1251") : s.serverCharSet;
        std::vector<const char*> keys, values;
        auto add = [&](const char* key, const std::string& value) {
            // Empty settings are left out, so libpq applies its own defaults to them. The pointers
            // refer to the caller's settings and to the local strings, which must live until the
            // connect call returns.
            if (value.empty()) return;
            keys.push_back(key);
            values.push_back(value.c_str());
        };
        add("host", s.host);
        add("port", port);
        add("dbname", s.database);
        add("user", s.userName);
        add("password", s.password);
        add("client_encoding", encoding);
        keys.push_back(nullptr);
        values.push_back(nullptr);
        // expand_dbname 0: the database name is a name, never read as connection options.
        conn_ = PQconnectdbParams(keys.data(), values.data(), 0);
        if (!conn_) throw EDatabaseError("Out of memory while connecting to the database.");
        // Even a failed attempt returns a connection object. Its message has to be copied before
        // PQfinish frees it.
        if (PQstatus(conn_) != CONNECTION_OK) {
            const std::string message = trimmedMessage(PQerrorMessage(conn_));
            PQfinish(conn_);
            conn_ = nullptr;
            throw EDatabaseError(message);
        }
        // Without a processor of its own, libpq prints the server's notices to stderr.
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
        // A session that can't be set up is closed again, so isOpen doesn't report a
        // half-configured connection.
        try {
            // Dates are read back in the ISO style whatever the server's default.
            exec("SET DateStyle TO ISO, YMD");
            if (!s.schema.empty()) exec("SET search_path TO " + quotedIdentifier(s.schema));
        } catch (...) {
            close();
            throw;
        }
    }

    void close() override {
        // The statements aren't deallocated one by one, because they end with the server's
        // session. References returned by prepare are invalid from here on.
        statements_.clear();
        inTransaction_ = false;
        if (conn_) {
            PQfinish(conn_);  // the server rolls back an open transaction
            conn_ = nullptr;
        }
    }

    // Gives the state libpq last saw, without asking the server; a dropped connection shows only
    // after a call has failed on it.
    bool isOpen() const override { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

    void startTransaction(const TTransactionOptions& options) override {
        requireOpen();
        // A second start is ignored and not counted, so one commit ends the transaction whatever
        // the number of starts.
        if (inTransaction_) return;
        // Checked before BEGIN, so wrong options leave no transaction open.
        if (options.lockWait == TLockWait::Timeout && options.lockTimeoutSeconds < 1)
            throw EDatabaseError("A lock timeout is at least one second, not " +
                                 std::to_string(options.lockTimeoutSeconds) + ".");
        exec(options.readOnly ? "BEGIN ISOLATION LEVEL READ COMMITTED READ ONLY" : "BEGIN ISOLATION LEVEL READ COMMITTED");
        inTransaction_ = true;
        try {
            // The server knows no transaction that never waits: the shortest
            // lock timeout it takes stands for one.
            if (options.lockWait == TLockWait::NoWait) exec("SET LOCAL lock_timeout = 1");
            // The server takes milliseconds, so 5 seconds become 5000; the product is formed in 64
            // bits so that it can't overflow. SET LOCAL ends with the transaction.
            if (options.lockWait == TLockWait::Timeout)
                exec("SET LOCAL lock_timeout = " + std::to_string(int64_t{options.lockTimeoutSeconds} * 1000));
        } catch (...) {
            rollback();
            throw;
        }
    }

    void commit() override {
        if (!inTransaction_ || !conn_) return;
        // Cleared before the command is sent: whatever its outcome, the transaction is no longer
        // treated as open.
        inTransaction_ = false;
        // The flag marks an error as coming from the commit, where a lost connection leaves it
        // unknown whether the work was saved.
        Result r = exec("COMMIT", true);
        // A transaction the server had already aborted answers COMMIT with ROLLBACK.
        if (std::strcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0)
            throw EDatabaseError("The transaction could not be committed and was rolled back.");
    }

    void rollback() override {
        if (!inTransaction_ || !conn_) return;
        inTransaction_ = false;
        exec("ROLLBACK");
    }

    bool inTransaction() const override { return inTransaction_; }

    IDbStatement& prepare(const std::string& sql) override {
        // The exact text is the key, so texts that differ in one space are prepared separately.
        auto found = statements_.find(sql);
        if (found != statements_.end()) return *found->second;
        requireOpen();
        auto statement = std::make_unique<PostgresStatement>(*this, "plexa_" + std::to_string(++statementNumber_), sql);
        // The statement is stored only after this succeeds, so a text the server refuses leaves no
        // entry and is tried afresh next time.
        statement->prepareOnServer();
        // Stays valid after the move into the map, since the statement itself is on the heap and
        // only its pointer moves.
        IDbStatement& ref = *statement;
        statements_.emplace(sql, std::move(statement));
        return ref;
    }

    std::size_t preparedCount() const override { return statements_.size(); }
    std::vector<TStatementPlan> preparedPlans() const override {
        throw EDatabaseError("The PostgreSQL dialect gives no plan of a prepared statement.");
    }

    // Lent to the statements; the connection keeps ownership and finishes it in close.
    PGconn* handle() const { return conn_; }

    // Runs a step against the server. Inside a transaction the step is
    // fenced by a savepoint, so that a failing statement undoes only its own
    // work and the transaction stays usable, as a failing statement leaves it
    // in the other dialects. Returns the step's result; raises its error.
    template <typename Step>
    Result guarded(Step&& step) {
        requireOpen();
        // Outside a transaction the server undoes a failed statement by itself, so no savepoint is
        // needed.
        if (!inTransaction_) return checked(step());
        exec("SAVEPOINT plexa_statement");
        // The result isn't passed to checked, since an exception here would skip the return to the
        // savepoint.
        Result r = step();
        if (r && succeeded(r.get())) {
            exec("RELEASE SAVEPOINT plexa_statement");
            return r;
        }
        // Built before the next command, which would overwrite the connection's error message. On
        // a lost connection the savepoint commands are skipped, as no session is left to receive
        // them.
        EDatabaseError failure = errorOf(r.get(), false);
        if (!failure.isConnectionLost())
            Result undo{PQexec(conn_, "ROLLBACK TO SAVEPOINT plexa_statement; RELEASE SAVEPOINT plexa_statement")};
        throw failure;
    }

    Result checked(Result r, bool duringCommit = false) {
        if (r && succeeded(r.get())) return r;
        throw errorOf(r.get(), duringCommit);
    }

private:
    void requireOpen() const {
        if (!conn_) throw EDatabaseError("The PostgreSQL connection is not open.");
    }

    // The failure a result reports, with its SQLSTATE; a connection the
    // server or the network dropped is lost, whatever the result says.
    EDatabaseError errorOf(const PGresult* r, bool duringCommit) const {
        const char* text = r ? PQresultErrorMessage(r) : nullptr;
        TDbErrorCodes codes;
        codes.sqlState = sqlState(r);
        // The connection's state comes first, because a drop may leave a result with no SQLSTATE
        // or an unrelated one.
        codes.kind = PQstatus(conn_) == CONNECTION_BAD ? TDbErrorKind::ConnectionLost : KindOfPostgresError(codes.sqlState);
        codes.duringCommit = duringCommit;
        // A missing or empty result message is replaced by the connection's own.
        return EDatabaseError(trimmedMessage(text && *text ? text : PQerrorMessage(conn_)), std::move(codes));
    }

    // For commands written as plain text without parameters. It raises on failure, so callers may
    // take the result as successful.
    Result exec(const std::string& sql, bool duringCommit = false) {
        requireOpen();
        return checked(Result{PQexec(conn_, sql.c_str())}, duringCommit);
    }

    // Adds the surrounding quotes and doubles those inside the name, keeping upper and lower case
    // as given. It needs the open connection, whose encoding decides how the name is read.
    std::string quotedIdentifier(const std::string& name) {
        char* quoted = PQescapeIdentifier(conn_, name.c_str(), name.size());
        if (!quoted) throw EDatabaseError(trimmedMessage(PQerrorMessage(conn_)));
        std::string text = quoted;
        PQfreemem(quoted);
        return text;
    }

    PGconn* conn_ = nullptr;
    // Follows this class's own start, commit and rollback; a BEGIN sent as an ordinary statement
    // doesn't set it.
    bool inTransaction_ = false;
    // Only grows, also across reconnections, so each statement gets a name of its own.
    unsigned statementNumber_ = 0;
    std::unordered_map<std::string, std::unique_ptr<PostgresStatement>> statements_;
};

void PostgresStatement::prepareOnServer() {
    PGconn* conn = owner_.handle();
    // No parameter types are passed, so the server infers each from its place in the text.
    owner_.guarded([&] { return Result{PQprepare(conn, name_.c_str(), sql_.c_str(), 0, nullptr)}; });
    Result described = owner_.checked(Result{PQdescribePrepared(conn, name_.c_str())});
    // Replaces the earlier types when execute prepares the statement again after a table change.
    paramTypes_.resize(static_cast<std::size_t>(PQnparams(described.get())));
    for (std::size_t i = 0; i < paramTypes_.size(); ++i)
        paramTypes_[i] = PQparamtype(described.get(), static_cast<int>(i));
}

Result PostgresStatement::runOnServer(const std::vector<const TSimpleParam*>& params) {
    const std::size_t count = paramTypes_.size();
    // Holds the converted texts while values points into them; it gets its full size at once so
    // that no element moves.
    std::vector<std::string> texts(count);
    std::vector<const char*> values(count, nullptr);
    std::vector<int> lengths(count, 0), formats(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const TSimpleParam* p = i < params.size() ? params[i] : nullptr;
        // The server's count is decisive: a missing entry is an error, and entries beyond the
        // count aren't read.
        if (!p) throw EDatabaseError("No value for parameter " + std::to_string(i + 1) + ".");
        // The pointer stays null, which libpq sends as NULL whatever the type.
        if (p->value().isClear()) continue;  // SQL NULL
        if (paramTypes_[i] == kByteaOid) {
            texts[i] = p->value().asString();
            formats[i] = 1;  // raw bytes, no escaping
            lengths[i] = static_cast<int>(texts[i].size());
        } else {
            texts[i] = parameterText(p->value(), paramTypes_[i]);
        }
        values[i] = texts[i].c_str();
    }
    PGconn* conn = owner_.handle();
    return owner_.guarded([&] {
        // The lengths matter only for the binary parameters, since libpq measures text ones by
        // their terminating zero. The last argument asks for all results as text, the form valueOf
        // expects.
        return Result{PQexecPrepared(conn, name_.c_str(), static_cast<int>(count), values.data(), lengths.data(),
                                     formats.data(), 0)};
    });
}

uint64_t PostgresStatement::execute(const std::vector<const TSimpleParam*>& params, TDataSet* result,
                                    TRowCount count) {
    Result r;
    try {
        r = runOnServer(params);
    } catch (const EDatabaseError& e) {
        // The server refuses a saved plan once a table it reads has changed
        // its columns; preparing the text again gives a plan that fits. The
        // failed run changed nothing, so running it once more is safe.
        if (e.sqlState() != kFeatureNotSupported) throw;
        // The name must be free before it can be prepared again. Inside a transaction this works
        // because guarded has already returned to its savepoint; the outcome isn't examined here.
        const Result deallocated{PQexec(owner_.handle(), ("DEALLOCATE " + name_).c_str())};
        prepareOnServer();
        r = runOnServer(params);
    }
    if (result) readResult(r.get(), *result);
    if (count == TRowCount::Skip) return 0;
    // Commands that affect no rows, such as CREATE TABLE, give an empty text here and count as 0.
    const char* tuples = PQcmdTuples(r.get());
    return tuples && *tuples ? std::strtoull(tuples, nullptr, 10) : 0;
}

// A command that returns no rows has no columns either, so the dataset ends up active but without
// fields or rows.
void PostgresStatement::readResult(const PGresult* r, TDataSet& result) {
    const int columns = PQnfields(r);
    std::vector<TFieldDef> defs;
    defs.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) defs.push_back(fieldDefOf(r, c));
    result.setFieldDefs(std::move(defs));
    result.clearRows();
    result.setActive(true);
    const int rows = PQntuples(r);
    for (int row = 0; row < rows; ++row) {
        std::vector<TVariant> values;
        values.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) values.push_back(valueOf(r, row, c));
        result.appendRow(std::move(values));
    }
    result.first();
}

}  // namespace

// The connection comes back closed; open must succeed before statements can be prepared.
std::unique_ptr<IDbConnection> CreatePostgresConnection() { return std::make_unique<PostgresConnection>(); }

}  // namespace plexa::data
