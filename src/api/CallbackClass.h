#pragma once
// The error callbacks the export frame installs on the objects that report
// failures of deeper layers as texts.
#include <string>

namespace plexa::api {

struct TCallbackClass {
    // Installed on the tax-order creation list.
    [[noreturn]] static void TaxOrderCreationError(const std::string& text);
    // Installed on the payment-preparation object.
    [[noreturn]] static void PreparePaymentError(const std::string& text);
};

}  // namespace plexa::api
