/*
 * Registers income users through a stored procedure and works out the unit, prefix and counter for
 * a user's document numbers. ReadUserData reads the user's row first and queries the unit only for
 * a positive unit id. A counter in the user's own row wins over the unit's and over the defaults.
 */
#include "reference/uUserManager.h"

#include <cstdint>
#include <optional>

#include "data/ConnectionFactory.h"
#include "reference/uSystemString.h"

namespace plexa::reference {
namespace {

constexpr int16_t kMunicipalityPrefix = 7021;
constexpr int kMunicipalityCounter = 1;

// Keeps null apart from a stored 0, so a caller's fallback replaces null alone and a stored
// counter of 0 stays 0.
std::optional<int> OptionalInt(const data::TDataSet& row, const char* column) {
    const data::TField field = row.fieldByName(column);
    if (field.isNull()) return std::nullopt;
    return field.asInteger();
}

}  // namespace

void AddIncUser(int userId, const std::string& name) {
    data::TPooledProc proc(data::DataManager(), "ADD_INCUSER");
    proc->reset();
    // Bound in the procedure's order, without asking the server for its
    // declaration.
    proc->describeFromServer = false;
    proc->paramByName("U_ID").setAsInteger(userId);
    proc->paramByName("U_RNM").setAsString(name);
    proc->executeProc();
}

TUserData ReadUserData(int userId, const std::string& previousPrefix) {
    TUserData user;
    std::optional<int> ownCounter;
    {
        data::TPooledQuery query(data::DataManager(), "ReadUserData");
        query->reset();
        query->paramByName("USER_ID").setAsInteger(userId);
        data::TDataSet& row =
            *query->run("select user_egn, user_unitid, user_dc_id from users where user_id = :user_id", true);
        // Without a row for the user the unit stays 0 and the own counter stays unset, which leads
        // to the municipality's prefix and counter 1.
        if (!row.isEmpty()) {
            row.first();
            user.unit = OptionalInt(row, "USER_UNITID").value_or(0);
            ownCounter = OptionalInt(row, "USER_DC_ID");
        }
    }
    if (user.unit <= 0) {
        user.prefix = SystemString::ReadStr(kMunicipalityPrefix);
        user.counter = ownCounter.value_or(kMunicipalityCounter);
        return user;
    }

    data::TPooledQuery query(data::DataManager(), "ReadUserUnit");
    query->reset();
    query->paramByName("UNIT_PERID").setAsInteger(user.unit);
    data::TDataSet& unit = *query->run(
        "select o.unit_prefix, o.unit_dc_id, p.per_name from obunits o join persons p on (o.unit_perid = p.per_id) "
        "where o.unit_perid = :unit_perid",
        true);
    // The join with persons is an inner one, so a unit whose person row does not exist also counts
    // as not found.
    if (unit.isEmpty()) {
        user.unit = -1;
        user.prefix = previousPrefix;
        user.counter = ownCounter.value_or(0);
        return user;
    }
    unit.first();
    user.prefix = unit.fieldByName("UNIT_PREFIX").asString();
    // Own counter 5 with unit counter 3 gives 5; a null own counter gives 3; null in both gives 0.
    user.counter = ownCounter ? *ownCounter : OptionalInt(unit, "UNIT_DC_ID").value_or(0);
    return user;
}

}  // namespace plexa::reference
