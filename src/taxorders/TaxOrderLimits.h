#pragma once
// The values a tax order's money and date columns hold. The money columns
// are doubles, which keep 15 significant decimal digits exactly: a price
// keeps two decimals of them, a single price and a quantity four. Dates are
// the moments the database stores, 01.01.0001 to 31.12.9999.
//
// Each check raises EPlexaNoUIException "InsertTaxOrder: ..." naming the
// value, before anything is written.
#include "data/DateUtils.h"

namespace plexa::taxorders {

// Magnitudes from here on do not fit: 9999999999999.99 is the largest price,
// 99999999999.9999 the largest single price or quantity.
constexpr double kPriceLimit = 1e13;
constexpr double kFourDecimalsLimit = 1e11;

// A number the host passed: finite, whatever its size.
void CheckFiniteArgument(const char* name, double value);
// A price, single price or quantity about to be stored: finite and below
// its limit in magnitude. `what` names it in the message.
void CheckStoredAmount(const char* what, double value, double limit);
// A moment about to be stored.
void CheckStoredDate(const char* what, dates::TDateTime value);

}  // namespace plexa::taxorders
