#pragma once
// The driver underneath the data layer: one connection to one database
// server, its single transaction and its prepared statements. A driver
// exists per database dialect; the query classes never see which.
#include <memory>
#include <string>
#include <vector>

#include "data/DataSet.h"
#include "data/SimpleParam.h"

namespace plexa::data {

enum TDialect : uint8_t { dtUnknown = 0, dtFirebird = 1, dtPostgre = 2, dtOracle = 3 };

struct TConnectionSettings {
    uint8_t dialect = dtFirebird;
    std::string database;
    std::string userName;
    std::string password;
    std::string host;
    int port = 0;
    std::string schema;
    std::string serverCharSet;
    int sqlDialect = 1;
};

// A prepared statement. Parameters are bound in statement order; a null
// pointer marks a parameter that nothing supplied a value for.
class IDbStatement {
public:
    virtual ~IDbStatement() = default;
    virtual std::size_t paramCount() const = 0;
    // Runs the statement; when result is given, the rows it returns are read
    // into it (for a select, all of them).
    virtual void run(const std::vector<const TSimpleParam*>& params, TDataSet* result) = 0;
    // The rows the last run inserted, changed or deleted.
    virtual uint64_t affectedRows() const = 0;
};

class IDbConnection {
public:
    virtual ~IDbConnection() = default;
    virtual void open(const TConnectionSettings& settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void startTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    // A prepared statement for the text; the same text is prepared once per
    // connection and reused. The connection owns it.
    virtual IDbStatement& prepare(const std::string& sql) = 0;
    // How many distinct statement texts were prepared since the connection opened.
    virtual std::size_t preparedCount() const = 0;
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
