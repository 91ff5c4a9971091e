#pragma once
// VAT groups: six rates in percent, held in memory for the lifetime of the
// library and loaded from the system strings 1200 to 1205. A group is
// addressed by its code, 1200 + group number; group 0 (code 1200) never
// bears VAT.
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace plexa::reference {

inline constexpr int kDDSFirstCode = 1200;
inline constexpr int kDDSGroupCount = 6;

using TDDSRates = std::array<double, kDDSGroupCount>;

// One stored rate: the system string identifier and its text.
using TDDSRow = std::pair<int, std::string>;

// Reads the rows of the system strings 1200..1205 into the table. The table
// is not cleared first: a group whose row is missing keeps its rate (0 before
// the first load).
void InitDDS();
// The loading rule on rows already read: a decimal comma counts as a point;
// a text that is not a number gives 20 (0 for group 0); rows outside
// 1200..1205 are ignored; group 0 ends at 0 whatever its row says.
void FillDDSFromRows(const std::vector<TDDSRow>& rows);

// The rate of a VAT group code. A code outside 1200..1205 names no group and
// raises plexa::Exception instead of reading outside the table.
double DDSRate(int code);
const TDDSRates& DDSRates() noexcept;

}  // namespace plexa::reference
