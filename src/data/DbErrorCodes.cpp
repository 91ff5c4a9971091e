#include "data/DbErrorCodes.h"

#include <ibase.h>

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace plexa::data {
namespace {

bool hasAny(const std::vector<int64_t>& codes, std::initializer_list<ISC_STATUS> wanted) {
    return std::any_of(codes.begin(), codes.end(), [&](int64_t code) {
        return std::find(wanted.begin(), wanted.end(), code) != wanted.end();
    });
}

bool isConnectionClass(std::string_view sqlState) { return sqlState.substr(0, 2) == "08"; }

}  // namespace

TDbErrorKind KindOfFirebirdError(const std::vector<int64_t>& codes, const std::string& sqlState) {
    if (hasAny(codes, {isc_network_error, isc_net_read_err, isc_net_write_err, isc_conn_lost, isc_lost_db_connection,
                       isc_att_shutdown, isc_shutdown}) ||
        isConnectionClass(sqlState))
        return TDbErrorKind::ConnectionLost;
    if (hasAny(codes, {isc_unique_key_violation, isc_no_dup})) return TDbErrorKind::UniqueViolation;
    if (hasAny(codes, {isc_foreign_key})) return TDbErrorKind::ForeignKeyViolation;
    // The server reports an update conflict as "deadlock" followed by the
    // conflict; only a deadlock without one is a deadlock of lock waits.
    if (hasAny(codes, {isc_update_conflict, isc_lock_conflict, isc_lock_timeout})) return TDbErrorKind::LockConflict;
    if (hasAny(codes, {isc_deadlock})) return TDbErrorKind::Deadlock;
    if (hasAny(codes, {isc_read_only_trans, isc_read_only_database})) return TDbErrorKind::ReadOnlyRefusal;
    return TDbErrorKind::Other;
}

TDbErrorKind KindOfPostgresError(const std::string& sqlState) {
    // Class 08 is a connection exception; 57P01-57P03 an administrator's or
    // a crash's shutdown of the server.
    if (isConnectionClass(sqlState) || sqlState == "57P01" || sqlState == "57P02" || sqlState == "57P03")
        return TDbErrorKind::ConnectionLost;
    if (sqlState == "23505") return TDbErrorKind::UniqueViolation;
    if (sqlState == "23503") return TDbErrorKind::ForeignKeyViolation;
    // A serialization failure is the update conflict of a snapshot; 55P03 a
    // lock not available at once or within the lock timeout.
    if (sqlState == "40001" || sqlState == "55P03") return TDbErrorKind::LockConflict;
    if (sqlState == "40P01") return TDbErrorKind::Deadlock;
    if (sqlState == "25006") return TDbErrorKind::ReadOnlyRefusal;
    return TDbErrorKind::Other;
}

}  // namespace plexa::data
