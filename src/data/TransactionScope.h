#pragma once
// Work that writes in one transaction of its own (nested into the caller's
// when there is one): committed when the work returns, rolled back when it
// raises, and the work's failure passed on.
#include <type_traits>

#include "data/SimpleDatabase.h"

namespace plexa::data {

template <typename Work>
auto RunInTransaction(TSimpleDatabase& db, Work&& work) -> decltype(work()) {
    db.startTransaction();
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

}  // namespace plexa::data
