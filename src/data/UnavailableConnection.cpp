/*
 * Acts as a connection that can never be opened. open() throws the first text given at creation,
 * while startTransaction(), prepare() and preparedPlans() throw the second. The state queries
 * answer closed and idle, and close(), commit() and rollback() do nothing, so cleanup code can run
 * against it without raising.
 */
#include "data/UnavailableConnection.h"

namespace plexa::data {
namespace {

class TUnavailableConnection final : public IDbConnection {
public:
    TUnavailableConnection(std::string openRefusal, std::string notOpenText)
        : openRefusal_(std::move(openRefusal)), notOpenText_(std::move(notOpenText)) {}

    void open(const TConnectionSettings&) override { throw EDatabaseError(openRefusal_); }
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
    // Being [[noreturn]], it lets prepare() and preparedPlans() end without a value to return.
    [[noreturn]] void notOpen() const { throw EDatabaseError(notOpenText_); }

    std::string openRefusal_;
    std::string notOpenText_;
};

}  // namespace

std::unique_ptr<IDbConnection> CreateUnavailableConnection(std::string openRefusal, std::string notOpenText) {
    return std::make_unique<TUnavailableConnection>(std::move(openRefusal), std::move(notOpenText));
}

}  // namespace plexa::data
