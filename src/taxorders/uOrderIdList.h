#pragma once
// The host's list of tax orders to pay: comma-separated order identifiers.
// Only identifiers read here as integers ever reach a statement.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plexa::taxorders {

// The list as a payment reads it: without blanks at both ends, then a comma
// at its start and one at its end count as blanks (",12,13," pays 12 and
// 13). An empty list raises EPlexaNoUIException "PayTaxOrders: No tax
// orders!".
std::string PayableOrderList(std::string_view hostList);

// The identifiers of the list in their order, repeats included. Blanks
// around an item do not count; a list of blanks has none. An item that is
// not a decimal integer (an empty one too, as in "12,,13") raises
// EPlexaNoUIException "PayTaxOrders: ..." naming the item.
std::vector<int32_t> ParseOrderIdList(std::string_view list);

}  // namespace plexa::taxorders
