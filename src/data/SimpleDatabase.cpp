/*
 * Keeps one database's settings and drives the connection of its dialect, opening it when first
 * needed. Statements are parsed once per text and prepared on their first run; both are forgotten
 * when the connection closes. Nested transactions are counted in depth_, and only the outermost
 * start and end reach the driver. After a lost connection a statement outside a transaction is run
 * once more, while inside one transactionLost_ blocks further work until the outermost level ends.
 * Session variables are remembered and set again at each opening.
 */
#include "data/SimpleDatabase.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "data/strAndcode.h"
#include "platform/Cp1251.h"

namespace plexa::data {
namespace {

// Atomic, so it can be switched on one thread while others read it.
std::atomic<bool> gDebugMode{false};

std::string sessionVariableError(std::string_view reason) {
    return std::string("Грешка при запис на сесина променлива"_w) + "\r\n" + std::string(reason);
}

// Has the kind of a lost connection, so callers can recognise it as they do the driver's own
// errors.
EDatabaseError lostTransaction() {
    TDbErrorCodes codes;
    codes.kind = TDbErrorKind::ConnectionLost;
    return EDatabaseError("The connection to the database was lost during the transaction; the transaction was "
                          "rolled back.",
                          std::move(codes));
}

}  // namespace

void SetDebugMode(bool on) { gDebugMode = on; }
bool DebugMode() { return gDebugMode; }

// The whole argument must match once blanks are trimmed, in upper or lower case: " dlldebug "
// counts, "DLLDEBUG=1" doesn't.
bool CommandLineAsksForDebug(const std::vector<std::string>& commandLine) {
    for (const auto& arg : commandLine)
        if (cp1251::equalIgnoringAsciiCase(strAndcode::trimBySet(arg, strAndcode::kBlankSet), "DLLDEBUG")) return true;
    return false;
}

// Only the full names match, so "PostgreSQL" gives dtUnknown, which the constructor refuses.
TDialect DialectFromName(const std::string& name) {
    if (cp1251::equalIgnoringAsciiCase(name, "FIREBIRD")) return dtFirebird;
    if (cp1251::equalIgnoringAsciiCase(name, "POSTGRE")) return dtPostgre;
    if (cp1251::equalIgnoringAsciiCase(name, "ORACLE")) return dtOracle;
    return dtUnknown;
}

std::string currentTimestampExpression(TDialect dialect) {
    // In PostgreSQL CURRENT_TIMESTAMP carries a time zone, while LOCALTIMESTAMP is a plain date
    // and time.
    return dialect == dtPostgre ? "LOCALTIMESTAMP" : "CURRENT_TIMESTAMP";
}

TSimpleDatabase::TSimpleDatabase(const std::string& dialectName) : TSimpleDatabase(DialectFromName(dialectName)) {}

// Sets the dialect's defaults and creates its connection without opening it.
TSimpleDatabase::TSimpleDatabase(TDialect dialect) : dialect_(dialect) {
    switch (dialect) {
        case dtFirebird:
            serverCharSet_ = "win1251";
            port_ = 3050;
            connection_ = CreateFirebirdConnection();
            break;
        case dtPostgre:
            port_ = 5432;
            schema_ = "public";
            connection_ = CreatePostgresConnection();
            break;
        case dtOracle: connection_ = CreateOracleConnection(); break;
        default: throw ESimpleDatabase(std::string("Грешен тип за база данни!!!"_w));
    }
    rebuildParams(false);
}

TSimpleDatabase::~TSimpleDatabase() { close(); }

// The driver connection is replaced only when the dialect differs, after close has dropped the
// statements that point into it. The new settings are then tried at once; a failure isn't raised
// but left in lastError_.
void TSimpleDatabase::copySettings(const TSimpleDatabase& other) {
    close();
    if (other.dialect_ != dialect_) {
        dialect_ = other.dialect_;
        connection_ = dialect_ == dtFirebird  ? CreateFirebirdConnection()
                      : dialect_ == dtPostgre ? CreatePostgresConnection()
                                              : CreateOracleConnection();
    }
    serverCharSet_ = other.serverCharSet_;
    database_ = other.database_;
    userName_ = other.userName_;
    password_ = other.password_;
    role_ = other.role_;
    host_ = other.host_;
    port_ = other.port_;
    schema_ = other.schema_;
    sqlDialect_ = other.sqlDialect_;
    // Copied before connecting, because openDriver sets them in the new session.
    sessionVariables_ = other.sessionVariables_;
    params_ = other.params_;
    connect(false);
}

void TSimpleDatabase::rebuildParams(bool closeFirst) {
    if (closeFirst) close();
    params_.clear();
    switch (dialect_) {
        case dtFirebird:
            // With a host the form is "server/3050:path"; without one it is the bare path.
            params_ = {{"Database", host_.empty() ? database_ : host_ + "/" + std::to_string(port_) + ":" + database_},
                       {"User_Name", userName_},
                       {"Password", password_},
                       {"ServerCharSet", serverCharSet_},
                       {"SQLDialect", std::to_string(sqlDialect_)}};
            break;
        case dtPostgre:
            params_ = {{"HostName", host_},           {"DataBase", database_},
                       {"SchemaName", schema_},       {"DriverName", "DevartPostgreSQL"},
                       {"User_Name", userName_},      {"Password", password_},
                       {"Server Port", std::to_string(port_)}, {"ServerCharSet", serverCharSet_},
                       {"UseUnicode", "False"}};
            break;
        default:
            params_ = {{"DataBase", database_}, {"User_Name", userName_}, {"Password", password_}};
            break;
    }
}

// Each setter closes an open connection, which also drops its transaction and prepared statements;
// the next use opens one with the new value.
void TSimpleDatabase::setDatabase(const std::string& value) { database_ = value; rebuildParams(true); }
void TSimpleDatabase::setUserName(const std::string& value) { userName_ = value; rebuildParams(true); }
void TSimpleDatabase::setPassword(const std::string& value) { password_ = value; rebuildParams(true); }
void TSimpleDatabase::setRole(const std::string& value) { role_ = value; rebuildParams(true); }
void TSimpleDatabase::setHost(const std::string& value) { host_ = value; rebuildParams(true); }
void TSimpleDatabase::setPort(int value) { port_ = value; rebuildParams(true); }
void TSimpleDatabase::setSchema(const std::string& value) { schema_ = value; rebuildParams(true); }

TConnectionSettings TSimpleDatabase::settings() const {
    TConnectionSettings s;
    s.dialect = dialect_;
    s.database = database_;
    s.userName = userName_;
    s.password = password_;
    s.role = role_;
    s.host = host_;
    s.port = port_;
    s.schema = schema_;
    s.serverCharSet = serverCharSet_;
    s.sqlDialect = sqlDialect_;
    return s;
}

void TSimpleDatabase::openDriver() {
    closeDriver();
    connection_->open(settings());
    depth_ = 0;
    transactionLost_ = false;
    // A new server session knows none of the variables, so they are set again before any statement
    // runs.
    for (const auto& [name, value] : sessionVariables_) applySessionVariable(name, value);
}

void TSimpleDatabase::closeDriver() {
    // The entries point to statements owned by the connection, so they must go before it closes.
    namedStatements_.clear();
    if (connection_) connection_->close();
}

void TSimpleDatabase::dropLostConnection() {
    // Must be read while depth_ still holds the level at which the loss happened. The depth itself
    // is kept, so the enclosing levels can still end one by one.
    transactionLost_ = depth_ > 0;
    namedStatements_.clear();
    connection_->abandon();
}

// Answers with true or false instead of raising, leaving the reason in lastError_. A test closes
// any connection already open, tries the settings and leaves it closed.
bool TSimpleDatabase::connect(bool testOnly) {
    try {
        if (!testOnly && connection_->isOpen()) return true;
        if (testOnly) close();
        rebuildParams(true);
        openDriver();
        if (testOnly) close();
        lastError_.clear();
        return true;
    } catch (const std::exception& e) {
        lastError_ = e.what();
        closeDriver();
        return false;
    }
}

bool TSimpleDatabase::connected() const { return connection_->isOpen(); }

void TSimpleDatabase::close() {
    closeDriver();
    depth_ = 0;
    transactionLost_ = false;
}

IDbConnection& TSimpleDatabase::connection() {
    // Checked before reopening; otherwise the rest of a broken transaction would run on a fresh
    // connection, without the part that was lost.
    if (transactionLost_) throw lostTransaction();
    if (!connection_->isOpen()) openDriver();
    return *connection_;
}

const TNamedStatement& TSimpleDatabase::namedStatement(const std::string& text) {
    connection();
    auto found = namedStatements_.find(text);
    if (found == namedStatements_.end()) {
        found = namedStatements_.emplace(text, TNamedStatement{ParseNamedParameters(text, dialect_ == dtPostgre)}).first;
        // Points to the map's own key, so it is valid only as long as the entry; runOnce copies
        // the text before dropping the connection.
        found->second.text = &found->first;
    }
    return found->second;
}

uint64_t TSimpleDatabase::runPrepared(const TNamedStatement& statement,
                                      const std::vector<const TSimpleParam*>& params, TDataSet* result,
                                      IDbStatement::TRowCount count) {
    // Prepared on the first run and kept in the entry, so later runs go straight to the driver.
    if (!statement.prepared) statement.prepared = &connection().prepare(statement.parsed.sql);
    return statement.prepared->execute(params, result, count);
}

uint64_t TSimpleDatabase::runStatement(const TNamedStatement& statement,
                                       const std::vector<const TSimpleParam*>& params, TDataSet* result,
                                       IDbStatement::TRowCount count) {
    try {
        return runOnce(statement, params, result, count);
    } catch (EDatabaseError& e) {
        // A lost connection takes the statement with it: runOnce has named
        // it in the error by then.
        if (e.statement().empty()) e.setStatement(*statement.text);
        throw;
    }
}

uint64_t TSimpleDatabase::runOnce(const TNamedStatement& statement,
                                  const std::vector<const TSimpleParam*>& params, TDataSet* result,
                                  IDbStatement::TRowCount count) {
    // Declared outside the try block because the second run needs it after the statement itself is
    // gone.
    std::string text;
    try {
        return runPrepared(statement, params, result, count);
    } catch (EDatabaseError& e) {
        if (!e.isConnectionLost()) throw;
        // Outside a transaction the statement ran in one of its own, which
        // the loss rolled back, unless the loss came with its commit.
        const bool runAgain = depth_ == 0 && !e.duringCommit();
        text = *statement.text;  // the statement goes with the connection
        if (e.statement().empty()) e.setStatement(text);
        // From here on the reference statement is dangling, and only text may be used.
        dropLostConnection();
        if (!runAgain) throw;
    }
    try {
        // Looking the text up again opens a new connection and parses it anew. This is the only
        // repetition: a second loss goes to the caller.
        return runPrepared(namedStatement(text), params, result, count);
    } catch (EDatabaseError& e) {
        if (e.statement().empty()) e.setStatement(text);
        throw;
    }
}

bool TSimpleDatabase::inTransaction() const { return connection_->isOpen() && connection_->inTransaction(); }

void TSimpleDatabase::startTransaction(const TTransactionOptions& options) {
    connection();
    if (depth_ > 0) {
        // An inner start only counts, and its options have no effect on the transaction already
        // running.
        ++depth_;
        return;
    }
    for (int attempt = 1;; ++attempt) {
        // Counts attempts, so a start that needed three of them adds 3.
        ++counter_;
        try {
            // Reopens the connection if the previous attempt lost it. With depth_ still 0 the loss
            // isn't taken for a lost transaction.
            connection().startTransaction(options);
            break;
        } catch (const EDatabaseError& e) {
            // A lost connection is opened again for the next attempt.
            if (e.isConnectionLost()) dropLostConnection();
            if (attempt >= kTransactionStartAttempts) throw;
            // The pause grows with each attempt: 20 ms, then 40, then 60.
            std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
        }
    }
    depth_ = 1;
}

// Leaves one level of a lost transaction and answers true at the outermost. From depth 2 the first
// call gives false and the second true, after which the database can be used again.
bool TSimpleDatabase::endLostTransaction() {
    if (depth_ > 1) {
        --depth_;
        return false;
    }
    depth_ = 0;
    transactionLost_ = false;
    return true;
}

void TSimpleDatabase::commit() {
    if (transactionLost_) {
        // The outermost commit reports what was lost, once.
        if (endLostTransaction()) throw lostTransaction();
        return;
    }
    // A commit without an open transaction does nothing.
    if (!connection_->isOpen() || !connection_->inTransaction()) return;
    if (depth_ <= 1) {
        // Zeroed before the driver is called, so a connection lost during the commit isn't also
        // recorded as a lost transaction, which no later call would end.
        depth_ = 0;
        try {
            connection_->commit();
        } catch (const EDatabaseError& e) {
            if (e.isConnectionLost()) dropLostConnection();
            throw;
        }
    } else {
        // Nothing is sent for an inner level; the outermost commit or rollback decides about the
        // work.
        --depth_;
    }
}

void TSimpleDatabase::rollback() {
    if (transactionLost_) {
        // Raises nothing, unlike commit, since the caller wanted the work undone and the loss has
        // done that.
        endLostTransaction();
        return;
    }
    if (!connection_->isOpen() || !connection_->inTransaction()) return;
    if (depth_ <= 1) {
        depth_ = 0;
        try {
            connection_->rollback();
        } catch (const EDatabaseError& e) {
            // The server rolls back what a lost connection left open.
            if (!e.isConnectionLost()) throw;
            dropLostConnection();
        }
    } else {
        --depth_;
    }
}

void TSimpleDatabase::setSessionVariable(const std::string& name, const std::string& value) {
    if (!connection_->isOpen()) throw ESimpleDatabase(sessionVariableError("Няма връзка с базата данни"_w));
    if (dialect_ != dtFirebird && dialect_ != dtPostgre && dialect_ != dtOracle)
        throw ESimpleDatabase(sessionVariableError("Грешен тип база данни!!!"_w));
    // Remembered only after the server has accepted it, so a refused value isn't repeated at each
    // later opening.
    applySessionVariable(name, value);
    for (auto& entry : sessionVariables_) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    sessionVariables_.emplace_back(name, value);
}

void TSimpleDatabase::applySessionVariable(const std::string& name, const std::string& value) {
    // Name and value are bound as parameters, never written into the text.
    std::string sql;
    switch (dialect_) {
        case dtFirebird: sql = "select rdb$set_context('USER_SESSION', ?, ?) from rdb$database"; break;
        // sv.set is not built into PostgreSQL; the database must provide this function in a schema
        // named sv.
        case dtPostgre: sql = "select sv.set($1, $2)"; break;
        case dtOracle: sql = "begin DBMS_SESSION.SET_CONTEXT('CLIENTCONTEXT', :1, :2); end;"; break;
        default: throw ESimpleDatabase(sessionVariableError("Грешен тип база данни!!!"_w));
    }
    TSimpleParam nameParam("NAME"), valueParam("VALUE");
    nameParam.setAsString(name);
    valueParam.setAsString(value);
    // A select returns a row even when called for its effect; it is received here and dropped.
    TDataSet ignored;
    // Goes directly to the driver, because openDriver calls this while opening. An error is
    // therefore not retried as in runStatement.
    connection_->prepare(sql).run({&nameParam, &valueParam}, &ignored);
}

}  // namespace plexa::data
