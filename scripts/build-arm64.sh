#!/usr/bin/env bash
# Builds the 64-bit ARM Linux edition (Raspberry Pi OS 64-bit, Debian and Ubuntu arm64) on
# this x86-64 Debian machine: installs what is missing (Debian's aarch64 cross-compiler, the
# :arm64 libraries through multiarch, qemu-user to run the results here), then cross-builds,
# Release, in a folder of its own: the app, the VST3, the LV2 with its editor, the renderer
# and the programs its checks need; then the Debian package and the portable archive.
#   scripts/build-arm64.sh [--no-packages] [BUILD_FOLDER [TARGET...]]
# BUILD_FOLDER defaults to build-arm64; with TARGETs only those are built, without packages.
# The rest of the suite (its unit and host tests) is not built for arm64.
# scripts/test-arm64.sh then checks what it built, under qemu-aarch64.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bounded.sh

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

packages=true
if [ "${1:-}" = "--no-packages" ]; then
    packages=false
    shift
fi
build=${1:-build-arm64}
shift || true

bash scripts/install-deps.sh --arm64

# Packaging builds only what it installs (the products are built first, below).
bounded 600 cmake -S . -B "$build" --toolchain cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=Release \
    -DVOZ_BUILD_BENCHMARKS=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
# The products, and the programs of scripts/test-arm64.sh; the rest of the suite tests what
# runs the same on every processor, and stays with the x86-64 build.
products=(vozareZOZA_Standalone vozareZOZA_VST3 vozareZOZA_LV2 vozarezoza-render
          vozarezoza_doc math_fingerprint render_hash_test render_cli_test plugin_validator)
[ $# -gt 0 ] || set -- "${products[@]}"
targets=()
for t in "$@"; do targets+=(--target "$t"); done
bounded 3000 cmake --build "$build" -j"$(nproc)" "${targets[@]}"

# The packages, unless only some targets were asked for. dpkg-shlibdeps reads the arm64
# binaries' needs from the arm64 libraries that multiarch installed.
if $packages && [ "$*" = "${products[*]}" ]; then
    # The packages carry the manual, the same pages for every processor: the one the x86-64
    # build made (scripts/build-manual.sh), or none when there is none yet.
    manual=${VOZ_MANUAL:-build/manual}
    rm -rf "$build/manual"
    if [ -f "$manual/index.html" ]; then
        cp -r "$manual" "$build/manual"
    else
        echo "build-arm64: no manual in $manual (scripts/build-manual.sh makes it): the packages are made without it"
    fi
    (cd "$build" && DEB_HOST_ARCH=arm64 DEB_HOST_GNU_TYPE=aarch64-linux-gnu DEB_HOST_MULTIARCH=aarch64-linux-gnu \
        bounded 900 cpack -G "DEB;TGZ")
fi
