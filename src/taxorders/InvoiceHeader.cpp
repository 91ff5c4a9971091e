/*
 * Collects the distinct orders a document's lines pay, in order of first appearance: 7, 9, 7 gives
 * 7, 9.
 */
#include "taxorders/InvoiceHeader.h"

#include <algorithm>

namespace plexa::taxorders {

std::vector<int32_t> TInvoiceHeader::PaidOrderIDs() const {
    std::vector<int32_t> ids;
    for (const TInvoiceDetail& line : Lines)
        if (std::find(ids.begin(), ids.end(), line.PaidOrderID) == ids.end()) ids.push_back(line.PaidOrderID);
    return ids;
}

}  // namespace plexa::taxorders
