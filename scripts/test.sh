#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. the default build (app, plugins, tests, benchmarks) and its whole ctest suite;
#   2. the manual, built from docs/ and the build, its links and images checked in Chromium
#      (scripts/build-manual.sh, scripts/check-manual.sh);
#   3. the independent plugin validators on both bundles, where the machine has them
#      (scripts/validators.sh: pluginval and the VST3 SDK's validator);
#   4. a ThreadSanitizer build of the concurrency tests (ctest label "tsan");
#   5. an AddressSanitizer + UndefinedBehaviorSanitizer build (clang) of the engine,
#      command-line and plugin-validator tests, and a bounded run of the fuzzer;
#   6. the Debian package and the portable archive, built and checked (scripts/package.sh:
#      lintian, the unpacked files, the archive's install scripts, a real apt-get install);
#   7. the Windows build (scripts/build-windows.sh: app, VST3, renderer, validator, installer,
#      zip) and its checks under Wine against the Linux build (scripts/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

# Let ccache reuse the framework's objects across clones in other folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

source scripts/bounded.sh

# Runs a stage within a time limit and says how long it took, so that slow stages show in
# every run's log. The limits are far above a stage's normal time; the commands inside have
# tighter ones of their own, so a hang fails within minutes and is named there.
stage() {
    local name=$1 limit=$2 start=$SECONDS
    shift 2
    bounded "$limit" "$@"
    echo "test.sh: $name took $((SECONDS - start)) s"
}

stage "installing" 2400 bash scripts/install-deps.sh

jobs=$(nproc)

stage "the Linux build" 3000 bash -c "cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build -j$jobs"
stage "the suite" 1800 bash -c "cd build && ctest --output-on-failure -j$jobs"

stage "the manual" 900 bash -c "bash scripts/build-manual.sh build && bash scripts/check-manual.sh build/manual"
stage "the validators" 2400 bash scripts/validators.sh build
stage "ThreadSanitizer" 3000 bash scripts/tsan.sh
stage "AddressSanitizer" 3000 bash scripts/asan.sh
stage "the Linux packages" 1800 bash scripts/package.sh build
stage "the Windows build" 3600 bash scripts/build-windows.sh build-win
stage "the Windows checks" 3000 bash scripts/test-windows.sh build build-win
echo "test.sh: everything passed in $SECONDS s"
