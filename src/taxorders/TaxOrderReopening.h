#pragma once
// What cancelling a payment does to the tax orders it paid and to the
// document it was the rest of, by the cancelled document's pending-payment
// state (IN_WAITPAY):
//   0      the orders stay paid
//   1      the orders are open again (TO_PAID "F", TO_WPID 0)
//   4      the orders stay paid; the master document (IN_MasterInvoice)
//          waits for payment again (IN_WAITPAY 1)
//   other  nothing changes
// Only documents that come from tax orders (IN_PayType "T") have any effect.
#include <cstdint>

#include "data/DataSet.h"

namespace plexa::taxorders {

inline constexpr int32_t kWaitPayNone = 0;
inline constexpr int32_t kWaitPayOrdersReserved = 1;
inline constexpr int32_t kWaitPayRestOfMaster = 4;

struct TaxOrderReopening {
    // Runs inside the cancellation's transaction, with the cancelled
    // document's header row, its lines (ID_VID the order each line paid; 0
    // for an interest line, which reaches no order) and the cancellation
    // document's id.
    static void ReopenTaxOrders(const data::TDataSet& header, const data::TDataSet& lines, int32_t newId);
};

}  // namespace plexa::taxorders
