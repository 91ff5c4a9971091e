#pragma once
// A data set of the named columns holding the given rows, on its first row.
#include <string>
#include <utility>
#include <vector>

#include "data/DataSet.h"

namespace plexa::test {

inline data::TDataSet Rows(const std::vector<std::string>& fields, std::vector<std::vector<data::TVariant>> rows) {
    std::vector<data::TFieldDef> defs;
    for (const auto& field : fields) defs.push_back(data::TFieldDef{field});
    data::TDataSet set;
    set.setFieldDefs(std::move(defs));
    for (auto& row : rows) set.appendRow(std::move(row));
    set.first();
    return set;
}

}  // namespace plexa::test
