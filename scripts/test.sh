#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. the default build (app, plugins, tests, benchmarks) and its whole ctest suite;
#   2. the independent plugin validators on both bundles, where the machine has them
#      (scripts/validators.sh: pluginval and the VST3 SDK's validator);
#   3. a ThreadSanitizer build of the concurrency tests (ctest label "tsan");
#   4. an AddressSanitizer + UndefinedBehaviorSanitizer build (clang) of the engine,
#      command-line and plugin-validator tests, and a bounded run of the fuzzer;
#   5. the Debian package and the portable archive, built and checked (scripts/package.sh:
#      lintian, the unpacked files, the archive's install scripts, a real apt-get install);
#   6. the Windows build (scripts/build-windows.sh: app, VST3, renderer, validator, installer,
#      zip) and its checks under Wine against the Linux build (scripts/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

# Let ccache reuse the framework's objects across clones in other folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

# Runs a stage and says how long it took, so that slow stages show in every run's log.
stage() {
    local name=$1 start=$SECONDS
    shift
    "$@"
    echo "test.sh: $name took $((SECONDS - start)) s"
}

stage "installing" bash scripts/install-deps.sh

jobs=$(nproc)

linux_build() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
    cmake --build build -j"$jobs"
}
stage "the Linux build" linux_build
stage "the suite" bash -c "cd build && ctest --output-on-failure -j$jobs"

stage "the validators" bash scripts/validators.sh build
stage "ThreadSanitizer" bash scripts/tsan.sh
stage "AddressSanitizer" bash scripts/asan.sh
stage "the Linux packages" bash scripts/package.sh build
stage "the Windows build" bash scripts/build-windows.sh build-win
stage "the Windows checks" bash scripts/test-windows.sh build build-win
echo "test.sh: everything passed in $SECONDS s"
