#pragma once
// A benchmark database grown by paid documents made by SQL (the tests'
// own filling), with the statistics left as they were or set afresh.
#include <stdexcept>
#include <string>

#include "AbbaRunner.h"
#include "data/SimpleDatabase.h"
#include "support/PaidDocuments.h"

namespace plexa::bench {

// --statistics: "scripts" (as they were) or "fresh" (set after the growth).
inline std::string StatisticsOption(const TBenchOptions& options) {
    std::string statistics = options.textValue("--statistics", "scripts");
    if (statistics != "scripts" && statistics != "fresh")
        throw std::invalid_argument("--statistics is scripts or fresh, not " + statistics);
    return statistics;
}

inline void GrowDatabase(const std::string& path, int documents, bool freshStatistics) {
    data::TSimpleDatabase db(data::dtFirebird);
    db.setUserName("SYSDBA");
    db.setDatabase(path);
    if (!db.connect()) throw std::runtime_error("cannot open " + path + ": " + db.lastError());
    test::FillPaidDocuments(db, documents);
    if (freshStatistics) test::RefreshIndexStatistics(db, PLEXA_SOURCE_DIR "/db/firebird");
}

}  // namespace plexa::bench
