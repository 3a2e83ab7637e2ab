#!/usr/bin/env bash
# Builds the concurrency tests with ThreadSanitizer (framework included) and runs them: the
# processor's, and the plugin validator's checks where the message thread and an audio thread
# meet, on both plugin bundles, and the LV2 plugin driven from a host's threads.
# Any data race reported fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bounded.sh

# Let ccache reuse the framework's objects across clones in other folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

bounded 600 cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOZ_SANITIZER=thread \
      -DVOZ_BUILD_PLUGIN=ON -DVOZ_BUILD_BENCHMARKS=OFF
bounded 2700 cmake --build build-tsan -j"$(nproc)" --target concurrency_test plugin_validator lv2_tests app_tests vozarezoza-render

# Recent kernels randomise the address space more than this ThreadSanitizer expects:
# run with randomisation off.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
(cd build-tsan && setarch "$(uname -m)" -R ctest --output-on-failure -L tsan)
