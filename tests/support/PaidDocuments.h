#pragma once
// A database grown by years of paid documents, made in seconds by SQL
// rather than through the exports: each document pays one order of one of
// the yearly taxes for one of many payers, with its line, the day payments
// the line credits, the order's taking with its expected and its payment
// row, and the link between the two. Used where the size of the tables
// matters: the plans of the statements and the benchmarks of growth.
#include <cstdint>
#include <string>

#include "data/SimpleDatabase.h"

namespace plexa::test {

// Adds `documents` paid documents (and a payer for every ten) in
// transactions of at most `batch` documents each.
void FillPaidDocuments(data::TSimpleDatabase& db, int32_t documents, int32_t batch = 50000);

// Sets the statistics of every index of the database afresh with the
// schema's own script (statistics.sql of the folder), as init-db does.
void RefreshIndexStatistics(data::TSimpleDatabase& db, const std::string& schemaDir);

}  // namespace plexa::test
