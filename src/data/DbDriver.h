#pragma once
// The driver underneath the data layer: one connection to one database
// server, its single transaction and its prepared statements. A driver
// exists per database dialect; the query classes never see which.
#include <memory>
#include <string>
#include <vector>

#include "data/DataSet.h"
#include "platform/DatabaseError.h"
#include "data/SimpleParam.h"

namespace plexa::data {

enum TDialect : uint8_t { dtUnknown = 0, dtFirebird = 1, dtPostgre = 2, dtOracle = 3 };

struct TConnectionSettings {
    TDialect dialect = dtFirebird;
    std::string database;
    std::string userName;
    std::string password;
    // The SQL role the connection asks for (Firebird); empty: none.
    std::string role;
    std::string host;
    int port = 0;
    std::string schema;
    std::string serverCharSet;
    int sqlDialect = 1;
};

// How a transaction waits for a row or lock that another transaction holds.
enum class TLockWait : uint8_t {
    Wait,     // until the other transaction ends
    NoWait,   // not at all: the conflict is reported at once
    Timeout,  // at most the given number of seconds
};

// The options of a transaction; the defaults are a read-write transaction
// that waits for locks as long as it takes. Every transaction reads
// committed data.
struct TTransactionOptions {
    bool readOnly = false;
    TLockWait lockWait = TLockWait::Wait;
    int lockTimeoutSeconds = 0;  // with TLockWait::Timeout, at least 1
    // Firebird: a read of a row that another transaction has changed and not
    // yet committed waits for that transaction to end (as the lock wait
    // says) instead of reading the version committed before. Elsewhere
    // reads never wait.
    bool readsWaitForWriters = false;

    static TTransactionOptions ReadOnly() { return {true, TLockWait::Wait, 0}; }
    static TTransactionOptions NoWait() { return {false, TLockWait::NoWait, 0}; }
    static TTransactionOptions LockTimeout(int seconds) { return {false, TLockWait::Timeout, seconds}; }
    // A read-only transaction whose reads wait at most the given seconds for
    // an uncommitted change to be committed or undone.
    static TTransactionOptions ReadingBehindWriters(int seconds) { return {true, TLockWait::Timeout, seconds, true}; }
    bool operator==(const TTransactionOptions&) const = default;
};

// A prepared statement. Parameters are bound in statement order; a null
// pointer marks a parameter that nothing supplied a value for.
class IDbStatement {
public:
    IDbStatement() = default;
    IDbStatement(const IDbStatement&) = delete;
    IDbStatement& operator=(const IDbStatement&) = delete;
    virtual ~IDbStatement() = default;
    virtual std::size_t paramCount() const = 0;
    // Whether a run counts the rows it inserted, changed or deleted: the
    // count is one more request to the server, so only a caller that reads
    // it asks for it.
    enum class TRowCount { Skip, Count };

    // Runs the statement; when result is given, the rows it returns are read
    // into it (for a select, all of them). Returns the rows it inserted,
    // changed or deleted when asked to count them, else 0.
    virtual uint64_t execute(const std::vector<const TSimpleParam*>& params, TDataSet* result, TRowCount count) = 0;
    void run(const std::vector<const TSimpleParam*>& params, TDataSet* result) {
        execute(params, result, TRowCount::Skip);
    }
};

// Errors of the server leave every operation as EDatabaseError with the
// server's codes and their meaning.
class IDbConnection {
public:
    IDbConnection() = default;
    IDbConnection(const IDbConnection&) = delete;
    IDbConnection& operator=(const IDbConnection&) = delete;
    virtual ~IDbConnection() = default;
    virtual void open(const TConnectionSettings& settings) = 0;
    // Ends the connection; an open transaction is rolled back. Never raises,
    // also when the server has already dropped the connection.
    virtual void close() = 0;
    // Ends a connection the server or the network has dropped without
    // waiting for any answer from the server (it may never come). Never
    // raises.
    virtual void abandon() { close(); }
    virtual bool isOpen() const = 0;
    virtual void startTransaction(const TTransactionOptions& options = {}) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    // A prepared statement for the text; the same text is prepared once per
    // connection and reused. The connection owns it.
    virtual IDbStatement& prepare(const std::string& sql) = 0;
    // How many distinct statement texts were prepared since the connection opened.
    virtual std::size_t preparedCount() const = 0;
    // The server's access plan of every statement prepared on the
    // connection, in its detailed form: what the statements, prepared with
    // the statistics of their moment, read for as long as the connection
    // keeps them. A dialect whose server gives no plan of a prepared
    // statement raises EDatabaseError.
    struct TStatementPlan {
        std::string sql;
        std::string plan;  // empty for a statement without one (an insert, a procedure call)
    };
    virtual std::vector<TStatementPlan> preparedPlans() const = 0;
};

std::unique_ptr<IDbConnection> CreateFirebirdConnection();
std::unique_ptr<IDbConnection> CreatePostgresConnection();
std::unique_ptr<IDbConnection> CreateOracleConnection();

// Finds the :NAME markers of a statement outside quoted literals and
// comments; returns the statement with each marker replaced by `?` and the
// names in order of appearance.
struct TParsedStatement {
    std::string sql;
    std::vector<std::string> names;
};
TParsedStatement ParseNamedParameters(const std::string& statement, bool numbered = false);

}  // namespace plexa::data
