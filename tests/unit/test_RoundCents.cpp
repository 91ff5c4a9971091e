// Rounding money to whole cents: half to even on the exact product.
#include <gtest/gtest.h>

#include <cmath>

#include "data/RoundCents.h"

namespace {

using plexa::RoundCents;

// Holds RoundCents to a table of amounts, then to the edge values of a double. Each row gives the
// input, the expected double and the reason, which is printed with the value on failure. The
// comparison is exact, so a result that is merely close to the expected cents fails.
struct RoundCase {
    double value;
    double expected;
    const char* why;
};

TEST(RoundCents, RoundsTheExactProductHalfToEven) {
    const RoundCase cases[] = {
        {0.125, 0.12, "12.5 is a true half: to the even 12"},
        {0.375, 0.38, "37.5 is a true half: to the even 38"},
        {0.625, 0.62, "62.5 is a true half: to the even 62"},
        {-0.125, -0.12, "negative true half: to the even -12"},
        {2.675, 2.67, "2.675 is stored below the half; the double product 267.5 would give 2.68"},
        {1.115, 1.11, "stored below the half; the double product 111.5 would give 1.12"},
        {0.015, 0.01, "stored below the half; the double product 1.5 would give 0.02"},
        {-2.675, -2.67, "the same below zero"},
        {0.135, 0.14, "stored above the half"},
        {1.005, 1.00, "stored below the half, the double product too"},
        {17.25, 17.25, "already whole cents"},
        {15.322222222222222, 15.32, "plain rounding down"},
        {4.8125, 4.81, "481.25 rounds down"},
        {1234567.896, 1234567.90, "large amounts keep their cents"},
        {0.0, 0.0, "zero"},
    };
    for (const RoundCase& c : cases) EXPECT_EQ(RoundCents(c.value), c.expected) << c.value << ": " << c.why;
}

TEST(RoundCents, NeverGivesNegativeZeroAndPassesNonFiniteValues) {
    // -0.004 is -0.4 cents and rounds to zero. EXPECT_EQ takes -0.0 and 0.0 as equal, so only the
    // sign bit shows the difference.
    EXPECT_FALSE(std::signbit(RoundCents(-0.004)));
    EXPECT_FALSE(std::signbit(RoundCents(-0.0)));
    EXPECT_TRUE(std::isnan(RoundCents(std::nan(""))));
    EXPECT_EQ(RoundCents(INFINITY), INFINITY);
    // A double this large has no fraction left to round, so it must come back unchanged.
    EXPECT_EQ(RoundCents(1e300), 1e300);
}

}  // namespace
