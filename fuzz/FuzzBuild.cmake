# Initial cache of the fuzz tree: `cmake -C fuzz/FuzzBuild.cmake -S . -B build-fuzz` with
# CC=clang-14 CXX=clang++-14 (scripts/fuzz.sh does exactly that).
#
# Every source of the tree is compiled with libFuzzer's coverage hooks and with AddressSanitizer
# and UndefinedBehaviorSanitizer, so that the fuzzer steers by the branches of the parsers
# themselves and a memory error or undefined behaviour inside them stops the run. Only the fuzz
# targets link libFuzzer's driver (fuzz/CMakeLists.txt).
set(qz_fuzz_flags
    "-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer")
set(CMAKE_C_FLAGS "${qz_fuzz_flags}" CACHE STRING "Instrumented for fuzzing")
set(CMAKE_CXX_FLAGS "${qz_fuzz_flags}" CACHE STRING "Instrumented for fuzzing")
set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type")

set(QZ_BUILD_FUZZ ON CACHE BOOL "")
set(QZ_BUILD_TESTS OFF CACHE BOOL "")
set(QZ_BUILD_BENCH OFF CACHE BOOL "")
# The sanitizers are already in the flags above; QZ_SANITIZE would add them a second time.
set(QZ_SANITIZE OFF CACHE BOOL "")
set(QZ_WERROR ON CACHE BOOL "")
