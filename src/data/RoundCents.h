#pragma once
// Rounding of money amounts to whole cents.

namespace plexa {

// Rounds a money amount to cents: the exact product of the amount and 100
// is rounded to the nearest integer, an exact half going to the even
// neighbour, and the integer is divided by 100.
//
// "Exact" matters because most decimal amounts are not binary fractions:
//   0.125 is exact in binary, 12.5 is a true half and gives 12, so 0.12;
//   2.675 is stored as 2.67499999999999982..., its exact product
//   267.49999999999998... lies below the half and gives 267, so 2.67,
//   although the product rounded to a double is 267.5 (which alone would
//   give 268). The amount therefore always agrees with the same amount
//   printed with two decimals.
// A result of zero is +0.0 (never "-0.00" in a text). Values whose product
// is too large to hold a fraction, infinities and NaN come back unchanged.
double RoundCents(double value);

}  // namespace plexa
