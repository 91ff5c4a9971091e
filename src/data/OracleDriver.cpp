// The Oracle dialect: its statements are generated, but no Oracle client
// library exists on the machines this system runs on, so it never connects.
#include "data/DbDriver.h"

namespace plexa::data {
namespace {

class OracleConnection final : public IDbConnection {
public:
    void open(const TConnectionSettings&) override {
        throw EDatabaseError("Cannot connect in the Oracle dialect: no Oracle client library is available on this machine.");
    }
    void close() override {}
    bool isOpen() const override { return false; }
    void startTransaction(const TTransactionOptions&) override { notOpen(); }
    void commit() override {}
    void rollback() override {}
    bool inTransaction() const override { return false; }
    IDbStatement& prepare(const std::string&) override { notOpen(); }
    std::size_t preparedCount() const override { return 0; }
    std::vector<TStatementPlan> preparedPlans() const override { notOpen(); }

private:
    [[noreturn]] static void notOpen() { throw EDatabaseError("The Oracle connection is not open."); }
};

}  // namespace

std::unique_ptr<IDbConnection> CreateOracleConnection() { return std::make_unique<OracleConnection>(); }

}  // namespace plexa::data
