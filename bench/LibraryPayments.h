#pragma once
// The library's side of the payment benchmarks: payments through
// PayTaxOrders as a host calls it, on a session of its own.
#include <stdexcept>
#include <string>
#include <vector>

#include "ExportSession.h"
#include "plexanoui.h"

namespace plexa::bench {

struct TLibraryPayments {
    TExportSession session;
    int paid = 0;
    explicit TLibraryPayments(const std::string& path) { session.open(path); }
    // Pays each comma-separated list of order ids as one payment.
    void run(const std::vector<std::string>& lists) {
        char text[64];
        for (const std::string& ids : lists) {
            double payDate = 0;
            int32_t invoiceId = 0;
            PayTaxOrders(ids.c_str(), 'C', 0, sizeof text, text, &payDate, &invoiceId);
            if (invoiceId <= 0) throw std::runtime_error("PayTaxOrders gave no document");
            ++paid;
        }
    }
};

}  // namespace plexa::bench
