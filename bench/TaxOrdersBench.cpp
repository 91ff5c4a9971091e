#include "BenchCommon.h"

#include <cstdio>

namespace plexa::bench {
int RunTaxOrders(int, char**) {
    std::fprintf(stderr, "tax-orders: not written yet\n");
    return 1;
}
}  // namespace plexa::bench
