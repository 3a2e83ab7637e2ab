#!/usr/bin/env bash
# Checks the 64-bit ARM edition on this x86-64 machine, under qemu-aarch64:
#   0. the programs and plugins are ARM aarch64 binaries;
#   1. the math functions that shape the sound give the same bits as the x86-64 build's;
#   2. the renderer renders the render-hash table to the recorded hashes, and each case
#      bit-identically to the x86-64 build;
#   3. the LV2 in Debian's arm64 lv2file plays patches of every section bit for bit as the
#      arm64 renderer does, from the first sample;
#   4. the plugin validator, cross-built, passes on the arm64 VST3 and LV2, and lv2_validate
#      on the LV2's descriptions;
#   5. the renderer's option and error tests;
#   6. states saved by the x86-64 build load in the arm64 build and back, byte for byte;
#   7. the app answers --version and opens its window with the editor.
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
    echo "test-arm64: 2. renders: the recorded hashes, and against the x86-64 build"
    (cd "$arm" && bounded 1200 "${qemu[@]}" ./render_hash_test --gtest_filter='*OutputIsBitIdentical*') \
        || fail "the arm64 renderer's output differs from the recorded hashes"
    VOZ_RENDER_PEER="${qemu[*]} $arm/vozarezoza-render" bounded 1200 "$linux/render_hash_test" --gtest_filter='*PeerBuild*' \
        || fail "the arm64 renderer's output differs from x86-64's"
}

# The arm64 lv2file, unpacked from Debian's package with the one library it needs that cannot
# be installed beside the machine's own (its other libraries are installed as :arm64).
arm64_lv2file() {
    local root=$out/lv2file-root
    if [ ! -x "$root/usr/bin/lv2file" ]; then
        rm -rf "$out/debs" "$root"
        mkdir -p "$out/debs"
        (cd "$out/debs" && bounded 300 apt-get download lv2file:arm64 libargtable2-0:arm64 > /dev/null 2>&1) \
            || fail "apt-get could not download lv2file:arm64"
        for deb in "$out"/debs/*.deb; do dpkg-deb -x "$deb" "$root"; done
    fi
    echo "${qemu[*]} -E LD_LIBRARY_PATH=$root/usr/lib/aarch64-linux-gnu $root/usr/bin/lv2file"
}

# Patches as "NAME|ID=VALUE ...": each parameter by its identifier, as the renderer's --set
# takes it; its LV2 port symbol is the identifier with spaces and slashes made underscores.
lv2_patches=(
    "hold|Rate=6 drywet=1"
    "bits|bits=4.5 drywet=1 Gain In=3"
    "filter|filter_active=1 filter type=2 frequency=1500 quality=4 pre / post=1 bits=8"
    "LFOs|amount1=6 rate1=3 waveform1=1 amount2=10 rate2=2 waveform2=2 amount3=2000 rate3=1.5 filter_active=1 drywet=1"
    "converter|rate_unit=1 rate_hz=8000 antialias=1 antialias_depth=1 curve=1 bits=6 drywet=1"
    "follower|follow_bits=-10 follow_rate=20 follow_attack=2 follow_release=80 follow_mix=-0.3 bits=12"
    "width|spread=40 lfo_phase=90 bias=0.5 amount1=4 rate1=2 bits=6 Rate=3"
)

check_lv2file() {
    echo "test-arm64: 3. the arm64 LV2 in the arm64 lv2file against the arm64 renderer"
    local lv2file input="$out/programme.wav"
    lv2file=$(arm64_lv2file)
    bounded 60 sox -n -r 48000 -c 2 -b 32 -e floating-point "$input" synth 2 sine 110 sine 2630 vol 0.6 \
        remix 1 2 gain -3
    for patch in "${lv2_patches[@]}"; do
        local name=${patch%%|*} values=${patch#*|} set=() ports=() assignment
        # One assignment after another: "ID=VALUE" up to the next space that starts a new one.
        while read -r assignment; do
            [ -n "$assignment" ] || continue
            set+=(--set "$assignment")
            local id=${assignment%=*} symbol
            symbol=$(sed 's|[ /]|_|g; s|___|_|g' <<< "$id")
            ports+=(-p "$symbol:${assignment##*=}")
        done < <(sed -E 's/ ([A-Za-z_][A-Za-z_0-9 \/]*=)/\n\1/g' <<< "$values")
        bounded 300 "${qemu[@]}" "$arm/vozarezoza-render" --quiet --preroll 0 --block 512 "${set[@]}" "$input" "$out/renderer.wav" \
            || fail "the arm64 renderer ($name)"
        rm -f "$out/lv2file.wav"
        LV2_PATH="$arm/lv2" bounded 300 $lv2file -b 512 --ignore-clipping -i "$input" -o "$out/lv2file.wav" "${ports[@]}" \
            https://vozarezoza.org/plugins/vozareZOZA > "$out/lv2file.log" 2>&1 || { cat "$out/lv2file.log" >&2; fail "the arm64 lv2file ($name)"; }
        bounded 60 sox -V1 "$out/renderer.wav" -t f32 "$out/renderer.f32"
        bounded 60 sox -V1 "$out/lv2file.wav" -t f32 "$out/lv2file.f32"
        [ -s "$out/renderer.f32" ] && cmp -s "$out/renderer.f32" "$out/lv2file.f32" \
            || fail "$name: the arm64 LV2 in lv2file differs from the arm64 renderer"
        echo "  bit-identical from the first sample: $name (${set[*]})"
    done
}

check_validator() {
    echo "test-arm64: 4. the plugin validator on the VST3 and the LV2, and lv2_validate on the LV2's descriptions"
    (cd "$arm" && bounded 1200 xvfb-run -a -s "-screen 0 2560x1600x24" "${qemu[@]}" ./plugin_validator) \
        || fail "the plugin validator on the arm64 plugins"
    bounded 300 lv2_validate "$arm"/lv2/vozareZOZA.lv2/*.ttl > "$out/lv2_validate.log" 2>&1 \
        || { cat "$out/lv2_validate.log" >&2; fail "lv2_validate on the arm64 bundle"; }
    grep -q 'Found 0 errors' "$out/lv2_validate.log" || { cat "$out/lv2_validate.log" >&2; fail "lv2_validate reports errors"; }
    # The descriptions are written by the arm64 build's own generator: the same as x86-64's.
    for ttl in "$linux"/lv2/vozareZOZA.lv2/*.ttl; do
        cmp -s "$ttl" "$arm/lv2/vozareZOZA.lv2/${ttl##*/}" || fail "the arm64 bundle's ${ttl##*/} differs from x86-64's"
    done
}

