#pragma once
// plexa-desk pay: pays a set of tax orders into one payment document.
#include <string>
#include <vector>

#include "Library.h"

namespace desk {

struct PaidDocument {
    int invoiceId = 0;
    double payDate = 0;       // day count since 30.12.1899
    std::string designation;  // UTF-8
};

// Pays through PayTaxOrders; raises what the library raises.
PaidDocument PayOrders(Library& lib, const std::string& orderIds, char payWay, double realPayDate);

int PayCommand(const std::vector<std::string>& args);

}  // namespace desk
