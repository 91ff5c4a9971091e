/*
 * Runs one statement at a time and keeps its rows, its own parameters and its text. Each run goes
 * through runBound, which trims the text, gets the parsed statement from the database, closes the
 * earlier result, looks up a value for each named parameter and then hands over to the database.
 * The runs share one result object, so a pointer returned earlier refers to the same data set that
 * the next run closes. The field getters need an active result and raise an exception without one.
 */
#include "data/SimpleQuery.h"

#include <cstdio>
#include <typeinfo>

#include "platform/Cp1251.h"
#include "platform/DebugTrace.h"

namespace plexa::data {
namespace {

// The statement without the blanks around it; empty for a text of blanks.
std::string_view trimmedStatement(const std::string& text) {
    // The view points into the caller's text, which must outlive it. Two blanks, "select 1" and a
    // line feed give first 2 and last 10; a text of blanks ends with first equal to last and so an
    // empty view.
    std::size_t first = 0, last = text.size();
    auto blank = [](char c) { return c == 8 || c == 9 || c == 10 || c == 13 || c == 32; };
    while (first < last && blank(text[first])) ++first;
    while (last > first && blank(text[last - 1])) --last;
    return std::string_view(text).substr(first, last - first);
}

// In debug mode every statement and its parameters are shown before it runs.
void traceStatement(const std::string& sql, const std::vector<std::string>& names,
                    const std::vector<const TSimpleParam*>& bound) {
    std::string text = "SQL: " + sql;
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += "\n  :" + names[i] + " = ";
        const TSimpleParam* p = i < bound.size() ? bound[i] : nullptr;
        text += !p ? "<unbound>" : p->value().isClear() ? "NULL" : p->isBlob() ? "<blob>" : p->asString();
    }
    std::fprintf(stderr, "%s\n", cp1251::toUtf8(text).c_str());
}

// A statement parameter that nothing supplied a value for is reported by its name.
void requireValues(const std::vector<std::string>& names, const std::vector<const TSimpleParam*>& bound) {
    // Needs one entry in bound per name. A parameter whose value is null still has an entry and
    // passes; only a null pointer is refused.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!bound[i]) throw EDatabaseError("No value for parameter " + names[i] + ".");
}

}  // namespace

TSimpleQuery::TSimpleQuery(TSimpleDatabase* database) : database_(database) {
    if (!database_) throw ESimpleQueryDB(std::string("Базата данни не е инициализирана."_w));
}

TSimpleQuery::~TSimpleQuery() = default;

std::vector<const TSimpleParam*> TSimpleQuery::fillStatementParams(const std::vector<std::string>& names,
                                                                   const TSimpleParams* values,
                                                                   const TSimpleParams* where) const {
    std::vector<const TSimpleParam*> bound;
    bound.reserve(names.size());
    for (const std::string& name : names) {
        // The value list is searched before the where list. find also looks into sub-conditions
        // and second values, while exists sees just the list's own parameters, so the clash is
        // raised for a name such as ID that is found among the values and is also a top-level
        // where parameter.
        const TSimpleParam* found = values ? values->find(name) : nullptr;
        if (found && where && where->exists(name))
            throw ESimpleParamException("FillQueryParams: You cannot have param with same name in where clause!!!");
        if (!found && where) found = where->find(name);
        bound.push_back(found);
    }
    return bound;
}

TField TSimpleQuery::field(std::size_t index) const {
    if (!result_.active()) throw ESimpleQueryNoQuery(std::string("Няма активна заявка!!!"_w));
    return result_.field(index);
}

TField TSimpleQuery::fieldByName(const std::string& name) const {
    if (!result_.active()) throw ESimpleQueryNoQuery(std::string("Няма активна заявка!!!"_w));
    return result_.fieldByName(name);
}

int64_t TSimpleQuery::nextSequenceValue(const std::string& sequence, int step) {
    std::string sql;
    switch (database_->dialect()) {
        case dtFirebird: sql = "SELECT gen_id(" + sequence + "," + std::to_string(step) + ") FROM RDB$DATABASE"; break;
        case dtPostgre: sql = "SELECT nextval('" + sequence + "')"; break;
        case dtOracle: sql = "select " + sequence + ".nextval from dual;"; break;
        default: throw ESimpleQueryDB(std::string("Този тип база данни е невалиден или не подържан!!!"_w));
    }
    // This runs on the query's own result, so rows open before are closed and sql() returns the
    // sequence statement afterwards.
    TDataSet* rows = execute(sql, true, nullptr, nullptr);
    return rows->field(0).asLargeInt();
}

std::unique_ptr<TSimpleParams> TSimpleQuery::parseParams(const std::string& statement) {
    auto list = std::make_unique<TSimpleParams>();
    // findParam ignores letter case, so :ID and :id give one parameter, spelled as at its first
    // appearance.
    for (const std::string& name : ParseNamedParameters(statement).names)
        if (!list->findParam(name)) list->add(name);
    return list;
}

TSimpleParam& TSimpleQuery::paramByName(const std::string& name) { return params_.paramByName(name); }

TDataSet* TSimpleQuery::run(const std::string& statement, bool open) {
    return execute(statement, open, params_.empty() ? nullptr : &params_, nullptr);
}

TDataSet* TSimpleQuery::run(const std::string& statement, bool open, const TSimpleParams* where,
                            const TSimpleParams* values) {
    // The argument order is turned round here: run takes the where list first, execute the value
    // list.
    return execute(statement, open, values, where);
}

uint64_t TSimpleQuery::runCountingRows(const std::string& statement) {
    return runBound(statement, false, params_.empty() ? nullptr : &params_, nullptr, IDbStatement::TRowCount::Count);
}

TDataSet* TSimpleQuery::execute(const std::string& statement, bool open, const TSimpleParams* values,
                                const TSimpleParams* where) {
    runBound(statement, open, values, where, IDbStatement::TRowCount::Skip);
    return open ? &result_ : nullptr;
}

uint64_t TSimpleQuery::runBound(const std::string& statement, bool open, const TSimpleParams* values,
                                const TSimpleParams* where, IDbStatement::TRowCount count) {
    const std::string_view trimmed = trimmedStatement(statement);
    if (trimmed.empty()) throw ESimpleQueryParse(std::string("Няма подадена заявка за изпълнение!!!"_w));
    if (trimmed != sql_) sql_.assign(trimmed);
    // Opens the connection when it is closed; the text is parsed once per connection.
    const TNamedStatement& named = database_->namedStatement(sql_);
    // Closed before the values are looked up, so a missing parameter leaves no earlier rows that
    // could be mistaken for the new result.
    close();
    const std::vector<const TSimpleParam*> bound = fillStatementParams(named.parsed.names, values, where);
    // Traced before the check, so a parameter without a value is still shown as unbound ahead of
    // the exception.
    if (DebugMode()) traceStatement(sql_, named.parsed.names, bound);
    requireValues(named.parsed.names, bound);
    return database_->runStatement(named, bound, open ? &result_ : nullptr, count);
}

TDataSet& TSimpleQuery::next() {
    result_.next();
    return result_;
}

void TSimpleQuery::reset() {
    // The text of the last run stays in sql_; renewForReuse clears that too.
    close();
    params_.clear();
}

void TSimpleQuery::close() { result_.close(); }

bool TSimpleQuery::renewForReuse() {
    // A kind of query with state of its own is made anew.
    if (typeid(*this) != typeid(TSimpleQuery)) return false;
    params_.clear();
    result_ = TDataSet();
    sql_.clear();  // keeps its room for the next text
    return true;
}

}  // namespace plexa::data
