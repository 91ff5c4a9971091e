/*
 * Turns the error texts that deeper layers report through callbacks into EPlexaNoUIException, with
 * a prefix for the failed step.
 */
#include "api/CallbackClass.h"

#include "plexanoui.h"

namespace plexa::api {

void TCallbackClass::TaxOrderCreationError(const std::string& text) {
    throw EPlexaNoUIException("TaxOrder creation error: " + text);
}

void TCallbackClass::PreparePaymentError(const std::string& text) {
    throw EPlexaNoUIException("PreparePaymentError: " + text);
}

}  // namespace plexa::api
