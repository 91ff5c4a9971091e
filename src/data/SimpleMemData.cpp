/*
 * Copying works out once which own field each source field goes to, then appends the source rows
 * after those already held and moves to the first record.
 */
#include "data/SimpleMemData.h"

namespace plexa::data {

void TSimpleMemData::copyRowsFrom(const TDataSet& source) {
    if (fieldCount() < 2) setFieldDefs(source.fieldDefs());
    // Source fields ID, NAME and own fields NAME, CITY give a negative index and 0: ID is dropped,
    // CITY stays null.
    std::vector<int> target(source.fieldCount());
    for (std::size_t i = 0; i < source.fieldCount(); ++i) target[i] = fieldIndex(source.fieldDefs()[i].name);
    for (std::size_t row = 0; row < source.recordCount(); ++row) {
        std::vector<TVariant> values(fieldCount(), TVariant::null());
        for (std::size_t i = 0; i < source.fieldCount(); ++i)
            if (target[i] >= 0) values[static_cast<std::size_t>(target[i])] = source.valueAt(row, i);
        appendRow(std::move(values));
    }
    setActive(true);
    first();
}

}  // namespace plexa::data
