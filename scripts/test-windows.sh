#!/usr/bin/env bash
# Checks the Windows edition under Wine, in a Wine prefix of its own made fresh for the run:
#   0. the programs and the plugin import nothing but Windows' own libraries, and the app
#      and the installer carry the product's icon;
#   1. the math functions that shape the sound give the same bits as the Linux build's;
#   2. the renderer renders the render-hash table's cases bit-identically to the Linux build;
#   3. the plugin validator, cross-built, passes on the Windows VST3;
#   4. the app answers --version, starts, shows its window and editor, and its Audio/MIDI
#      settings offer the Windows device types (screenshots kept in WINDOWS_BUILD/wine-shots);
#   5. the installer installs silently where it should, the renderer runs from there, and the
#      uninstaller leaves nothing behind;
#   6. the renderer reads, writes and names files and folders beyond ASCII ("Übung – ✓.wav");
#   7. the VST3 SDK's own validator, cross-built for Windows, passes on the VST3 (-e, its
#      extensive tests; from ../shared/tools/validators, required when CI=true).
#
# Every call of Wine and of the other external programs has a time limit (scripts/bounded.sh):
# a hang fails the step within minutes and names the command.
#
#   scripts/test-windows.sh [LINUX_BUILD [WINDOWS_BUILD]]     (defaults: build, build-win)
# LINUX_BUILD must hold render_hash_test and math_fingerprint, WINDOWS_BUILD what
# scripts/build-windows.sh makes. VOZ_WINDOWS_STEPS="4 5" runs only the steps named.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bounded.sh

# Everything runs on one virtual display, for the app and the validator's editor checks; large
# enough for the editor at 200 % (on a smaller one it opens at a size that fits).
if [ -z "${VOZ_WINE_DISPLAY:-}" ]; then
    status=0
    bounded 3000 xvfb-run -a -s "-screen 0 2560x1600x24" env VOZ_WINE_DISPLAY=1 bash "$0" "$@" || status=$?
    exit "$status"
fi

linux=$(realpath "${1:-build}")
win=$(realpath "${2:-build-win}")
shots=$win/wine-shots
mkdir -p "$shots"

export WINEPREFIX
WINEPREFIX=$(mktemp -d)
export WINEDEBUG=-all
# Wine would otherwise write menu entries for the installer's shortcuts into this user's home,
# and offer to download its .NET and HTML engines, which nothing here uses.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="