check_renderer_options() {
    echo "test-arm64: 5. the renderer's options, errors and file names"
    (cd "$arm" && bounded 1200 "${qemu[@]}" ./render_cli_test) || fail "the arm64 renderer's option and error tests"
}

# A state saved by one build loads in the other and is saved again to the same bytes.
check_states() {
    echo "test-arm64: 6. states between x86-64 and arm64"
    local x86=("$linux/vozarezoza-render") arm64=("${qemu[@]}" "$arm/vozarezoza-render") start
    for start in "--preset Telephone --set Rate=18" "--set bits=4.57 --set spread=33 --set curve=2 --set follow_bits=-7.5" \
                 "--preset 4-bit --set rate_unit=1 --set rate_hz=11025.5 --set bias=-0.25"; do
        # shellcheck disable=SC2086 # the options are words
        bounded 60 "${x86[@]}" $start --save-preset "$out/state-x86-64.xml"
        bounded 120 "${arm64[@]}" --preset "$out/state-x86-64.xml" --save-preset "$out/state-arm64.xml"
        bounded 60 "${x86[@]}" --preset "$out/state-arm64.xml" --save-preset "$out/state-back.xml"
        cmp -s "$out/state-x86-64.xml" "$out/state-arm64.xml" && cmp -s "$out/state-arm64.xml" "$out/state-back.xml" \
            || fail "the state of '$start' changed between x86-64 and arm64"
        echo "  x86-64 -> arm64 -> x86-64, byte for byte ($(stat -c %s "$out/state-back.xml") bytes): $start"
    done
}

# The app under qemu on a virtual screen: it answers --version, opens its window with the
# editor (a screenshot is kept), and is closed again.
check_app() {
    echo "test-arm64: 7. the app"
    local app=$arm/vozareZOZA_artefacts/Release/Standalone/vozareZOZA version
    version=$(bounded 120 "${qemu[@]}" "$app" --version)
    [ "$version" = "vozareZOZA $(sed -n 's/^project(vozareZOZA VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" ] \
        || fail "the app's --version printed \"$version\""
    mkdir -p "$out/app-home"
    HOME=$out/app-home bounded 180 xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
        "$@" > "'"$out"'/app.log" 2>&1 &
        app=$!
        for _ in $(seq 1 240); do
            window=$(xdotool search --onlyvisible --name "^vozareZOZA\$" 2> /dev/null | head -1) && [ -n "$window" ] && break
            sleep 0.25
        done
        [ -n "$window" ] || { kill $app; echo "no window" >&2; exit 1; }
        sleep 3
        eval "$(xdotool getwindowgeometry --shell "$window")"
        import -window root "'"$out"'/app.png"
        kill $app
        [ "$WIDTH" -ge 750 ] && [ "$HEIGHT" -ge 650 ] || { echo "a window of ${WIDTH}x$HEIGHT" >&2; exit 1; }
        echo "  the window: ${WIDTH}x$HEIGHT, screenshot $(dirname "$0")/app.png"' "$out/x" "${qemu[@]}" "$app" \
        || fail "the arm64 app did not show its window with the editor (log: $out/app.log)"
}

for step in ${VOZ_ARM64_STEPS:-0 1 2 3 4 5 6 7}; do
    step_start=$SECONDS
    case $step in
        0) check_architecture ;;
        1) check_math ;;
        2) check_renders ;;
        3) check_lv2file ;;
        4) check_validator ;;
        5) check_renderer_options ;;
        6) check_states ;;
        7) check_app ;;
        *) fail "no step $step" ;;
    esac
    echo "test-arm64: step $step took $((SECONDS - step_start)) s"
done

echo "test-arm64: passed"
