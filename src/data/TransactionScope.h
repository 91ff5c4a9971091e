#pragma once
// Runs work in a transaction: joins the caller's open transaction, or
// starts one with the given options. The transaction is committed when the
// work returns and rolled back when it raises (an inner level only counts;
// the outermost decides), and the work's failure is passed on.
#include <type_traits>
#include <utility>

#include "data/SimpleDatabase.h"

namespace plexa::data {

template <typename Work>
auto RunInTransaction(TSimpleDatabase& db, const TTransactionOptions& options, Work&& work) -> decltype(work()) {
    db.startTransaction(options);
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            db.commit();
        } else {
            auto result = work();
            db.commit();
            return result;
        }
    } catch (...) {
        try {
            db.rollback();
        } catch (...) {
            // The failure that ended the work is the one worth reporting.
        }
        throw;
    }
}

template <typename Work>
auto RunInTransaction(TSimpleDatabase& db, Work&& work) -> decltype(work()) {
    return RunInTransaction(db, TTransactionOptions{}, std::forward<Work>(work));
}

}  // namespace plexa::data
