#pragma once
// TSimpleProc: a query bound to one stored procedure that writes its call in
// the dialect of the connection, executed or selected from.
#include "data/SimpleQuery.h"

namespace plexa::data {

struct TDeclaredParam {
    std::string name;
    TParamType direction = TParamType::ptInput;
};

class TSimpleProc : public TSimpleQuery {
public:
    TSimpleProc(TSimpleDatabase* database, std::string procName);

    const std::string& procName() const { return procName_; }
    bool describeFromServer = true;
    const std::vector<TDeclaredParam>& declaredParams() const { return declared_; }

    // The own parameter of that name with direction input.
    TSimpleParam& paramByName(const std::string& name) override;

    TDataSet& selectFromProc();
    void executeProc();

    std::string executeStatementText();
    std::string selectStatementText();

private:
    // The argument list and whether there is one.
    std::pair<std::string, bool> argumentList();
    void describe();

    std::string procName_;
    std::vector<TDeclaredParam> declared_;
};

}  // namespace plexa::data
