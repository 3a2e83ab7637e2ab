#!/usr/bin/env bash
# Installs what building, running and testing vozareZOZA needs on Debian 12.
# Idempotent: asks apt only for the packages that are not installed yet.
# Run as root (or through sudo). With package names as arguments it installs those instead
# (scripts/build-windows.sh uses that for the Windows tools).
set -euo pipefail

packages=(
    # toolchain; clang and its runtimes for the sanitizer and fuzzer builds
    build-essential cmake pkg-config ccache clang libclang-rt-14-dev
    # the framework and the libraries its modules link
    juce-modules-source lv2-dev
    # the renderer's command line; the reader of saved states
    libcli11-dev libexpat1-dev
    libasound2-dev libjack-jackd2-dev
    libfreetype-dev libfontconfig1-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxtst-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    # tests and benchmarks
    libgtest-dev libbenchmark-dev valgrind
    # real hosts for the host checks: LV2 tools and hosts, a JACK server without hardware
    lilv-utils lv2file jalv sordi jackd2 jack-stdio sox
    # Ardour's headless sessions with both plugins (scripts/hosts/ardour.sh), and its own
    # windows under a window manager, read off the screen (scripts/hosts/ardour-gui.sh)
    ardour openbox x11-utils tesseract-ocr tesseract-ocr-eng
    # packaging and its checks
    dpkg-dev lintian desktop-file-utils appstream man-db
    # headless GUI runs; the background picture's script; the editor's screenshots
    xvfb xauth imagemagick fonts-dejavu-core xdotool python3
    # the manual: pandoc makes its pages, Chromium checks them
    pandoc chromium
    # a locale with a decimal comma, for the tests of numbers as text; bounded waits
    locales coreutils
)

# The 64-bit ARM edition (scripts/build-arm64.sh): the cross-compiler, the libraries it links
# as :arm64 packages beside the machine's own (multiarch), qemu-user to run what it builds,
# and the arm64 libraries that the arm64 lv2file of its checks needs (the program itself
# cannot stand beside the amd64 one, so the checks unpack it into a folder of their own).
arm64_packages=(
    crossbuild-essential-arm64 qemu-user dpkg-dev
    libfreetype-dev:arm64 libfontconfig1-dev:arm64 libasound2-dev:arm64 libjack-jackd2-dev:arm64
    libx11-dev:arm64 libxext-dev:arm64 libxrandr-dev:arm64 libxinerama-dev:arm64 libxcursor-dev:arm64
    libxtst-dev:arm64 libflac-dev:arm64 libvorbis-dev:arm64 libogg-dev:arm64 libpng-dev:arm64
    libjpeg-dev:arm64 zlib1g-dev:arm64 libexpat1-dev:arm64 libgtest-dev:arm64
    liblilv-0-0:arm64 libsndfile1:arm64
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

if [ "${1:-}" = "--arm64" ]; then
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        echo "install-deps: adding the arm64 architecture to dpkg (multiarch)"
        $SUDO dpkg --add-architecture arm64
    fi
    set -- "${arm64_packages[@]}"
fi

if [ $# -gt 0 ]; then
    packages=("$@")
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: every package is already installed"
else
    echo "install-deps: installing ${missing[*]}"
    timeout 900 $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive timeout 1800 $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The tests of numbers as text run the process in a German locale (decimal comma).
if [ $# -eq 0 ] && ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    echo "install-deps: making the locale de_DE.UTF-8"
    timeout 300 $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
