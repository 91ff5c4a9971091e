#include "data/RoundCents.h"

#include <cmath>

namespace plexa {

namespace {
// From 2^52 on every double is an integer: there are no cents to round.
constexpr double kNoFractionLimit = 4503599627370496.0;
}  // namespace

double RoundCents(double value) {
    const double scaled = value * 100.0;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= kNoFractionLimit) return value;
    // The product of two doubles differs from its rounded form by a value
    // that is itself a double; fma yields it exactly.
    const double error = std::fma(value, 100.0, -scaled);
    double whole = std::nearbyint(scaled);
    if (std::fabs(scaled - whole) == 0.5 && error != 0.0) {
        // The rounded product sits on a half, the exact one just beside it.
        whole = scaled + std::copysign(0.5, error);
    }
    if (whole == 0.0) return 0.0;
    return whole / 100.0;
}

}  // namespace plexa
