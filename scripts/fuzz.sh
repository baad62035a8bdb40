#!/usr/bin/env bash
# Builds the libFuzzer targets in their own clang tree and runs each on its seed corpus
# (fuzz/corpus/<target>/) for a bounded time. Fails when a target crashes, leaks, hangs, runs out
# of memory or finds a broken promise of the code it feeds; the failing input is kept in
# BUILD_DIR/fuzz-runs/<target>/artifacts/ and the report is printed.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 20; build tree: build-fuzz)
#        QZ_FUZZ_SEED=0 scripts/fuzz.sh 600     (a random seed, for a longer search by hand)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build_dir=build-fuzz

echo "== building $build_dir (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)"
CC=clang-14 CXX=clang++-14 cmake -C fuzz/FuzzBuild.cmake -S . -B "$build_dir" >/dev/null
cmake --build "$build_dir" --target qz_fuzzers --parallel "$(nproc)"

# Every target must have seeds, and every seed folder a target: a fuzzer nobody runs finds
# nothing.
targets=()
for source in fuzz/fuzz_*.cpp; do
    target=$(basename "$source" .cpp)
    if [ ! -d "fuzz/corpus/$target" ]; then
        echo "fuzz $target: no seed corpus in fuzz/corpus/$target" >&2
        exit 1
    fi
    targets+=("$target")
done
for corpus in fuzz/corpus/*/; do
    if [ ! -f "fuzz/$(basename "$corpus").cpp" ]; then
        echo "fuzz: seed folder $corpus has no target" >&2
        exit 1
    fi
done

# A smaller quarantine and shorter allocation stacks than AddressSanitizer's defaults: a run of
# millions of inputs otherwise grows towards the memory limit on bookkeeping alone, and runs at
# half the speed.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=64:malloc_context_size=10
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== fuzzing ${#targets[@]} targets, ${seconds}s each"
failed=()
for target in "${targets[@]}"; do
    run_dir="$build_dir/fuzz-runs/$target"
    rm -rf "$run_dir"
    mkdir -p "$run_dir/corpus" "$run_dir/artifacts"
    log="$run_dir/log"
    # New inputs go to the run's own corpus folder, never into the seeds in the source tree.
    # A fixed seed makes every run try the same inputs in the same order, so that CI does not
    # pass or fail by chance; QZ_FUZZ_SEED=0 (a random seed) explores further by hand.
    if "$build_dir/bin/$target" -seed="${QZ_FUZZ_SEED:-1}" -max_total_time="$seconds" \
        -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$run_dir/artifacts/" "$run_dir/corpus" "fuzz/corpus/$target" \
        >"$log" 2>&1; then
        runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log")
        coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
        printf 'fuzz %-18s ok      %9s runs, %5s edges covered, %4s new inputs\n' \
            "$target" "${runs:-?}" "${coverage:-?}" "$(find "$run_dir/corpus" -type f | wc -l)"
    else
        printf 'fuzz %-18s FAILED  (log: %s)\n' "$target" "$log"
        grep -v -E '^#[0-9]+\s' "$log" | tail -n 60 | sed 's/^/    /'
        for artifact in "$run_dir"/artifacts/*; do
            [ -e "$artifact" ] && echo "    reproduce: $build_dir/bin/$target $artifact"
        done
        failed+=("$target")
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzz targets failed: ${failed[*]}"
    exit 1
fi
echo "fuzz targets all ran clean: ${targets[*]}"
