#!/usr/bin/env bash
# Builds the record-set engine and its tests with ThreadSanitizer in a tree of its own and runs
# the engine's suite (test_platform_data), whose XML reader checks and converts a long text and
# reads a long list on several threads. Fails on the first data race reported. Not part of CI:
# a run by hand after changing the reader's threads.
# Usage: scripts/tsan.sh [GTEST_FILTER]   (default: the whole suite; build tree: build-tsan)
#        QZ_JOBS=3 scripts/tsan.sh 'AdoXml*:CheckedUtf8*'
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-tsan
filter=${1:-*}
flags="-fsanitize=thread -fno-omit-frame-pointer"

echo "== building $build_dir (ThreadSanitizer)"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_WERROR=ON -DQZ_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread \
    >/dev/null
cmake --build "$build_dir" --target test_platform_data --parallel "${QZ_JOBS:-$(nproc)}"

echo "== running test_platform_data under ThreadSanitizer"
export QT_QPA_PLATFORM=offscreen
# Qt is not built with ThreadSanitizer: its thread pool guards its queue with futexes the
# sanitizer cannot see, so the copies it makes through memmove and realloc would be reported
# as races. Accesses inside such library calls are not checked; every access the engine's own
# code makes is, and the pool's hand-over of work is seen through its pthread calls.
export TSAN_OPTIONS="ignore_interceptors_accesses=1 halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
"$build_dir/bin/test_platform_data" --gtest_filter="$filter"
