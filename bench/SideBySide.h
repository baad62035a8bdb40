#pragma once
// Runs a program's benchmarks, each case measured for us and for a peer at the same sizes in
// the same run, and after Google Benchmark's own report prints one line per case and size: our
// time, the peer's, their ratio and, at the size a goal is set for, whether the goal is met.
// Times are given twice: real (wall) time, and the CPU time of the whole process over all its
// threads, so that work handed to other cores is counted too.
//
// A case's two sides are registered as "<case>/ours/<rows>" and "<case>/peer/<rows>"; a
// benchmark reads its size as state.range(0).

#include <benchmark/benchmark.h>
#include <functional>
#include <string>
#include <vector>

namespace qzbench {

using Measure = std::function<void(benchmark::State&)>;

enum class Clock { Real, Cpu };

/// The most `ours / peer` may be for `caseName`, judged at `rows` on `clock`; with `oneCore`,
/// only in a run on one core (`taskset -c N`): a run on more says so instead of judging.
struct Goal {
    std::string caseName;
    double maxRatio = 1;
    int rows = 0;
    Clock clock = Clock::Real;
    bool oneCore = false;
};

/// The most our CPU time per row may vary over the sizes `caseName` is measured at: the
/// largest per-row cost divided by the smallest.
struct ScalingGoal {
    std::string caseName;
    double maxSpread = 1;
};

/// Registers both sides of `caseName` at each of `sizes`, the two sides of one size back to
/// back, timed in milliseconds of real time and of the process's CPU time.
void registerPair(const std::string& caseName, const std::vector<int>& sizes, Measure ours,
                  Measure peer);

/// Takes Google Benchmark's flags, runs what is registered and prints the side-by-side table,
/// then the per-row cost of each case in `scaling`. Answers the exit code: 1 for unknown flags,
/// 0 otherwise (a missed goal is reported in the table, not as a failure: figures vary between
/// machines).
int runSideBySide(int argc, char** argv, const std::vector<Goal>& goals,
                  const std::vector<ScalingGoal>& scaling = {});

} // namespace qzbench
