#!/usr/bin/env bash
# Builds and runs every test suite: once as a normal build, once with AddressSanitizer and
# UndefinedBehaviorSanitizer. Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

# A PostgreSQL server for the suites that run on both back ends, stopped again at the end.
pg_url=$(scripts/pg-test-server.sh start | grep '^QZ_TEST_PG_URL=' | tail -n 1)
export "${pg_url:?the test PostgreSQL server printed no URL}"
trap 'scripts/pg-test-server.sh stop' EXIT

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

passed=0
failed=0
run_suite() {
    local build_dir=$1
    shift
    echo "== building $build_dir"
    scripts/build.sh "$build_dir" -DQZ_WERROR=ON "$@"
    echo "== testing $build_dir"
    local log="$build_dir/ctest-summary.log"
    local status=0
    ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" --timeout 600 \
        | tee "$log" || status=$?
    local counts
    counts=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
    if [ -n "$counts" ]; then
        local failing total
        failing=$(echo "$counts" | awk '{print $1}')
        total=$(echo "$counts" | awk '{print $NF}')
        failed=$((failed + failing))
        passed=$((passed + total - failing))
    fi
    [ "$status" -eq 0 ] || { echo "tests: $passed passed, $((failed > 0 ? failed : 1)) failed"; exit 1; }
}

run_suite build
run_suite build-asan -DQZ_SANITIZE=ON -DQZ_BUILD_BENCH=OFF

# The parsers of outside input, each fuzzed briefly in its own clang tree (12 seconds a target,
# from a fixed seed: the whole run stays well within a two-core CI machine's time).
scripts/fuzz.sh 12

echo "tests: $passed passed, $failed failed"
