/*
 * Guards the amounts and dates of a new tax order: each check returns quietly or raises an
 * exception naming the value.
 */
#include "taxorders/TaxOrderLimits.h"

#include <cmath>
#include <string>

#include "plexanoui.h"

namespace plexa::taxorders {
namespace {

// Chosen by exact equality with kPriceLimit; other limits get the four-decimal text, so a new
// limit needs its own case here.
std::string LimitText(double limit) { return limit == kPriceLimit ? "9999999999999.99" : "99999999999.9999"; }

}  // namespace

void CheckFiniteArgument(const char* name, double value) {
    if (!std::isfinite(value)) throw EPlexaNoUIException("InsertTaxOrder: %s is not a finite number.", name);
}

void CheckStoredAmount(const char* what, double value, double limit) {
    // NaN compares false with everything, so it would slip through the range test below.
    CheckFiniteArgument(what, value);
    if (std::fabs(value) >= limit)
        throw EPlexaNoUIException("InsertTaxOrder: %s is out of range: at most %s either side of zero.", what,
                                  LimitText(limit).c_str());
}

void CheckStoredDate(const char* what, dates::TDateTime value) {
    if (!std::isfinite(value)) throw EPlexaNoUIException("InsertTaxOrder: %s is not a finite date.", what);
    if (!dates::isStorableDate(value))
        throw EPlexaNoUIException("InsertTaxOrder: %s lies outside 01.01.0001 to 31.12.9999.", what);
}

}  // namespace plexa::taxorders
