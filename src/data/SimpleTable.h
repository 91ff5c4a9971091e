#pragma once
// TSimpleTable: a query bound to one table that writes its own insert,
// update, select, count, delete and drop statements from parameters named
// after the columns.
#include "data/SimpleQuery.h"

namespace plexa::data {

class TSimpleTable : public TSimpleQuery {
public:
    TSimpleTable(TSimpleDatabase* database, std::string tableName);

    const std::string& tableName() const { return tableName_; }
    TSimpleParams& whereParams() { return whereParams_; }
    bool updateMode() const { return updateMode_; }
    const std::string& orderText() const { return orderText_; }
    void setOrderText(std::string text) { orderText_ = std::move(text); }

    // A value parameter, or with the where flag a where parameter (which
    // makes the next post an update). Created when missing.
    TSimpleParam& param(const std::string& column, bool where = false);

    void reset() override;
    std::string postStatementText() const;
    void deleteRows();
    void drop();
    void post();
    TDataSet& select();
    int64_t count();

    // The condition of select, count and delete.
    std::string condition() const;
    std::string selectStatementText() const;

private:
    std::string orderPart() const;

    std::string tableName_;
    TSimpleParams whereParams_;
    bool updateMode_ = false;
    std::string orderText_;
};

}  // namespace plexa::data
