#!/usr/bin/env bash
# Builds the Debian package and the portable archive from a build folder and checks them:
#   1. lintian: no error, no warning but the one a package outside Debian's archive keeps;
#   2. the package unpacked into a temporary root: the renderer (--version, a render with a
#      factory preset), the app's --version, the LV2 through lv2ls/lv2info, the VST3 through
#      the SDK's validator (where ../shared/tools/validators has it), the desktop entry,
#      the AppStream file, both manual pages, and no build path inside any binary;
#   3. the archive: install.sh and uninstall.sh for a user (as nobody, into a home of its own);
#   4. the package installed for real with apt-get (lv2ls finds it without LV2_PATH), run from
#      /usr, then removed, leaving nothing behind, also when a check after the installation
#      fails. Skipped where vozarezoza is installed already, so a developer's own installation
#      is never touched.
# Every external command has a time limit (scripts/bounded.sh).
#
#   scripts/package.sh [BUILD_FOLDER]      (default: build; needs root for point 4)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bounded.sh

source_dir=$PWD
build=$(realpath "${1:-build}")
version=$(sed -n 's/^project(vozareZOZA VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb="$build/vozarezoza_${version}-1_amd64.deb"
archive="$build/vozarezoza-${version}-linux-x86_64.tar.gz"
uri="https://vozarezoza.org/plugins/vozareZOZA"
validator=$(realpath -m ../shared/tools/validators/vst3-validator)

fail() { echo "package: FAIL: $*" >&2; exit 1; }

# The packages carry the manual: made now if the build has none yet.
[ -f "$build/manual/index.html" ] || bash scripts/build-manual.sh "$build" "$build/manual"

(cd "$build" && bounded 600 cpack -G DEB > cpack-deb.log 2>&1 && bounded 600 cpack -G TGZ > cpack-tgz.log 2>&1) || fail "cpack (see $build/cpack-*.log)"
echo "package: $(basename "$deb") $(stat -c %s "$deb") bytes, $(basename "$archive") $(stat -c %s "$archive") bytes"

# 1. lintian. The one warning that stays: a first upload to Debian closes its "intent to
# package" bug, which a package made outside Debian has none of.
if ! bounded 600 lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$deb" > "$build/lintian.log" 2>&1; then
    grep -v "running with root privileges" "$build/lintian.log" >&2
    fail "lintian reports errors or warnings"
fi
echo "package: lintian clean"

work=$(mktemp -d)
installed_here=false
cleanup() {
    # A check that failed after the real installation must not leave the package on the
    # machine: a later run would find it and skip that installation.
    if $installed_here; then
        echo "package: removing the package installed by this run" >&2
        DEBIAN_FRONTEND=noninteractive bounded 600 apt-get remove -y vozarezoza > "$work/apt-cleanup.log" 2>&1 \
            || { tail "$work/apt-cleanup.log" >&2; echo "package: could not remove vozarezoza" >&2; }
    fi
    rm -rf "$work"
}
trap cleanup EXIT
bounded 60 sox -n -r 48000 -c 2 -b 16 "$work/sine.wav" synth 1 sine 440 vol 0.5

# 2. The package's contents, unpacked.
root="$work/root"
dpkg-deb -x "$deb" "$root"
usr="$root/usr"
[ "$(bounded 60 "$usr/bin/vozarezoza-render" --version)" = "vozarezoza-render $version" ] || fail "vozarezoza-render --version"
[ "$(bounded 60 "$usr/bin/vozareZOZA" --version)" = "vozareZOZA $version" ] || fail "vozareZOZA --version"
# Without a display the app says so and stops (the framework alone would crash).
set +e; bounded 60 env -u DISPLAY "$usr/bin/vozareZOZA" > /dev/null 2> "$work/app.err"; status=$?; set -e
[ "$status" -eq 1 ] && grep -q "no X display" "$work/app.err" || fail "vozareZOZA without a display: exit $status, $(cat "$work/app.err")"
bounded 120 "$usr/bin/vozarezoza-render" --quiet --preset Telephone "$work/sine.wav" "$work/out.wav" || fail "a render with the unpacked renderer"
[ "$(soxi -s "$work/out.wav" 2> /dev/null)" = 48000 ] || fail "the render is not one second long"
LV2_PATH="$usr/lib/lv2" bounded 60 lv2ls | grep -qx "$uri" || fail "lv2ls does not list the unpacked plugin"
LV2_PATH="$usr/lib/lv2" bounded 60 lv2info "$uri" > "$work/lv2info.txt" || fail "lv2info"
grep -q "Telephone" "$work/lv2info.txt" || fail "lv2info does not list the factory presets"
if [ -x "$validator" ]; then
    bounded 600 "$validator" -e "$usr/lib/vst3/vozareZOZA.vst3" > "$work/vst3.log" 2>&1 || { tail -20 "$work/vst3.log" >&2; fail "the VST3 SDK's validator"; }
    echo "package: VST3 validator: $(grep -Eo '[0-9]+ tests passed, [0-9]+ tests failed' "$work/vst3.log" | tail -1)"
else
    echo "package: no VST3 validator in ../shared/tools/validators: skipped"
fi
[ -f "$usr/share/doc/vozarezoza/manual/index.html" ] && [ -f "$usr/share/doc/vozarezoza/manual/images/editor-100.png" ] \
    || fail "the manual is not in the package"
bounded 60 desktop-file-validate "$usr/share/applications/org.vozarezoza.vozareZOZA.desktop" || fail "desktop-file-validate"
bounded 120 appstreamcli validate --no-net "$usr/share/metainfo/org.vozarezoza.vozareZOZA.metainfo.xml" > "$work/appstream.log" 2>&1 \
    || { cat "$work/appstream.log" >&2; fail "appstreamcli validate"; }
for page in vozarezoza-render vozareZOZA; do
    MANWIDTH=80 bounded 60 man --warnings -l "$usr/share/man/man1/$page.1.gz" 2> "$work/man.err" | grep -q "^NAME" || fail "man -l $page"
    [ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "man reports problems in $page.1"; }
done
for binary in "$usr/bin/vozareZOZA" "$usr/bin/vozarezoza-render" "$usr/lib/lv2/vozareZOZA.lv2/vozareZOZA.so" \
              "$usr/lib/vst3/vozareZOZA.vst3/Contents/x86_64-linux/vozareZOZA.so"; do
    ! strings "$binary" | grep -qF -e "$source_dir" -e "$build" || fail "a build path inside $binary"
done
echo "package: unpacked package checked (renderer, app, LV2, VST3, desktop entry, AppStream, manual pages, the manual, no build paths)"

# 3. The archive, installed and removed for a user who is not root.
mkdir -p "$work/user/home"
chmod 755 "$work"
tar -xzf "$archive" -C "$work/user"
chown -R nobody "$work/user"
as_user() { bounded 120 setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$work/user/home" PATH=/usr/bin:/bin "$@"; }
unpacked="$work/user/vozarezoza-${version}-linux-x86_64"
as_user sh "$unpacked/install.sh" > /dev/null || fail "install.sh"
as_user "$work/user/home/.local/bin/vozarezoza-render" --version > /dev/null || fail "the renderer installed by install.sh"
as_user env HOME="$work/user/home" lv2ls | grep -qx "$uri" || fail "lv2ls does not find the plugin install.sh put into ~/.lv2"
[ -f "$work/user/home/.vst3/vozareZOZA.vst3/Contents/x86_64-linux/vozareZOZA.so" ] || fail "install.sh did not put the VST3 into ~/.vst3"
[ -f "$work/user/home/.local/share/doc/vozarezoza/manual/index.html" ] || fail "install.sh did not put the manual into ~/.local/share/doc"
as_user sh "$work/user/home/.local/share/vozarezoza/uninstall.sh" > /dev/null || fail "uninstall.sh"
left=$(cd "$work/user/home" && find . -type f)
[ -z "$left" ] || fail "uninstall.sh left files behind: $left"
echo "package: archive installed for a user and removed"

# 4. The package installed for real.
if [ "$(id -u)" -ne 0 ]; then
    echo "package: not root: the real installation with apt-get was skipped"
elif dpkg-query -W -f='${Status}' vozarezoza 2> /dev/null | grep -q "install ok installed"; then
    echo "package: vozarezoza is installed on this machine already: the real installation was skipped"
else
    files=$(dpkg-deb -c "$deb" | awk '{print substr($6, 2)}' | grep -v '/$')
    installed_here=true
    DEBIAN_FRONTEND=noninteractive bounded 900 apt-get install -y --no-install-recommends "$deb" > "$work/apt.log" 2>&1 \
        || { tail "$work/apt.log" >&2; fail "apt-get install"; }
    bounded 60 env -u LV2_PATH lv2ls | grep -qx "$uri" || fail "lv2ls does not list the installed plugin"
    bounded 120 /usr/bin/vozarezoza-render --quiet --preset "1-bit" "$work/sine.wav" "$work/installed.wav" || fail "the installed renderer"
    [ -x "$validator" ] && { bounded 600 "$validator" "/usr/lib/vst3/vozareZOZA.vst3" > "$work/vst3-installed.log" 2>&1 || fail "the installed VST3"; }
    DEBIAN_FRONTEND=noninteractive bounded 600 apt-get remove -y vozarezoza > "$work/apt.log" 2>&1 || { tail "$work/apt.log" >&2; fail "apt-get remove"; }
    installed_here=false
    for file in $files; do
        [ ! -e "$file" ] || fail "$file is left after apt-get remove"
    done
    for dir in /usr/lib/lv2/vozareZOZA.lv2 /usr/lib/vst3/vozareZOZA.vst3 /usr/share/doc/vozarezoza; do
        [ ! -e "$dir" ] || fail "$dir is left after apt-get remove"
    done
    echo "package: installed with apt-get, run from /usr, removed without a trace"
fi
echo "package: passed"
