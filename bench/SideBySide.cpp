#include "SideBySide.h"

#include <cstdio>
#include <map>
#include <utility>

namespace qzbench {

namespace {

struct Sides {
    double oursMs = -1;
    double peerMs = -1;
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
        const size_t slash = name.rfind('/');
        if (slash == std::string::npos)
            return;
        const std::string caseName = name.substr(0, slash);
        const std::string side = name.substr(slash + 1);
        const int rows = std::stoi(run.run_name.args);
        const double ms =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
        Sides& sides = m_results[{caseName, rows}];
        (side == "ours" ? sides.oursMs : sides.peerMs) = ms;
    }

    std::map<std::pair<std::string, int>, Sides> m_results;
};

const Goal* goalFor(const std::vector<Goal>& goals, const std::string& caseName, int rows) {
    for (const Goal& goal : goals) {
        if (goal.caseName == caseName && goal.rows == rows)
            return &goal;
    }
    return nullptr;
}

void printTable(const std::map<std::pair<std::string, int>, Sides>& results,
                const std::vector<Goal>& goals) {
    std::printf("\n%-16s %9s %12s %12s %8s   %s\n", "case", "rows", "ours (ms)", "peer (ms)",
                "ratio", "goal");
    for (const auto& [key, sides] : results) {
        const auto& [caseName, rows] = key;
        if (sides.oursMs < 0 || sides.peerMs <= 0)
            continue;
        const double ratio = sides.oursMs / sides.peerMs;
        std::printf("%-16s %9d %12.3f %12.3f %8.2f", caseName.c_str(), rows, sides.oursMs,
                    sides.peerMs, ratio);
        if (const Goal* goal = goalFor(goals, caseName, rows)) {
            if (ratio <= goal->maxRatio)
                std::printf("   <= %.1f: met", goal->maxRatio);
            else
                std::printf("   <= %.1f: missed by %.0f%%", goal->maxRatio,
                            (ratio / goal->maxRatio - 1) * 100);
        }
        std::printf("\n");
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
                ->UseRealTime();
        }
    }
}

int runSideBySide(int argc, char** argv, const std::vector<Goal>& goals) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SideBySideReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printTable(reporter.results(), goals);
    return 0;
}

} // namespace qzbench
