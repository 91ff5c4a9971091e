// The PostgreSQL dialect, through libpq.
#include "data/DbDriver.h"

namespace plexa::data {
namespace {

class PostgresConnection final : public IDbConnection {
public:
    void open(const TConnectionSettings&) override {
        throw EDatabaseError("The PostgreSQL driver is not built yet.");
    }
    void close() override {}
    bool isOpen() const override { return false; }
    void startTransaction() override { notOpen(); }
    void commit() override {}
    void rollback() override {}
    bool inTransaction() const override { return false; }
    IDbStatement& prepare(const std::string&) override { notOpen(); }
    std::size_t preparedCount() const override { return 0; }

private:
    [[noreturn]] static void notOpen() { throw EDatabaseError("The PostgreSQL connection is not open."); }
};

}  // namespace

std::unique_ptr<IDbConnection> CreatePostgresConnection() { return std::make_unique<PostgresConnection>(); }

}  // namespace plexa::data
