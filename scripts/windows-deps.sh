#!/usr/bin/env bash
# Cross-builds the libraries the Windows edition links (PNG, JPEG, FLAC, Ogg, Vorbis, expat, and
# the math functions of the GNU C library: cmake/WindowsMath) from Debian's own source packages,
# static, into a cache folder, once:
#   scripts/windows-deps.sh PREFIX
# zlib comes ready-built from libz-mingw-w64-dev. The cache is keyed by this script, the
# toolchain file and cmake/WindowsMath: PREFIX/.key holds their hash, and a folder with the
# right key is kept.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bounded.sh

prefix=$1
toolchain=$PWD/cmake/mingw-w64.cmake
# The math functions must be those of the C library this machine's Linux build runs on.
# (This machine's own: with multiarch, the C library of another architecture is installed too.)
glibc_version=$(dpkg-query -W -f='${source:Version}' "libc6:$(dpkg --print-architecture)")
key=$( (cat "$0" "$toolchain" $(find cmake/WindowsMath -type f | sort); echo "$glibc_version") | sha256sum | cut -c1-16)

if [ "$(cat "$prefix/.key" 2>/dev/null)" = "$key" ]; then
    echo "windows-deps: $prefix is up to date"
    exit 0
fi

work=$(mktemp -d)
chmod 755 "$work" # apt's download user writes into it
trap 'rm -rf "$work"' EXIT
# Installed where it stays (the libraries' pkg-config files name their folder); the key is
# written last, so an interrupted build is redone.
rm -rf "$prefix"
mkdir -p "$prefix"

# Unpacks a source package (NAME or NAME=VERSION), with Debian's patches applied; prints
# its folder.
unpack() {
    local package=${1%%=*}
    rm -rf "${work:?}/$package"
    mkdir "$work/$package"
    (cd "$work/$package" && bounded 900 apt-get source --quiet "$1" >"$work/$package.log" 2>&1) \
        || { cat "$work/$package.log" >&2; echo "windows-deps: no source of $1 (is there a deb-src line?)" >&2; exit 1; }
    find "$work/$package" -mindepth 1 -maxdepth 1 -type d
}

# name of the source package (with :FOLDER when its CMake project lies in a folder of the
# sources), then the options of its own CMake build
build() {
    local package=${1%%:*} folder=
    [[ $1 == *:* ]] && folder=${1#*:}
    shift
    echo "windows-deps: $package"
    local source
    source=$(unpack "$package")/$folder
    if declare -F "prepare_$package" >/dev/null; then "prepare_$package" "$source"; fi
    bounded 600 cmake -S "$source" -B "$work/build-$package" -G "Unix Makefiles" --toolchain "$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DVOZ_WINDOWS_DEPS="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >>"$work/$package.log" 2>&1 \
        && bounded 1800 cmake --build "$work/build-$package" -j"$(nproc)" >>"$work/$package.log" 2>&1 \
        && bounded 300 cmake --install "$work/build-$package" >>"$work/$package.log" 2>&1 \
        || { tail -n 40 "$work/$package.log"; echo "windows-deps: building $package failed"; exit 1; }
}

build libogg
build libvorbis
build flac -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
           -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DWITH_STACK_PROTECTOR=OFF
build libpng1.6 -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
build libjpeg-turbo -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
# Debian's security patches to expat test "#if XML_DTD == 1", as its own autotools build
# defines it; the library's CMake build defines the name empty. Defined as 1 here, as there.
prepare_expat() {
    sed -i 's|^#cmakedefine XML_DTD$|#cmakedefine XML_DTD 1|' "$1/expat_config.h.cmake"
    grep -q '^#cmakedefine XML_DTD 1$' "$1/expat_config.h.cmake" \
        || { echo "windows-deps: expat_config.h.cmake has changed: review the XML_DTD mend"; exit 1; }
}
build expat:expat -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
                   -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=ON

# The framework reads the JPEG library's internal header too.
cp "$work"/libjpeg-turbo/libjpeg-turbo-*/jpegint.h "$prefix/include/"
# The framework includes jpeglib.h inside a namespace of its own and names that namespace's
# 'boolean'. The library's Windows configuration skips its typedef when windows.h came first,
# which leaves the name only in the global namespace; an identical typedef is always legal.
sed -i 's|^#ifndef __RPCNDR_H__ .*$|#if 1 /* always: see scripts/windows-deps.sh */|' "$prefix/include/jconfig.h"
grep -q "^#if 1 /\* always" "$prefix/include/jconfig.h" \
    || { echo "windows-deps: jconfig.h has changed: review the boolean mend"; exit 1; }

echo "windows-deps: math functions from glibc"
# Debian's mirrors keep the latest sources only: with an older C library installed here, the
# latest sources are taken, and the Wine checks' math fingerprint shows whether they differ.
glibc=$(unpack "glibc=$glibc_version" 2>/dev/null) || {
    echo "windows-deps: no source of glibc $glibc_version; taking the latest"
    glibc=$(unpack glibc)
}
bounded 600 cmake -S cmake/WindowsMath -B "$work/build-libm" --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DGLIBC_SOURCE="$glibc" -DCMAKE_INSTALL_PREFIX="$prefix" >>"$work/glibc.log" 2>&1 \
    && bounded 1800 cmake --build "$work/build-libm" -j"$(nproc)" >>"$work/glibc.log" 2>&1 \
    && bounded 300 cmake --install "$work/build-libm" >>"$work/glibc.log" 2>&1 \
    || { tail -n 40 "$work/glibc.log"; echo "windows-deps: building the math functions failed"; exit 1; }

echo "$key" >"$prefix/.key"
echo "windows-deps: installed into $prefix"
