#pragma once
// TSimpleQuery: one statement at a time over the library connection, with
// named parameters bound from parameter lists and the rows of its result.
#include <memory>
#include <string>

#include "data/DataSet.h"
#include "data/PooledObject.h"
#include "data/SimpleDatabase.h"
#include "data/SimpleParam.h"

namespace plexa::data {

PLEXA_DECLARE_EXCEPTION(ESimpleNotImplemented, Exception);
PLEXA_DECLARE_EXCEPTION(ESimpleProcNotImplemented, ESimpleNotImplemented);
PLEXA_DECLARE_EXCEPTION(ESimpleQueryParse, Exception);
PLEXA_DECLARE_EXCEPTION(ESimpleQueryDB, Exception);
PLEXA_DECLARE_EXCEPTION(ESimpleQueryNoQuery, Exception);

class TSimpleQuery : public TPooledObject {
public:
    explicit TSimpleQuery(TSimpleDatabase* database);
    ~TSimpleQuery() override;

    TSimpleDatabase& database() const { return *database_; }
    TSimpleParams& params() { return params_; }
    const TSimpleParams& params() const { return params_; }

    // Binds every parameter of the prepared statement from the value list,
    // then the where list; returns what each statement parameter is bound to.
    virtual std::vector<const TSimpleParam*> fillStatementParams(const std::vector<std::string>& names,
                                                                 const TSimpleParams* values,
                                                                 const TSimpleParams* where) const;
    virtual std::string whereText(const TSimpleParams& list) const { return list.whereText(); }

    TDataSet& result() { return result_; }
    bool isEmpty() const { return result_.active() && result_.isEmpty(); }
    bool eof() const { return result_.eof(); }
    bool active() const { return result_.active(); }
    TField field(std::size_t index) const;
    TField fieldByName(const std::string& name) const;

    int64_t nextSequenceValue(const std::string& sequence, int step = 1);
    // The parameter names of a statement, in order of appearance.
    static std::unique_ptr<TSimpleParams> parseParams(const std::string& statement);

    virtual TSimpleParam& paramByName(const std::string& name);
    void removeParam(const std::string& name) { params_.remove(name); }

    // Runs a statement with the own parameters; returns the result when opened.
    TDataSet* run(const std::string& statement, bool open);
    TDataSet* run(const std::string& statement, bool open, const TSimpleParams* where, const TSimpleParams* values);
    // Runs an insert, update or delete with the own parameters and returns
    // the rows it inserted, changed or deleted.
    uint64_t runCountingRows(const std::string& statement);
    TDataSet& next();
    virtual void reset();
    void close();
    // Back to the state of a query just made: no parameters, no result, no text.
    bool renewForReuse() override;

    // The statement text of the last run.
    const std::string& sql() const { return sql_; }

protected:
    TDataSet* execute(const std::string& statement, bool open, const TSimpleParams* values,
                      const TSimpleParams* where);

private:
    uint64_t runBound(const std::string& statement, bool open, const TSimpleParams* values,
                      const TSimpleParams* where, IDbStatement::TRowCount count);

    TSimpleDatabase* database_;
    TSimpleParams params_;
    TDataSet result_;
    std::string sql_;
};

}  // namespace plexa::data
