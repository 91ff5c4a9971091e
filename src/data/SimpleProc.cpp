/*
 * Writes the call of one stored procedure as text with named markers and runs it through the
 * inherited execute, which binds the values by name. The execute and the select form both take
 * their arguments from argumentList, which reads the declaration from the server catalog or walks
 * the own parameters. A dialect other than Firebird and PostgreSQL raises an exception before the
 * catalog is queried.
 */
#include "data/SimpleProc.h"

#include "platform/Cp1251.h"

namespace plexa::data {
namespace {

bool takesInput(TParamType t) { return t == TParamType::ptInput || t == TParamType::ptInputOutput; }

[[noreturn]] void notImplemented() {
    throw ESimpleProcNotImplemented(std::string("Не имплементирана функция"_w));
}

std::string rtrim(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

TSimpleProc::TSimpleProc(TSimpleDatabase* database, std::string procName)
    : TSimpleQuery(database), procName_(std::move(procName)) {}

// The direction is set on each access, also for a parameter that exists already. A new one starts
// as ptUnknown, which takesInput rejects, so without this it would be left out of the call when
// describeFromServer is off.
TSimpleParam& TSimpleProc::paramByName(const std::string& name) {
    TSimpleParam& p = TSimpleQuery::paramByName(name);
    p.setParamType(TParamType::ptInput);
    return p;
}

void TSimpleProc::describe() {
    // The declaration is read with a query of its own, so the own
    // parameters and result of this object stay untouched.
    TSimpleQuery reader(&database());
    TSimpleParam& name = reader.paramByName("PROC_NAME");
    std::string sql;
    if (database().dialect() == dtFirebird) {
        // Firebird keeps unquoted names in upper case and PostgreSQL in lower case, so the name is
        // folded to match the catalog.
        name.setAsString(cp1251::upper(procName_));
        sql = "select rdb$parameter_name as pname, rdb$parameter_type as ptype "
              "from rdb$procedure_parameters where rdb$procedure_name = :PROC_NAME "
              "order by rdb$parameter_type, rdb$parameter_number";
    } else {
        name.setAsString(cp1251::lower(procName_));
        sql = "select p.parameter_name as pname, "
              "case p.parameter_mode when 'IN' then 0 when 'INOUT' then 3 else 1 end as ptype "
              "from information_schema.parameters p join information_schema.routines r "
              "on r.specific_name = p.specific_name and r.specific_schema = p.specific_schema "
              "where r.routine_name = :PROC_NAME and r.specific_schema = current_schema() "
              "order by p.ordinal_position";
    }
    TDataSet& rows = *reader.run(sql, true);
    declared_.clear();
    for (rows.first(); !rows.eof(); rows.next()) {
        const int64_t type = rows.fieldByName("ptype").asLargeInt();
        // Catalog names can be padded with blanks, which would end up inside the argument list.
        // Both queries are read with the same codes: 0 is input, 3 is both ways, anything else is
        // output.
        declared_.push_back({rtrim(rows.fieldByName("pname").asString()),
                             type == 0 ? TParamType::ptInput : type == 3 ? TParamType::ptInputOutput
                                                                          : TParamType::ptOutput});
    }
}

std::pair<std::string, bool> TSimpleProc::argumentList() {
    std::string list;
    bool any = false;
    // Inputs A and B give ":A,:B" and true; with no input the text stays empty and the flag false.
    auto append = [&](const std::string& name) {
        list += any ? ",:" + name : ":" + name;
        any = true;
    };
    if (describeFromServer) {
        describe();
        for (const auto& d : declared_)
            if (takesInput(d.direction)) append(d.name);
    } else {
        // Arguments are positional, so the parameters must have been added in the declared order.
        for (const auto& p : params())
            if (takesInput(p->paramType())) append(p->name());
    }
    return {list, any};
}

std::string TSimpleProc::executeStatementText() {
    switch (database().dialect()) {
        case dtFirebird: {
            const auto [args, any] = argumentList();
            return any ? "execute procedure " + procName_ + "(" + args + ")" : "execute procedure " + procName_;
        }
        case dtPostgre: return "select " + procName_ + "(" + argumentList().first + ")";
        default: notImplemented();
    }
}

std::string TSimpleProc::selectStatementText() {
    switch (database().dialect()) {
        case dtFirebird: {
            const auto [args, any] = argumentList();
            return any ? "select * from " + procName_ + "(" + args + ")" : "select * from " + procName_;
        }
        case dtPostgre: return "select * from " + procName_ + "(" + argumentList().first + ")";
        default: notImplemented();
    }
}

// A declared input with no own parameter fails in binding, before the call reaches the server.
TDataSet& TSimpleProc::selectFromProc() {
    return *execute(selectStatementText(), true, params().empty() ? nullptr : &params(), nullptr);
}

void TSimpleProc::executeProc() {
    // An executed procedure may return values; keep them as the result.
    execute(executeStatementText(), true, params().empty() ? nullptr : &params(), nullptr);
}

}  // namespace plexa::data
