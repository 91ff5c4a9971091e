#pragma once
// A date as the tests write it: day, month, year.
#include "data/DateUtils.h"

namespace plexa::test {

inline dates::TDateTime D(int day, int month, int year) { return dates::encodeDate(year, month, day); }

}  // namespace plexa::test
