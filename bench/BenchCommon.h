#pragma once
#include <chrono>
#include <string>

namespace plexa::bench {

int RunDataLayer(int argc, char** argv);
int RunPayerLookup(int argc, char** argv);
int RunTaxOrders(int argc, char** argv);
int RunRender(int argc, char** argv);
int RunTakings(int argc, char** argv);
int RunPay(int argc, char** argv);
int RunPayDesks(int argc, char** argv);
int RunPlanHazard(int argc, char** argv);
int RunGrowth(int argc, char** argv);
// A desk process of pay-desks, started by it.
int RunPayDeskWorker(int argc, char** argv);

// A fresh empty embedded database for a benchmark.
std::string CreateBenchDatabase(const std::string& name);

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace plexa::bench
