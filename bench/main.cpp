// plexa-bench: each benchmark measures the library and its floor (the same
// database work done directly through the Firebird client API) in one run
// and ends with one line "RESULT <name> ratio=<library/floor> ...". The
// rules of the comparison are those of AbbaRunner.h.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BenchCommon.h"
#include "ExportSession.h"

namespace {

int RunBenchmark(const std::string& name, int argc, char** argv) {
    using namespace plexa::bench;
    if (name == "data-layer") return RunDataLayer(argc, argv);
    if (name == "payer-lookup") return RunPayerLookup(argc, argv);
    if (name == "tax-orders") return RunTaxOrders(argc, argv);
    if (name == "takings") return RunTakings(argc, argv);
    if (name == "pay") return RunPay(argc, argv);
    if (name == "pay-desks") return RunPayDesks(argc, argv);
    if (name == "pay-desk-worker") return RunPayDeskWorker(argc, argv);
    if (name == "growth") return RunGrowth(argc, argv);
    if (name == "plan-hazard") return RunPlanHazard(argc, argv);
    if (name == "render") return RunRender(argc, argv);
    std::fprintf(stderr, "plexa-bench: unknown benchmark %s\n", name.c_str());
    return 2;
}

// The run's folders go also when a signal ends the run (a time limit's
// SIGTERM, Ctrl-C). A handler may only call what is safe in one, so a child
// process removes them; then the signal ends the run as it would have.
char gRunFolder[64], gFilesFolder[64];

void RemoveRunFolderAndEnd(int signal) {
    const pid_t child = fork();
    if (child == 0) {
        execl("/bin/rm", "rm", "-rf", gFilesFolder, gRunFolder, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child > 0) waitpid(child, nullptr, 0);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

bool KeepsRunFolder() {
    const char* keep = std::getenv("PLEXA_BENCH_KEEP");
    return keep && std::strcmp(keep, "1") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: plexa-bench <benchmark> [--rounds N] [--side NAME] [options]\n"
                     "  data-layer [--rows N]\n  payer-lookup [--lookups N]\n"
                     "  tax-orders [--orders N] [--via exports|functions]\n"
                     "  render [--calls N] [--document cash|invoice|all] [--lines 1|10|100]\n"
                     "  takings [--size N]\n  pay [--payments N] [--orders N]\n"
                     "  pay-desks [--desks N] [--seconds N] [--orders N] [--without-line 1] [--against floor|no-line]\n"
                     "  plan-hazard [--documents N] [--statistics scripts|fresh] [--payments N] [--orders N]\n"
                     "  growth [--small N] [--large N] [--statistics scripts|fresh] [--calls N] [--orders N] [--lines N]\n");
        return 2;
    }
    const std::string name = argv[1];
    const bool keep = KeepsRunFolder();
    if (!keep) {
        std::snprintf(gRunFolder, sizeof gRunFolder, "%s", plexa::bench::BenchFolderPath().c_str());
        std::snprintf(gFilesFolder, sizeof gFilesFolder, "%s", plexa::bench::FilesFolderPath().c_str());
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, RemoveRunFolderAndEnd);
    }
    int result = 2;
    try {
        result = RunBenchmark(name, argc - 2, argv + 2);
    } catch (...) {
        // A benchmark reports its own failures; this is the last resort, so
        // that the run folder goes all the same.
        std::fprintf(stderr, "plexa-bench %s: an exception of an unknown kind\n", name.c_str());
        result = 1;
    }
    // The run's databases and files go at the end, also after a failure,
    // unless PLEXA_BENCH_KEEP=1 asks to keep them for a look.
    if (keep)
        std::fprintf(stderr, "plexa-bench: the run folders %s and %s stay (PLEXA_BENCH_KEEP=1)\n",
                     plexa::bench::BenchFolderPath().c_str(), plexa::bench::FilesFolderPath().c_str());
    else
        plexa::bench::RemoveBenchFolder();
    return result;
}
