#!/usr/bin/env bash
# Checks the 64-bit ARM edition on this x86-64 machine, under qemu-aarch64:
#   0. the programs and plugins are ARM aarch64 binaries;
#   1. the math functions that shape the sound give the same bits as the x86-64 build's;
#   2. the renderer renders the render-hash table's cases bit-identically to the x86-64 build.
#
#   scripts/test-arm64.sh [LINUX_BUILD [ARM64_BUILD]]     (defaults: build, build-arm64)
# LINUX_BUILD must hold render_hash_test and math_fingerprint, ARM64_BUILD what
# scripts/build-arm64.sh makes. VOZ_ARM64_STEPS="0 2" runs only the steps named.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bounded.sh

linux=$(realpath "${1:-build}")
arm=$(realpath "${2:-build-arm64}")
out=$arm/arm64-checks
mkdir -p "$out"

fail() {
    echo "test-arm64: FAILED: $*" >&2
    exit 1
}

# The arm64 C library and loader are the ones multiarch installed (/lib/ld-linux-aarch64.so.1).
qemu=(qemu-aarch64)

check_architecture() {
    echo "test-arm64: 0. binaries"
    for binary in vozarezoza-render vozareZOZA_artefacts/Release/Standalone/vozareZOZA \
                  vozareZOZA_artefacts/Release/VST3/vozareZOZA.vst3/Contents/aarch64-linux/vozareZOZA.so \
                  lv2/vozareZOZA.lv2/vozareZOZA.so; do
        [ -f "$arm/$binary" ] || fail "$binary was not built"
        description=$(file -b "$arm/$binary")
        echo "  $binary: ${description%%, BuildID*}"
        grep -q 'ARM aarch64' <<< "$description" || fail "$binary is no ARM aarch64 binary"
    done
}

check_math() {
    echo "test-arm64: 1. math functions"
    stride=${VOZ_MATH_STRIDE:-61}
    bounded 120 "$linux/math_fingerprint" "$stride" > "$out/math-x86-64.txt"
    bounded 600 "${qemu[@]}" "$arm/math_fingerprint" "$stride" > "$out/math-arm64.txt"
    paste "$out/math-x86-64.txt" "$out/math-arm64.txt"
    cmp -s "$out/math-x86-64.txt" "$out/math-arm64.txt" || fail "the math functions differ from x86-64's"
}

check_renders() {
    echo "test-arm64: 2. renders against the x86-64 build"
    VOZ_RENDER_PEER="${qemu[*]} $arm/vozarezoza-render" bounded 1200 "$linux/render_hash_test" --gtest_filter='*PeerBuild*' \
        || fail "the arm64 renderer's output differs from x86-64's"
}

for step in ${VOZ_ARM64_STEPS:-0 1 2}; do
    case $step in
        0) check_architecture ;;
        1) check_math ;;
        2) check_renders ;;
        *) fail "no step $step" ;;
    esac
done

echo "test-arm64: passed"
