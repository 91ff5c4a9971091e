// plexa-bench: each benchmark measures the library and its floor (the same
// database work done directly through the Firebird client API) in one run
// and ends with one line "RESULT <name> ratio=<library/floor> ...". The
// rules of the comparison are those of AbbaRunner.h.
#include <cstdio>
#include <cstring>
#include <string>

#include "BenchCommon.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: plexa-bench <benchmark> [--rounds N] [--side NAME] [options]\n"
                     "  data-layer [--rows N]\n  payer-lookup [--lookups N]\n"
                     "  tax-orders [--orders N] [--via exports|functions]\n"
                     "  render [--calls N] [--document cash|invoice|all] [--lines 1|10|100]\n"
                     "  takings [--size N]\n  pay [--payments N] [--orders N]\n"
                     "  pay-desks [--desks N] [--seconds N] [--orders N] [--without-line 1] [--against floor|no-line]\n"
                     "  plan-hazard [--documents N] [--statistics scripts|fresh] [--payments N] [--orders N]\n"
                     "  growth [--small N] [--large N] [--statistics scripts|fresh] [--calls N] [--orders N]\n");
        return 2;
    }
    const std::string name = argv[1];
    if (name == "data-layer") return plexa::bench::RunDataLayer(argc - 2, argv + 2);
    if (name == "payer-lookup") return plexa::bench::RunPayerLookup(argc - 2, argv + 2);
    if (name == "tax-orders") return plexa::bench::RunTaxOrders(argc - 2, argv + 2);
    if (name == "takings") return plexa::bench::RunTakings(argc - 2, argv + 2);
    if (name == "pay") return plexa::bench::RunPay(argc - 2, argv + 2);
    if (name == "pay-desks") return plexa::bench::RunPayDesks(argc - 2, argv + 2);
    if (name == "pay-desk-worker") return plexa::bench::RunPayDeskWorker(argc - 2, argv + 2);
    if (name == "growth") return plexa::bench::RunGrowth(argc - 2, argv + 2);
    if (name == "plan-hazard") return plexa::bench::RunPlanHazard(argc - 2, argv + 2);
    if (name == "render") return plexa::bench::RunRender(argc - 2, argv + 2);
    std::fprintf(stderr, "plexa-bench: unknown benchmark %s\n", name.c_str());
    return 2;
}
