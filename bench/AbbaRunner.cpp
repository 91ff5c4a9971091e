/*
 * Times two callables in alternating order and turns the samples into ratios, medians and printed
 * lines. The options are parsed and checked in their constructor, and CompareAbba takes the round
 * count and the side filter from them. It stores raw samples and per-round ratios in a
 * TComparison, whose statistics are computed anew from those vectors at each call. Its compared
 * flag steers the printing: without it there are no ratios, so a single-side run prints medians
 * alone, and a RESULT line whose parts all lack the flag says ratio=none.
 */
#include "AbbaRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace plexa::bench {
namespace {

// A side with `measured` set returns its own figure and its `work` is not called, but `before`
// runs for it as well. A side with neither `work` nor `measured` ends in std::bad_function_call.
double timedSample(const TSide& side) {
    if (side.before) side.before();
    if (side.measured) return side.measured();
    // The steady clock does not jump when the system time is set, so a sample cannot come out
    // negative.
    const auto start = std::chrono::steady_clock::now();
    side.work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's samples in the order they were measured. Seven
// values give the fourth smallest, values[3]; four give the mean of values[1] and values[2].
double medianOf(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

TBenchOptions::TBenchOptions(int argc, char** argv) : args_(argv, argv + argc) {
    rounds_ = intValue("--rounds", kLeastRounds);
    onlySide_ = textValue("--side", "");
    // The side has to be read before this check, because the minimum depends on it: `--rounds 3`
    // is refused for a comparison but accepted together with `--side floor`.
    if (onlySide_.empty() && rounds_ < kLeastRounds)
        throw std::invalid_argument("--rounds: a comparison takes at least " + std::to_string(kLeastRounds) +
                                    " rounds");
    if (rounds_ < 1) throw std::invalid_argument("--rounds: at least 1");
}

std::string TBenchOptions::textValue(const std::string& option, const std::string& fallback) const {
    // Stops one short of the end, so an option that comes last without a value counts as absent.
    // When an option is repeated, its first occurrence wins.
    for (std::size_t i = 0; i + 1 < args_.size(); ++i)
        if (args_[i] == option) return args_[i + 1];
    return fallback;
}

int TBenchOptions::intValue(const std::string& option, int fallback) const {
    const std::string text = textValue(option, "");
    if (text.empty()) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // `12x` stops the parse at x and is refused, as is 0. The upper limit keeps the cast to int
    // exact and also catches input that strtol clamps to its largest long. The fallback above
    // skips these checks.
    if (*end != '\0' || value < 1 || value > 100000000) throw std::invalid_argument(option + ": a positive number");
    return static_cast<int>(value);
}

std::string TBenchOptions::commandTail() const {
    std::string tail;
    for (const std::string& arg : args_) tail += " " + arg;
    // The default is spelled out when it was not given, so the printed command repeats this run
    // even after the default changes.
    if (textValue("--rounds", "").empty()) tail += " --rounds " + std::to_string(rounds_);
    return tail;
}

// A single-side run fills one of the two vectors, hence the larger size; a comparison of 7 rounds
// has 14 in each.
int TComparison::samples() const { return static_cast<int>(std::max(aSeconds.size(), bSeconds.size())); }
double TComparison::median() const { return medianOf(ratios); }
// An empty vector has no element to dereference, so a run without ratios gives 0 here and in
// max().
double TComparison::min() const { return ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end()); }
double TComparison::max() const { return ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end()); }
double TComparison::medianSeconds(bool sideA) const { return medianOf(sideA ? aSeconds : bSeconds); }

TComparison CompareAbba(const TBenchOptions& options, const TSide& a, const TSide& b) {
    TComparison c;
    c.a = a.name;
    c.b = b.name;
    if (!options.onlySide().empty()) {
        for (const TSide* side : {&a, &b}) {
            if (!options.runs(*side)) continue;
            // The side is told by its address, not its name, so two sides sharing a name still
            // fill separate vectors.
            std::vector<double>& seconds = side == &a ? c.aSeconds : c.bSeconds;
            timedSample(*side);
            for (int i = 0; i < 2 * options.rounds(); ++i) seconds.push_back(timedSample(*side));
        }
        return c;
    }
    timedSample(a);
    timedSample(b);
    for (int round = 0; round < options.rounds(); ++round) {
        // A steady drift cancels within the round: if the four samples take 10, 11, 12 and 13 ms,
        // the outer side sums to 23 and so does the inner one.
        const bool aFirst = round % 2 == 0;
        const TSide& outer = aFirst ? a : b;
        const TSide& inner = aFirst ? b : a;
        const double outer1 = timedSample(outer);
        const double inner1 = timedSample(inner);
        const double inner2 = timedSample(inner);
        const double outer2 = timedSample(outer);
        // Outer and inner are mapped back to A and B here, so the ratio keeps its direction in the
        // reversed rounds. With A at 2.0 and 2.2 s and B at 1.0 and 1.1 s the round gives 4.2 /
        // 2.1 = 2.0.
        const double aTime = aFirst ? outer1 + outer2 : inner1 + inner2;
        const double bTime = aFirst ? inner1 + inner2 : outer1 + outer2;
        for (double s : aFirst ? std::vector<double>{outer1, outer2} : std::vector<double>{inner1, inner2})
            c.aSeconds.push_back(s);
        for (double s : aFirst ? std::vector<double>{inner1, inner2} : std::vector<double>{outer1, outer2})
            c.bSeconds.push_back(s);
        c.ratios.push_back(aTime / bTime);
    }
    c.compared = true;
    return c;
}

void PrintComparison(const std::string& label, const TComparison& c, int operationsPerSample) {
    // Seconds per sample become microseconds per operation: a median of 0.5 s over 10000
    // operations is 50 us/op. The count must not be zero.
    auto perOperation = [&](bool sideA) { return c.medianSeconds(sideA) * 1e6 / operationsPerSample; };
    if (!c.compared) {
        // Whichever vector has samples tells which side ran; a `--side` name that matched neither
        // prints nothing.
        for (bool sideA : {true, false})
            if (!(sideA ? c.aSeconds : c.bSeconds).empty())
                std::printf("%s: %s only, %d samples of %d, median %.2f us/op\n", label.c_str(),
                            (sideA ? c.a : c.b).c_str(), static_cast<int>((sideA ? c.aSeconds : c.bSeconds).size()),
                            operationsPerSample, perOperation(sideA));
        return;
    }
    // The ratio is the median of the rounds' ratios, so it can differ a little from the quotient
    // of the two medians printed beside it.
    std::printf("%s: %s %.2f us/op, %s %.2f us/op, ratio %.3f (min %.3f, max %.3f, %zu rounds ABBA)\n", label.c_str(),
                c.a.c_str(), perOperation(true), c.b.c_str(), perOperation(false), c.median(), c.min(), c.max(),
                c.ratios.size());
}

std::string FigureText(const std::string& name, const TComparison& c) {
    char figure[160];
    std::snprintf(figure, sizeof figure, "%s=%.3f %s_min=%.3f %s_max=%.3f", name.c_str(), c.median(), name.c_str(),
                  c.min(), name.c_str(), c.max());
    return figure;
}

void PrintResult(const std::string& benchmark, const std::vector<std::pair<std::string, TComparison>>& parts,
                 const std::string& extra) {
    // Points into `parts`, which outlives the call. With medians 1.10 and 1.35 the second part is
    // chosen; on a tie the earlier one stays, and parts without a comparison are passed over.
    const TComparison* worst = nullptr;
    for (const auto& [name, c] : parts)
        if (c.compared && (!worst || c.median() > worst->median())) worst = &c;
    std::string line = "RESULT " + benchmark;
    char figure[160];
    if (worst) {
        std::snprintf(figure, sizeof figure, " ratio=%.3f min=%.3f max=%.3f", worst->median(), worst->min(),
                      worst->max());
        line += figure;
    } else {
        line += " ratio=none";
    }
    for (const auto& [name, c] : parts)
        if (c.compared) line += " " + FigureText(name, c);
    if (!extra.empty()) line += " " + extra;
    std::printf("%s\n", line.c_str());
}

}  // namespace plexa::bench
