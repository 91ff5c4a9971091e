#pragma once
// TSimpleMemData: an in-memory table with fields and rows, kept in a pool of
// the data manager under a name.
#include "data/DataSet.h"
#include "data/PooledObject.h"

namespace plexa::data {

class TSimpleMemData : public TDataSet, public TPooledObject {
public:
    // Copies every row of the source from its first row on. When this table
    // has fewer than two fields it first takes over the source's fields;
    // values go to fields of the same name.
    void copyRowsFrom(const TDataSet& source);
};

}  // namespace plexa::data
