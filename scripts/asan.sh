#!/usr/bin/env bash
# Builds the engine, command-line, hash, plugin-validator and app tests and the fuzzer with clang's
# AddressSanitizer and UndefinedBehaviorSanitizer (framework included) and runs them, the
# fuzzer for a bounded time (VOZ_FUZZ_SECONDS, default 60). Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bounded.sh

# Let ccache reuse the framework's objects across clones in other folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

bounded 600 cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DVOZ_SANITIZER=address -DVOZ_BUILD_FUZZER=ON -DVOZ_BUILD_BENCHMARKS=OFF \
      -DVOZ_FUZZ_SECONDS="${VOZ_FUZZ_SECONDS:-60}"
bounded 2700 cmake --build build-asan -j"$(nproc)" \
      --target engine_tests render_cli_test render_hash_test plugin_validator lv2_tests state_fuzzer app_tests

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/sanitizers/ubsan.supp"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
(cd build-asan && ctest --output-on-failure -j"$(nproc)" -R '^(engine_tests|render_cli_test|render_hash_test|plugin_validator|lv2_tests|state_fuzzer|app_tests)$')
