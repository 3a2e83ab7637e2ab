#!/usr/bin/env bash
# Builds the Windows edition on this Linux machine with MinGW-w64: installs what is missing,
# cross-builds the libraries from Debian's source packages once (scripts/windows-deps.sh),
# then the app, the VST3, the renderer and the checks' programs, Release, in a folder of
# their own, and the installer and the portable archive from them:
#   scripts/build-windows.sh [BUILD_FOLDER [TARGET...]]
# BUILD_FOLDER defaults to build-win; with TARGETs only those are built, without packages.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bounded.sh

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

build=${1:-build-win}
shift || true

bash scripts/install-deps.sh \
    g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev binutils-mingw-w64-x86-64 \
    wine wine64 nsis zip unzip dpkg-dev cmake pkg-config ccache juce-modules-source libcli11-dev icoutils xvfb xauth imagemagick xdotool sox

# The libraries come from Debian's source packages, which apt offers only with a deb-src line.
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if ! grep -rqsE "^(Types:.*deb-src|deb-src )" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "build-windows: adding Debian's source packages to apt"
    $SUDO tee /etc/apt/sources.list.d/vozarezoza-deb-src.sources >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    bounded 900 $SUDO apt-get update
fi

deps=${VOZ_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/vozarezoza/windows-deps}
bash scripts/windows-deps.sh "$deps"

# The framework's build of the VST3 bundle calls Windows' attrib; a stand-in on the PATH.
export PATH="$PWD/cmake/windows-tools:$PATH"

bounded 600 cmake -S . -B "$build" --toolchain cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release -DVOZ_WINDOWS_DEPS="$deps"
targets=()
for t in "$@"; do targets+=(--target "$t"); done
bounded 3000 cmake --build "$build" -j"$(nproc)" "${targets[@]}"

# The installer and the portable archive, when everything was built.
if [ $# -eq 0 ]; then
    (cd "$build" && bounded 900 cpack -G "NSIS;ZIP")
fi
