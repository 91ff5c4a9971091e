#pragma once
// The host's list of tax orders to pay: comma-separated order identifiers.
// Only identifiers read here as integers ever reach a statement.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plexa::data {
class TSimpleQuery;
}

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

// Identifiers bound per statement: the server takes at most 1500 values in
// an "in" list.
inline constexpr std::size_t kIdsPerStatement = 1024;

// The places of an "in" list for `count` identifiers: a power of two (at
// most kIdsPerStatement), so that lists of similar length share one
// prepared statement.
std::size_t PaddedIdCount(std::size_t count);
// ":ID0, :ID1, ..." for that many places.
std::string IdParameters(std::size_t places);
// Binds the places :ID0 ... to ids[first], ids[first + 1], ... for `count`
// identifiers; the places left over repeat the last one, which changes
// nothing in an "in" condition.
void BindIdParameters(data::TSimpleQuery& query, const std::vector<int32_t>& ids, std::size_t first,
                      std::size_t count, std::size_t places);

}  // namespace plexa::taxorders
