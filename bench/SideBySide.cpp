/*
 * Registers the paired benchmarks, runs them through a console reporter that also keeps each
 * side's times by case and size, and prints ratios and per-row costs from what it kept. The name
 * built at registration links the two halves: the reporter splits it again at its last slash to
 * tell case from side. Registration must come before the run, and both printers read the results
 * only after it ends. A size with just one side measured, as a name filter can leave it, gets no
 * ratio line.
 */
#include "SideBySide.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sched.h>
#include <utility>

namespace qzbench {

namespace {

// Milliseconds per iteration; -1 marks a side not measured, which the printers test for before
// they use a figure.
struct Sides {
    double oursMs = -1;
    double peerMs = -1;
    double oursCpuMs = -1;
    double peerCpuMs = -1;
};

/// The console report, and beside it our time and the peer's per (case, rows).
class SideBySideReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the run; without, the one run does.
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // Single repetitions pass this test too, but the library reports aggregates after
            // them, so the median overwrites what they stored.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            record(run);
        }
    }

    const std::map<std::pair<std::string, int>, Sides>& results() const { return m_results; }

private:
    void record(const Run& run) {
        // run_name.function_name is "<case>/<side>", run_name.args is "<rows>".
        const std::string& name = run.run_name.function_name;
        // Splitting at the last slash lets a case name contain slashes itself.
        const size_t slash = name.rfind('/');
        if (slash == std::string::npos)
            return;
        const std::string caseName = name.substr(0, slash);
        const std::string side = name.substr(slash + 1);
        // stoi throws on empty text; the single Arg given in registerPair makes this one bare
        // number.
        const int rows = std::stoi(run.run_name.args);
        // The multiplier is units per second: 1e3 for milliseconds gives a factor of 1, 1e9 for
        // nanoseconds gives 1e-6.
        const double toMs = 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        Sides& sides = m_results[{caseName, rows}];
        (side == "ours" ? sides.oursMs : sides.peerMs) = run.GetAdjustedRealTime() * toMs;
        (side == "ours" ? sides.oursCpuMs : sides.peerCpuMs) = run.GetAdjustedCPUTime() * toMs;
    }

    std::map<std::pair<std::string, int>, Sides> m_results;
};

// The cores this process may run on.
int coresOfProcess() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    // A failed query yields 0, which is not 1, so a one-core goal then stays unjudged.
    if (sched_getaffinity(0, sizeof cores, &cores) != 0)
        return 0;
    return CPU_COUNT(&cores);
}

void printVerdict(const Goal& goal, double ratio) {
    const char* clock = goal.clock == Clock::Cpu ? "CPU" : "real";
    if (goal.oneCore && coresOfProcess() != 1)
        std::printf("   %s <= %.1f: judged on one core (taskset -c N)", clock, goal.maxRatio);
    else if (ratio <= goal.maxRatio)
        std::printf("   %s <= %.1f: met", clock, goal.maxRatio);
    else
        std::printf("   %s <= %.1f: missed by %.0f%%", clock, goal.maxRatio,
                    (ratio / goal.maxRatio - 1) * 100);
}

void printTable(const std::map<std::pair<std::string, int>, Sides>& results,
                const std::vector<Goal>& goals) {
    std::printf("\n%-16s %9s %12s %12s %8s %12s %12s %8s   %s\n", "case", "rows", "ours (ms)",
                "peer (ms)", "ratio", "ours CPU", "peer CPU", "ratio", "goal");
    for (const auto& [key, sides] : results) {
        const auto& [caseName, rows] = key;
        // Besides skipping half-measured pairs, this keeps both divisions below from dividing by
        // zero.
        if (sides.oursMs < 0 || sides.peerMs <= 0 || sides.peerCpuMs <= 0)
            continue;
        const double ratio = sides.oursMs / sides.peerMs;
        const double cpuRatio = sides.oursCpuMs / sides.peerCpuMs;
        std::printf("%-16s %9d %12.3f %12.3f %8.2f %12.3f %12.3f %8.2f", caseName.c_str(), rows,
                    sides.oursMs, sides.peerMs, ratio, sides.oursCpuMs, sides.peerCpuMs, cpuRatio);
        for (const Goal& goal : goals) {
            if (goal.caseName == caseName && goal.rows == rows)
                printVerdict(goal, goal.clock == Clock::Cpu ? cpuRatio : ratio);
        }
        std::printf("\n");
    }
}

void printScaling(const std::map<std::pair<std::string, int>, Sides>& results,
                  const std::vector<ScalingGoal>& scaling) {
    for (const ScalingGoal& goal : scaling) {
        std::printf("\n%s, our CPU time per row:", goal.caseName.c_str());
        double cheapest = 0;
        double dearest = 0;
        for (const auto& [key, sides] : results) {
            if (key.first != goal.caseName || sides.oursCpuMs < 0)
                continue;
            // For example, 20 ms over 10,000 rows is 2 us and 260 ms over 100,000 rows is 2.6 us,
            // a spread of 1.3.
            const double perRow = sides.oursCpuMs * 1e3 / key.second; // microseconds
            std::printf("  %d rows %.3f us", key.second, perRow);
            // Zero means no size seen yet, so the first cost is taken as it is.
            cheapest = cheapest == 0 ? perRow : std::min(cheapest, perRow);
            dearest = std::max(dearest, perRow);
        }
        if (cheapest <= 0)
            continue;
        const double spread = dearest / cheapest;
        std::printf("\n  dearest / cheapest %.2f (<= %.1f: %s)\n", spread, goal.maxSpread,
                    spread <= goal.maxSpread ? "met" : "missed");
    }
}

} // namespace

void registerPair(const std::string& caseName, const std::vector<int>& sizes, Measure ours,
                  Measure peer) {
    for (const int rows : sizes) {
        for (const auto& [side, measure] : {std::pair{"ours", ours}, std::pair{"peer", peer}}) {
            benchmark::RegisterBenchmark((caseName + '/' + side).c_str(), measure)
                ->Arg(rows)
                ->Unit(benchmark::kMillisecond)
                ->MeasureProcessCPUTime()
                ->UseRealTime();
        }
    }
}

int runSideBySide(int argc, char** argv, const std::vector<Goal>& goals,
                  const std::vector<ScalingGoal>& scaling) {
    // Initialize removes the flags it knows from argv, so whatever is left counts as unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SideBySideReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printTable(reporter.results(), goals);
    printScaling(reporter.results(), scaling);
    return 0;
}

} // namespace qzbench
