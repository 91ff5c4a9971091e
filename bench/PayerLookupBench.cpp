#include "BenchCommon.h"

#include <cstdio>

namespace plexa::bench {
int RunPayerLookup(int, char**) {
    std::fprintf(stderr, "payer-lookup: not written yet\n");
    return 1;
}
}  // namespace plexa::bench