cleanup() {
    bounded 60 wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

fail() {
    echo "test-windows: FAILED: $*" >&2
    exit 1
}

# Waits (up to a minute) until the command succeeds.
wait_for() {
    for _ in $(seq 1 240); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.25
    done
    return 1
}

echo "test-windows: a fresh Wine prefix in $WINEPREFIX"
bounded 300 wineboot -i >/dev/null 2>&1
bounded 300 wineserver -w

visible_window() { bounded 30 xdotool search --onlyvisible --name "$1" | head -n1 | grep .; }
app_window() { visible_window '^vozareZOZA$'; }

# A click of the left button as a user makes it, with time for the app to answer.
click() {
    # The framework's menus take a click on an entry only after the pointer moved onto it.
    bounded 30 xdotool mousemove $(($1 - 8)) $(($2 + 2))
    sleep 0.3
    bounded 30 xdotool mousemove "$1" "$2"
    sleep 0.3
    bounded 30 xdotool mousedown 1
    sleep 0.2
    bounded 30 xdotool mouseup 1
}

# Clicks at a point until the command succeeds: under Wine the first click on a window that
# has just opened may only activate it. Ten tries, each given five seconds to show an effect.
click_until() {
    local condition=()
    while [ "$1" != "--" ]; do condition+=("$1"); shift; done
    shift
    for _ in $(seq 1 10); do
        click "$1" "$2"
        for _ in $(seq 1 20); do
            "${condition[@]}" >/dev/null 2>&1 && return 0
            sleep 0.25
        done
    done
    return 1
}

# Windows' own libraries, which every Windows installation has (msvcrt.dll is its C runtime).
system_dlls="advapi32 comdlg32 dxgi gdi32 imm32 kernel32 msvcrt ole32 oleaut32 shell32 shlwapi user32 version wininet winmm ws2_32 wsock32"

check_imports() {
    echo "test-windows: 0. imported libraries"
    for binary in vozarezoza-render.exe vozareZOZA_artefacts/Release/Standalone/vozareZOZA.exe \
                  vozareZOZA_artefacts/Release/VST3/vozareZOZA.vst3/Contents/x86_64-win/vozareZOZA.vst3; do
        dlls=$(x86_64-w64-mingw32-objdump -p "$win/$binary" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
        echo "  $(basename "$binary"): $(echo $dlls)"
        for dll in $dlls; do
            [[ " $system_dlls " == *" ${dll%.dll} "* ]] || fail "$binary imports $dll, which Windows does not have"
        done
    done
}

# The images of an icon file, as a sorted list of their checksums.
icon_images() {
    local folder
    folder=$(mktemp -d)
    bounded 60 icotool -x -o "$folder" "$1"
    (cd "$folder" && md5sum -- * | cut -d' ' -f1 | sort)
    rm -rf "$folder"
}

check_icons() {
    local expected binary groups
    expected=$(icon_images "$win/vozareZOZA_artefacts/JuceLibraryCode/icon.ico")
    for binary in "$win/vozareZOZA_artefacts/Release/Standalone/vozareZOZA.exe" "$win"/vozareZOZA-*-win64-setup.exe; do
        groups=$(mktemp -d)
        bounded 60 wrestool -x --type=14 -o "$groups" "$binary"
        [ -n "$(ls "$groups")" ] || fail "$(basename "$binary") carries no icon"
        for icon in "$groups"/*; do
            [ "$(icon_images "$icon")" = "$expected" ] || fail "$(basename "$binary") carries another icon than the product's"
        done
        echo "  $(basename "$binary"): the product's icon"
        rm -rf "$groups"
    done
}

check_math() {
    echo "test-windows: 1. math functions"
    stride=${VOZ_MATH_STRIDE:-61}
    bounded 120 "$linux/math_fingerprint" "$stride" >"$shots/math-linux.txt"
    bounded 300 wine "$win/math_fingerprint.exe" "$stride" | tr -d '\r' >"$shots/math-windows.txt"
    paste "$shots/math-linux.txt" "$shots/math-windows.txt"
    cmp -s "$shots/math-linux.txt" "$shots/math-windows.txt" || fail "the math functions differ from Linux's"
}

check_renders() {
    echo "test-windows: 2. renders against the Linux build"
    VOZ_RENDER_PEER="wine $win/vozarezoza-render.exe" bounded 1200 "$linux/render_hash_test" --gtest_filter='*PeerBuild*' \
        || fail "the Windows renderer's output differs from Linux's"
}

check_validator() {
    echo "test-windows: 3. the plugin validator on the VST3"
    (cd "$win" && bounded 900 wine ./plugin_validator.exe) || fail "the plugin validator"
}

check_app() {
    echo "test-windows: 4. the app"
    # As on Linux, --version answers without opening a window.
    version=$(bounded 120 wine "$win/vozareZOZA_artefacts/Release/Standalone/vozareZOZA.exe" --version 2>/dev/null | tr -d '\r')
    expected="vozareZOZA $(sed -n 's/^project(vozareZOZA VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
    [ "$version" = "$expected" ] || fail "the app's --version printed \"$version\", not \"$expected\""
    echo "  --version: $version"
    wine "$win/vozareZOZA_artefacts/Release/Standalone/vozareZOZA.exe" >"$shots/app.log" 2>&1 &
    disown # ended with the Wine server below
    wait_for app_window || fail "the app's window did not appear"
    window=$(app_window)
    eval "$(bounded 30 xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" -ge 750 ] && [ "$HEIGHT" -ge 650 ] || fail "the app's window is ${WIDTH}x$HEIGHT, smaller than the editor"
    sleep 2 # the editor paints its first frames
    bounded 60 import -window root "$shots/app.png"

    # The device types the app created: each keeps a hidden window of that name for device changes.
    for type in "Windows Audio" "DirectSound"; do
        wait_for bounded 30 xdotool search --name "^$type\$" || fail "no '$type' device type"
    done

    # Options (top left of the window), its first entry "Audio/MIDI Settings...", then the
    # dialog's device type list, each clicked until what it opens is there.
    click_until visible_window '^menu$' -- $((X + 37)) $((Y + 14)) || fail "the Options menu did not open"
    bounded 60 import -window root "$shots/app-options.png"
    click_until visible_window '^Audio/MIDI Settings$' -- $((X + 128)) $((Y + 25)) \
        || fail "the Audio/MIDI Settings dialog did not open"
    bounded 60 import -window root "$shots/app-settings.png"
    eval "$(bounded 30 xdotool getwindowgeometry --shell "$(visible_window '^Audio/MIDI Settings$')")"
    click_until visible_window '^menu$' -- $((X + 310)) $((Y + 62)) || fail "the device type list did not open"
    bounded 60 import -window root "$shots/app-device-types.png"
    bounded 60 wineserver -k
    bounded 120 wineserver -w || true
    echo "test-windows: screenshots in $shots"
}

check_installer() {
    echo "test-windows: 5. installer"
    setup=$(ls "$win"/vozareZOZA-*-win64-setup.exe)
    bounded 300 wine "$setup" /S
    bounded 300 wineserver -w
    c=$WINEPREFIX/drive_c
    installed=(
        "$c/Program Files/vozareZOZA/vozareZOZA.exe"
        "$c/Program Files/vozareZOZA/vozarezoza-render.exe"
        "$c/Program Files/vozareZOZA/Uninstall.exe"
        "$c/Program Files/Common Files/VST3/vozareZOZA.vst3/Contents/x86_64-win/vozareZOZA.vst3"
        "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/vozareZOZA/vozareZOZA.lnk"
        "$c/Program Files/vozareZOZA/manual/index.html"
        "$c/Program Files/vozareZOZA/manual/images/editor-100.png"
        "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/vozareZOZA/vozareZOZA manual.lnk"
    )
    for f in "${installed[@]}"; do
        [ -f "$f" ] || fail "not installed: $f"
    done
    [ ! -e "$c/Program Files/vozareZOZA/VST3" ] || fail "the VST3 bundle stayed in the program folder"
    grep -q 'Uninstall\\\\vozareZOZA\]' "$WINEPREFIX/system.reg" || fail "no uninstaller under Add/Remove Programs"

    # The installed renderer renders as the Linux one does.
    bounded 60 sox -n -r 48000 -c 2 -b 24 "$shots/in.wav" synth 0.5 sine 220 sine 3170 vol 0.5
    bounded 300 wine "C:\\Program Files\\vozareZOZA\\vozarezoza-render.exe" --quiet --preset "4-bit" \
        "$shots/in.wav" "$shots/out-windows.wav" || fail "the installed renderer"
    bounded 120 "$linux/vozarezoza-render" --quiet --preset "4-bit" "$shots/in.wav" "$shots/out-linux.wav"
    cmp -s "$shots/out-windows.wav" "$shots/out-linux.wav" || fail "the installed renderer renders otherwise than Linux's"

    bounded 300 wine "C:\\Program Files\\vozareZOZA\\Uninstall.exe" /S
    bounded 300 wineserver -w
    left=$(find "$c" -iname '*vozarezoza*' | head -n5)
    [ -z "$left" ] || fail "left after uninstalling: $left"
    ! grep -qi 'vozarezoza' "$WINEPREFIX/system.reg" || fail "registry keys left after uninstalling"
}

check_unicode_names() {
    echo "test-windows: 6. file and folder names beyond ASCII"
    VOZ_RENDER_PEER="wine $win/vozarezoza-render.exe" bounded 600 "$linux/render_cli_test" --gtest_filter='*BeyondAscii*' \
        || fail "the Windows renderer with names beyond ASCII"
}

check_sdk_validator() {
    echo "test-windows: 7. the VST3 SDK's validator on the VST3"
    local validator
    validator=$(realpath -m ../shared/tools/validators/windows/vst3-validator.exe)
    if [ ! -f "$validator" ]; then
        [ "${CI:-}" != true ] || fail "$validator is missing (required when CI=true)"
        echo "test-windows: no $validator: skipped"
        return
    fi
    # A copy, as a host would find it installed, outside the build folder.
    local copy
    copy=$(mktemp -d)
    cp -r "$win/vozareZOZA_artefacts/Release/VST3/vozareZOZA.vst3" "$copy/"
    local status=0
    bounded 900 wine "$validator" -e "$copy/vozareZOZA.vst3" 2>&1 | tr -d '\r' >"$shots/vst3-validator.log" || status=$?
    rm -rf "$copy"
    local result
    result=$(grep -E '^Result: [0-9]+ tests passed, [0-9]+ tests failed' "$shots/vst3-validator.log" | tail -1)
    echo "test-windows: VST3 SDK validator: ${result:-no result}"
    if [ "$status" -ne 0 ] || [ -z "$result" ] || ! grep -q ', 0 tests failed' <<<"$result"; then
        grep -E 'ERROR|Failed|failed' "$shots/vst3-validator.log" | head -20 >&2 || true
        fail "the VST3 SDK's validator (exit $status; log in $shots/vst3-validator.log)"
    fi
}

for step in ${VOZ_WINDOWS_STEPS:-0 1 2 3 4 5 6 7}; do
    case $step in
        0) check_imports; check_icons ;;
        1) check_math ;;
        2) check_renders ;;
        3) check_validator ;;
        4) check_app ;;
        5) check_installer ;;
        6) check_unicode_names ;;
        7) check_sdk_validator ;;
        *) fail "no step $step" ;;
    esac
done

echo "test-windows: passed"
