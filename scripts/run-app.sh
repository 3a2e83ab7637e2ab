#!/usr/bin/env bash
# Installs what is missing, builds the standalone application and starts it.
# Without a display (a headless machine) it runs inside a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."

# Let ccache reuse the framework's objects across clones in other folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

bash scripts/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target vozareZOZA_Standalone

app="build/vozareZOZA_artefacts/Release/Standalone/vozareZOZA"

if [ -n "${DISPLAY:-}" ]; then
    exec "$app" "$@"
else
    echo "run-app: no DISPLAY, starting inside Xvfb"
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$app" "$@"
fi
