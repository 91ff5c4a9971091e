/*
 * Writes and runs select, insert, update, delete, count and drop statements for one table from two
 * parameter lists. In select, count and deleteRows both lists are conditions, while in post the
 * own parameters are the column values and the where list picks the rows. Asking param for a where
 * column switches post from insert to update until reset.
 */
#include "data/SimpleTable.h"

#include "platform/Cp1251.h"

namespace plexa::data {
namespace {

bool isBlank(const std::string& text) {
    for (char c : text)
        if (!(c == 8 || c == 9 || c == 10 || c == 13 || c == 32)) return false;
    return true;
}

}  // namespace

TSimpleTable::TSimpleTable(TSimpleDatabase* database, std::string tableName)
    : TSimpleQuery(database), tableName_(std::move(tableName)) {}

TSimpleParam& TSimpleTable::param(const std::string& column, bool where) {
    if (!where) return params().paramByName(column);
    updateMode_ = true;
    return whereParams_.paramByName(column);
}

void TSimpleTable::reset() {
    TSimpleQuery::reset();
    whereParams_.clear();
    // Must go together with the where list: left true, the next post would write an update with no
    // where clause.
    updateMode_ = false;
    orderText_.clear();
}

std::string TSimpleTable::condition() const {
    const std::string values = whereText(params());
    const std::string where = whereText(whereParams_);
    if (!values.empty() && !where.empty()) return values + " and " + where;
    return values.empty() ? where : values;
}

std::string TSimpleTable::orderPart() const {
    return isBlank(orderText_) ? std::string() : " ORDER BY " + orderText_;
}

std::string TSimpleTable::selectStatementText() const {
    const std::string c = condition();
    if (!isBlank(c)) return "select * from " + tableName_ + " where (" + c + ") " + orderPart();
    return "select * from " + tableName_ + " " + orderPart();
}

std::string TSimpleTable::postStatementText() const {
    if (params().empty()) throw ESimpleQueryParse(std::string("Няма подадени входящи параметри!!!"_w));
    std::string columns, markers;
    for (const auto& p : params()) {
        if (!columns.empty()) {
            columns += ",";
            markers += ",";
        }
        // For A and B an update gives "A=:A,B=:B" and an insert "A,B" with the markers ":A,:B".
        columns += updateMode_ ? p->name() + "=:" + p->name() : p->name();
        markers += ":" + p->name();
    }
    if (!updateMode_) return "insert into " + tableName_ + " (" + columns + ") values (" + markers + ")";
    const std::string where = whereText(whereParams_);
    // Reached when the where parameters write no condition; the update then covers all rows.
    if (where.empty()) return "update " + tableName_ + " set " + columns;
    return "update " + tableName_ + " set " + columns + " where (" + where + ")";
}

// A column present in both lists raises an exception in fillStatementParams, since :A could stand
// for either value.
void TSimpleTable::post() { execute(postStatementText(), false, &params(), &whereParams_); }

TDataSet& TSimpleTable::select() { return *execute(selectStatementText(), true, &params(), &whereParams_); }

int64_t TSimpleTable::count() {
    const std::string c = condition();
    const std::string sql = isBlank(c) ? "select count(*) as recCount from " + tableName_
                                       : "select count(*) as recCount from " + tableName_ + " where (" + c + ")";
    return execute(sql, true, &params(), &whereParams_)->fieldByName("recCount").asLargeInt();
}

void TSimpleTable::deleteRows() {
    // Without a condition from either list, the delete takes all rows of the table.
    const std::string c = condition();
    execute(isBlank(c) ? "delete from " + tableName_ : "delete from " + tableName_ + " where (" + c + ")", false,
            &params(), &whereParams_);
}

void TSimpleTable::drop() { execute("drop table " + tableName_, false, nullptr, nullptr); }

}  // namespace plexa::data
