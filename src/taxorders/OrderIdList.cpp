/*
 * Turns the host's comma-separated text into integers and binds them to the "in" lists of
 * statements. PayableOrderList tidies the ends and ParseOrderIdList yields the identifiers.
 * PaddedIdCount then fixes the number of places, which must go unchanged to both IdParameters and
 * BindIdParameters.
 */
#include "taxorders/OrderIdList.h"

#include <algorithm>
#include <charconv>

#include "data/SimpleQuery.h"
#include "data/strAndcode.h"
#include "plexanoui.h"

namespace plexa::taxorders {
namespace {

bool ReadInteger(const std::string& item, int32_t& value) {
    const char* first = item.data();
    const char* last = first + item.size();
    const auto [end, error] = std::from_chars(first, last, value, 10);
    // Both conditions are needed: "12x" parses as 12 but ends early, and a number beyond int32_t
    // sets the error.
    return error == std::errc() && end == last;
}

}  // namespace

std::string PayableOrderList(std::string_view hostList) {
    std::string list = strAndcode::trimBySet(hostList, strAndcode::kBlankSet);
    if (list.empty()) throw EPlexaNoUIException(std::string("PayTaxOrders: No tax orders!"));
    // One comma goes at each end, no more: ",,12" becomes " ,12", whose blank first item
    // ParseOrderIdList refuses.
    if (list.back() == ',') list.back() = ' ';
    if (list.front() == ',') list.front() = ' ';
    return list;
}

std::vector<int32_t> ParseOrderIdList(std::string_view list) {
    std::vector<int32_t> ids;
    if (strAndcode::trimBySet(list, strAndcode::kBlankSet).empty()) return ids;
    std::size_t position = 1;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        const std::string_view raw =
            list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        const std::string item = strAndcode::trimBySet(raw, strAndcode::kBlankSet);
        if (item.empty())
            throw EPlexaNoUIException("PayTaxOrders: Item %d of the tax order list is empty.",
                                      static_cast<int>(position));
        int32_t id = 0;
        if (!ReadInteger(item, id))
            throw EPlexaNoUIException("PayTaxOrders: \"%s\" in the tax order list is not a tax order identifier.",
                                      item.c_str());
        ids.push_back(id);
        if (comma == std::string_view::npos) break;
        // After a trailing comma start equals the list's length, so the next round finds an empty
        // item: "12," raises for item 2.
        start = comma + 1;
        ++position;
    }
    return ids;
}

std::size_t PaddedIdCount(std::size_t count) {
    std::size_t padded = 1;
    while (padded < count) padded *= 2;
    // 5 gives 8 and 0 gives 1; 3000 gives 1024, so longer lists must be bound in several runs.
    return std::min(padded, kIdsPerStatement);
}

std::string IdParameters(std::size_t places) {
    std::string list;
    for (std::size_t i = 0; i < places; ++i) list += (i ? ", :ID" : ":ID") + std::to_string(i);
    return list;
}

void BindIdParameters(data::TSimpleQuery& query, const std::vector<int32_t>& ids, std::size_t first,
                      std::size_t count, std::size_t places) {
    // With 5 identifiers in 8 places, the last three places repeat the fifth. count must be at
    // least 1, since count - 1 wraps around at 0.
    for (std::size_t i = 0; i < places; ++i)
        query.paramByName("ID" + std::to_string(i)).setAsInteger(ids[first + std::min(i, count - 1)]);
}

}  // namespace plexa::taxorders
