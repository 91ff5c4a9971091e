#include "taxorders/uOrderIdList.h"

#include <charconv>

#include "data/strAndcode.h"
#include "plexanoui.h"

namespace plexa::taxorders {
namespace {

bool ReadInteger(const std::string& item, int32_t& value) {
    const char* first = item.data();
    const char* last = first + item.size();
    const auto [end, error] = std::from_chars(first, last, value, 10);
    return error == std::errc() && end == last;
}

}  // namespace

std::string PayableOrderList(std::string_view hostList) {
    std::string list = strAndcode::trimBySet(hostList, strAndcode::kBlankSet);
    if (list.empty()) throw EPlexaNoUIException(std::string("PayTaxOrders: No tax orders!"));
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
        start = comma + 1;
        ++position;
    }
    return ids;
}

}  // namespace plexa::taxorders
