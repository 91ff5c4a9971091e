#pragma once
// AbbaRunner: how every benchmark of plexa-bench compares two sides - the
// library and its floor, or the library on two databases - written once.
//
// The rules it keeps:
//  - A side is a sample of work. The runner times `work` alone; whatever must
//    not count (opening the right database, a warm-up call after it) goes into
//    `before`, which runs untimed before each sample of that side.
//  - Preparing stays outside the timer on both sides: a floor prepares its
//    statements when it is built, the library on its first use, and one
//    warm-up sample of each side, not counted, takes that first use.
//  - Rounds of four samples with the sides alternating within each round:
//    A B B A, then B A A B in the next round, so that a trend of the machine
//    (a table that grows, a cache that warms, a neighbour on the shared disk)
//    weighs on both sides alike.
//  - A round's ratio is A's two samples over B's two; at least 7 rounds; the
//    figure is the median of the per-round ratios, reported with min and max.
//  - What the runner cannot see the floor itself keeps: the same statements,
//    transaction settings, protocol and durability as the library
//    (FloorConnection.h starts transactions with the library's settings).
//
// Use, in a benchmark's Run function:
//
//   TBenchOptions options(argc, argv);            // --rounds N, --side NAME
//   const int rows = options.intValue("--rows", 10000);
//   Floor floor(path);                             // prepares its statements
//   Library library(path);
//   const TComparison select = CompareAbba(options,
//       {"library", [&] { library.selects(rows); }},
//       {"floor", [&] { floor.selects(rows); }});
//   PrintComparison("select by key", select, rows);
//   PrintResult("data-layer", {{"select", select}, {"insert", insert}}, "rows=" + std::to_string(rows));
//
// The last line a benchmark prints is its RESULT line:
//   RESULT <name> ratio=<median> min=<min> max=<max> <part>=<median> <part>_min=.. <part>_max=.. ...
// where ratio/min/max are those of the part with the highest median.
//
// `--side NAME` runs only the sides of that name (warm-up and 2 x rounds
// samples each, no ratio): for counting one side's system calls with strace.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace plexa::bench {

struct TSide {
    std::string name;
    std::function<void()> work;           // timed
    std::function<void()> before = {};    // untimed, before each sample
    // A side that measures itself - a throughput over a fixed time, where
    // the wall time of the sample says nothing: when set it runs in place of
    // `work`, untimed, and the figure it returns is the sample. A round's
    // ratio is then A's figures over B's.
    std::function<double()> measured = {};
};

class TBenchOptions {
public:
    static constexpr int kLeastRounds = 7;

    // Takes --rounds and --side; the benchmark reads its own options with intValue/textValue.
    TBenchOptions(int argc, char** argv);

    int rounds() const { return rounds_; }
    // Empty when both sides run.
    const std::string& onlySide() const { return onlySide_; }
    bool runs(const TSide& side) const { return onlySide_.empty() || onlySide_ == side.name; }

    int intValue(const std::string& option, int fallback) const;
    std::string textValue(const std::string& option, const std::string& fallback) const;
    // The options as a reproducible command line tail ("--rounds 7 ...").
    std::string commandTail() const;

private:
    std::vector<std::string> args_;
    int rounds_ = kLeastRounds;
    std::string onlySide_;
};

struct TComparison {
    std::string a, b;           // the sides' names
    bool compared = false;      // false when only one side ran
    std::vector<double> ratios; // per round: A's time (or measured figure) over B's
    std::vector<double> aSeconds, bSeconds;  // per sample: its time, or the figure a measured side returned
    int samples() const;

    double median() const;
    double min() const;
    double max() const;
    double medianSeconds(bool sideA) const;
};

TComparison CompareAbba(const TBenchOptions& options, const TSide& a, const TSide& b);

// "<label>: A <t> us/op, B <t> us/op, ratio <median> (min .., max .., N rounds)"
void PrintComparison(const std::string& label, const TComparison& c, int operationsPerSample);

// "<name>=<median> <name>_min=<min> <name>_max=<max>", for a RESULT line's extra figures.
std::string FigureText(const std::string& name, const TComparison& c);

// The RESULT line; `extra` is appended as it is ("orders=2000 via=exports").
void PrintResult(const std::string& benchmark, const std::vector<std::pair<std::string, TComparison>>& parts,
                 const std::string& extra = {});

}  // namespace plexa::bench
