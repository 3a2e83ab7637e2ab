#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. the default build (app, plugins, tests, benchmarks) and its whole ctest suite;
#   1b. Ardour's own windows as a user meets them (scripts/hosts/ardour-gui.sh, one run),
#      beside the validators; the arm64 build, at the lowest priority, from the suite on;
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
#      zip) and its checks under Wine against the Linux build (scripts/test-windows.sh);
#   8. the arm64 package and archive (scripts/build-arm64.sh: app, VST3, LV2, renderer,
#      checks' programs, built beside the suite and the validators), their checks under qemu-aarch64
#      against the Linux build (scripts/test-arm64.sh) and against its packages
#      (scripts/package-arm64.sh), beside the Windows checks.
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
    local result=0
    bounded "$limit" "$@" || result=$?
    echo "test.sh: $name took $((SECONDS - start)) s"
    return "$result"
}

# The arm64 libraries too, at the start: installing them may update this machine's own C
# library, which nothing may be running from meanwhile.
stage "installing" 2400 bash -c "bash scripts/install-deps.sh && bash scripts/install-deps.sh --arm64"

jobs=$(nproc)

# Stages beside the next one: each runs in the background, its output kept in a log that is
# printed once the next stage has ended (after_beside); any failure fails the run.
beside_names=() beside_pids=() beside_logs=() status=0
beside() {
    beside_names+=("$1")
    beside_logs+=("$(mktemp)")
    stage "$@" > "${beside_logs[-1]}" 2>&1 &
    beside_pids+=($!)
}
# A run that fails on the way ends what still runs beside (timeout passes the signal on to
# what it started).
stop_beside() {
    local pid
    for pid in "${beside_pids[@]}"; do
        pkill -TERM -P "$pid" 2> /dev/null || true
        kill "$pid" 2> /dev/null || true
    done
}
trap stop_beside EXIT
after_beside() {
    local i beside_status failed=$status
    [ "$status" -eq 0 ] || echo "test.sh: the stage beside ${beside_names[*]} failed"
    for i in "${!beside_pids[@]}"; do
        beside_status=0
        wait "${beside_pids[$i]}" || beside_status=$?
        cat "${beside_logs[$i]}"
        rm -f "${beside_logs[$i]}"
        [ "$beside_status" -eq 0 ] || { echo "test.sh: ${beside_names[$i]} failed"; failed=1; }
    done
    beside_names=() beside_pids=() beside_logs=()
    [ "$failed" -eq 0 ] || exit 1
}

stage "the Linux build" 3000 bash -c "cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build -j$jobs"

# The arm64 build, at the lowest priority, takes the time that the suite, the manual, the
# validators and Ardour's windows leave: they spend much of theirs waiting. (Measured on two
# cores: the suite took as long beside it as alone, and passed, 3 runs of 3.)
beside "the arm64 build" 3600 nice -n 19 bash scripts/build-arm64.sh --no-packages build-arm64
stage "the suite" 1800 bash -c "cd build && ctest --output-on-failure -j$jobs"

stage "the manual" 900 bash -c "bash scripts/build-manual.sh build && bash scripts/check-manual.sh build/manual"
# Ardour's own windows beside the validators: both spend most of their time waiting.
beside "Ardour's own windows" 900 bash scripts/hosts/ardour-gui.sh build 1
stage "the validators" 2400 bash scripts/validators.sh build || status=$?
after_beside
stage "ThreadSanitizer" 3000 bash scripts/tsan.sh
stage "AddressSanitizer" 3000 bash scripts/asan.sh
stage "the Linux packages" 1800 bash scripts/package.sh build
stage "the Windows build" 3600 bash scripts/build-windows.sh build-win

# The arm64 edition's packages and checks beside the Windows checks, which keep a core
# waiting on Wine.
beside "the arm64 packages and checks" 3600 bash -c "bash scripts/build-arm64.sh build-arm64 \
    && bash scripts/test-arm64.sh build build-arm64 && bash scripts/package-arm64.sh build-arm64 build"
stage "the Windows checks" 3000 bash scripts/test-windows.sh build build-win || status=$?
after_beside
echo "test.sh: everything passed in $SECONDS s"
