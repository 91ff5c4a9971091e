#pragma once
// Errors reported by a database server or its client library: the server's
// message, its codes, and what the codes mean. Code that must tell a lock
// conflict, a duplicate key or a lost connection apart asks for the meaning,
// never looks at the wording of the message.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plexanoui.h"

namespace plexa {

enum class TDbErrorKind : uint8_t {
    Other,
    // Another transaction holds the row or lock: an update conflict, a
    // no-wait conflict or a lock wait that timed out.
    LockConflict,
    Deadlock,
    UniqueViolation,
    ForeignKeyViolation,
    // The server or the network dropped the connection.
    ConnectionLost,
    // A write refused by a read-only transaction or a read-only database.
    ReadOnlyRefusal,
};

// What a server said about one failure besides its message.
struct TDbErrorCodes {
    // Firebird: every error code of the status vector, in order.
    std::vector<int64_t> errorCodes;
    // The five-character SQLSTATE, or empty when there is none.
    std::string sqlState;
    // Firebird: the name of the database exception a procedure or trigger raised.
    std::string exceptionName;
    TDbErrorKind kind = TDbErrorKind::Other;
    // Raised by a commit: when the connection was lost, whether the work was
    // committed is not known.
    bool duringCommit = false;
};

class EDatabaseError : public Exception {
public:
    // A failure found by the client side, without codes of a server.
    explicit EDatabaseError(std::string message) : Exception(std::move(message)) {}
    EDatabaseError(std::string message, TDbErrorCodes codes)
        : Exception(std::move(message)), codes_(std::move(codes)) {}
    const char* className() const noexcept override { return "EDatabaseError"; }

    TDbErrorKind kind() const noexcept { return codes_.kind; }
    const TDbErrorCodes& codes() const noexcept { return codes_; }
    const std::vector<int64_t>& errorCodes() const noexcept { return codes_.errorCodes; }
    bool hasErrorCode(int64_t code) const {
        return std::find(codes_.errorCodes.begin(), codes_.errorCodes.end(), code) != codes_.errorCodes.end();
    }
    const std::string& sqlState() const noexcept { return codes_.sqlState; }
    const std::string& exceptionName() const noexcept { return codes_.exceptionName; }
    bool duringCommit() const noexcept { return codes_.duringCommit; }
    // The statement that failed, as its caller wrote it (parameters by their
    // names, never their values, which may be personal data); empty for a
    // failure outside a statement.
    const std::string& statement() const noexcept { return statement_; }
    void setStatement(std::string text) { statement_ = std::move(text); }

    bool isLockConflict() const noexcept { return kind() == TDbErrorKind::LockConflict; }
    bool isDeadlock() const noexcept { return kind() == TDbErrorKind::Deadlock; }
    bool isUniqueViolation() const noexcept { return kind() == TDbErrorKind::UniqueViolation; }
    bool isForeignKeyViolation() const noexcept { return kind() == TDbErrorKind::ForeignKeyViolation; }
    bool isConnectionLost() const noexcept { return kind() == TDbErrorKind::ConnectionLost; }
    bool isReadOnlyRefusal() const noexcept { return kind() == TDbErrorKind::ReadOnlyRefusal; }

private:
    TDbErrorCodes codes_;
    std::string statement_;
};

}  // namespace plexa
