#include "takings/uTakingType.h"

namespace plexa::takings {
namespace {

struct TAppCodeEntry {
    char code;
    const char* name;
};

// The applications that register takings in the shared tables and are
// known to this cash desk.
constexpr TAppCodeEntry kAppCodes[] = {
    {kPlexaAppCode, "Vistrel Plexa"},
};

}  // namespace

int16_t PayWayOfDocument(const std::string& inPayWay) {
    switch (inPayWay.empty() ? '\0' : inPayWay[0]) {
        case 'A': return kPayWayExpected;
        case 'V': return kPayWayOrder;
        default: return kPayWayCash;
    }
}

std::string AppCodeName(char appCode) {
    for (const TAppCodeEntry& entry : kAppCodes)
        if (entry.code == appCode) return entry.name;
    return {};
}

}  // namespace plexa::takings
