#pragma once
// TSimpleDatabase: the one connection all database work runs over, in one
// of three dialects, with transactions nested by counting.
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/DbDriver.h"
#include "platform/Exceptions.h"

namespace plexa::data {

PLEXA_DECLARE_EXCEPTION(ESimpleDatabase, Exception);

// A statement text with named parameters as the connection runs it: the
// text for the server, the names in order of appearance, and the prepared
// statement once it was prepared.
struct TNamedStatement {
    TParsedStatement parsed;
    const std::string* text = nullptr;  // the text as the caller wrote it
    mutable IDbStatement* prepared = nullptr;
};

// Maps "Firebird", "Postgre", "Oracle" (letter case ignored) to 1, 2, 3; else 0.
TDialect DialectFromName(const std::string& name);

// The SQL expression of the current moment in a dialect: LOCALTIMESTAMP on
// PostgreSQL (a timestamp without time zone, as the columns are), else
// CURRENT_TIMESTAMP.
std::string currentTimestampExpression(TDialect dialect);

class TSimpleDatabase {
public:
    explicit TSimpleDatabase(TDialect dialect);
    explicit TSimpleDatabase(const std::string& dialectName);
    ~TSimpleDatabase();
    TSimpleDatabase(const TSimpleDatabase&) = delete;
    TSimpleDatabase& operator=(const TSimpleDatabase&) = delete;

    // Copies dialect, texts (the role too), port, schema, SQL dialect and session variables
    // of another database object, then connects and applies the debug mode.
    void copySettings(const TSimpleDatabase& other);
    // Closes the connection when asked and writes the driver parameters again.
    void rebuildParams(bool closeFirst);

    TDialect dialect() const { return dialect_; }
    const std::string& serverCharSet() const { return serverCharSet_; }
    const std::string& database() const { return database_; }
    const std::string& userName() const { return userName_; }
    const std::string& password() const { return password_; }
    // The SQL role named at connect (Firebird applies a role only when the
    // connection names it); empty: none.
    const std::string& role() const { return role_; }
    const std::string& host() const { return host_; }
    int port() const { return port_; }
    const std::string& schema() const { return schema_; }
    int sqlDialect() const { return sqlDialect_; }
    void setDatabase(const std::string& value);
    void setUserName(const std::string& value);
    void setPassword(const std::string& value);
    void setRole(const std::string& value);
    void setHost(const std::string& value);
    void setPort(int value);
    void setSchema(const std::string& value);

    // The parameters handed to the driver, as name=value pairs.
    const std::vector<std::pair<std::string, std::string>>& driverParams() const { return params_; }

    // Opens (test only: opens and closes again). Never raises: on failure
    // the message is kept as the last error and the result is false.
    bool connect(bool testOnly = false);
    bool connected() const;
    void close();
    const std::string& lastError() const { return lastError_; }
    // The open driver connection; a closed or lost one is opened again,
    // except inside a transaction that the loss ended, which fails first.
    IDbConnection& connection();

    // The statement for a text with named parameters, parsed once per
    // connection; the reference holds until the connection closes.
    const TNamedStatement& namedStatement(const std::string& text);
    // Runs the statement (prepared on first use) with the values bound in
    // the order of its parameter names. When the connection turns out lost
    // outside a transaction, it is opened again with the same settings and
    // session variables and the statement runs once more; inside a
    // transaction the statement fails, and so does everything up to the end
    // of that transaction, which is rolled back. Returns the rows the
    // statement inserted, changed or deleted when asked to count them.
    uint64_t runStatement(const TNamedStatement& statement, const std::vector<const TSimpleParam*>& params,
                          TDataSet* result, IDbStatement::TRowCount count = IDbStatement::TRowCount::Skip);

    int transactionDepth() const { return depth_; }
    // True from a loss of the connection inside a transaction until that
    // transaction's outermost commit or roll back.
    bool transactionLost() const { return transactionLost_; }
    int transactionCounter() const { return counter_; }
    bool inTransaction() const;
    // Starts a transaction with the given options, or joins the open one:
    // a nested start only counts, whatever options it asks for.
    void startTransaction(const TTransactionOptions& options = {});
    // The outermost commit of a transaction the connection lost raises the
    // loss; its roll back does not (the server has rolled it back).
    void commit();
    void rollback();

    // Sets a context variable of the session now and after every reconnect.
    void setSessionVariable(const std::string& name, const std::string& value);
    const std::vector<std::pair<std::string, std::string>>& sessionVariables() const { return sessionVariables_; }

    // How many times a failing transaction start is tried before it is reported.
    static constexpr int kTransactionStartAttempts = 5;

private:
    void openDriver();
    void closeDriver();
    // Closes the connection the server or the network dropped; inside a
    // transaction, that transaction is lost.
    void dropLostConnection();
    // One end (commit or roll back) of a transaction the connection lost:
    // only the depth unwinds; true at the outermost end, which clears the loss.
    bool endLostTransaction();
    // One run, and once more on a new connection when the loss of the old
    // one left the statement undone.
    uint64_t runOnce(const TNamedStatement& statement, const std::vector<const TSimpleParam*>& params,
                     TDataSet* result, IDbStatement::TRowCount count);
    uint64_t runPrepared(const TNamedStatement& statement, const std::vector<const TSimpleParam*>& params,
                         TDataSet* result, IDbStatement::TRowCount count);
    void applySessionVariable(const std::string& name, const std::string& value);
    TConnectionSettings settings() const;

    TDialect dialect_;
    std::string serverCharSet_;
    std::string database_, userName_, password_, role_, host_;
    int port_ = 0;
    std::string schema_;
    std::string lastError_;
    std::vector<std::pair<std::string, std::string>> sessionVariables_;
    int sqlDialect_ = 1;
    int depth_ = 0;
    int counter_ = 0;
    bool transactionLost_ = false;
    std::unordered_map<std::string, TNamedStatement> namedStatements_;
    std::vector<std::pair<std::string, std::string>> params_;
    std::unique_ptr<IDbConnection> connection_;
};

// Debug mode of the query classes: while on, every statement and its
// parameters go to the debug trace before it runs.
void SetDebugMode(bool on);
bool DebugMode();
// True when the process command line holds the switch DLLDEBUG.
bool CommandLineAsksForDebug(const std::vector<std::string>& commandLine);

}  // namespace plexa::data
