#!/usr/bin/env bash
# Checks the arm64 Debian package and portable archive (made by scripts/build-arm64.sh) on
# this x86-64 machine, as far as no arm64 machine is needed, against the x86-64 ones (made by
# scripts/package.sh):
#   1. lintian: no error, no warning but the one a package outside Debian's archive keeps;
#      the control file says arm64;
#   2. the same files as the x86-64 package and archive (the VST3's binary in
#      Contents/aarch64-linux instead of Contents/x86_64-linux), and the same bytes for
#      every file that is not a program;
#   3. every binary an ARM aarch64 one without build paths, every library it needs found in a
#      Debian 12 arm64 package, and apt would install the package on Debian 12 arm64
#      (simulated here with this machine's arm64 package lists, which multiarch gives);
#   4. the unpacked renderer and app under qemu-aarch64: --version, and a render equal to the
#      x86-64 package's renderer's;
#   5. the archive: install.sh and uninstall.sh for a user (as nobody, into a home of its own).
# Every external command has a time limit (scripts/bounded.sh).
#
#   scripts/package-arm64.sh [ARM64_BUILD [X86_64_BUILD]]     (defaults: build-arm64, build)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bounded.sh

source_dir=$PWD
arm=$(realpath "${1:-build-arm64}")
x86=$(realpath "${2:-build}")
version=$(sed -n 's/^project(vozareZOZA VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb="$arm/vozarezoza_${version}-1_arm64.deb"
archive="$arm/vozarezoza-${version}-linux-aarch64.tar.gz"
x86_deb="$x86/vozarezoza_${version}-1_amd64.deb"
x86_archive="$x86/vozarezoza-${version}-linux-x86_64.tar.gz"

fail() { echo "package-arm64: FAIL: $*" >&2; exit 1; }

for f in "$deb" "$archive" "$x86_deb" "$x86_archive"; do
    [ -f "$f" ] || fail "$f is missing (scripts/build-arm64.sh and scripts/package.sh make it)"
done
echo "package-arm64: $(basename "$deb") $(stat -c %s "$deb") bytes, $(basename "$archive") $(stat -c %s "$archive") bytes"

# 1. lintian, and the architecture.
if ! bounded 600 lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$deb" > "$arm/lintian.log" 2>&1; then
    grep -v "running with root privileges" "$arm/lintian.log" >&2
    fail "lintian reports errors or warnings"
fi
[ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ] || fail "the package's control says $(dpkg-deb -f "$deb" Architecture), not arm64"
echo "package-arm64: lintian clean, Architecture: arm64"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 2. The same files, with the same bytes where they are not programs.
for kind in deb archive; do
    mkdir -p "$work/$kind-arm64" "$work/$kind-x86"
    if [ $kind = deb ]; then
        dpkg-deb -x "$deb" "$work/$kind-arm64"
        dpkg-deb -x "$x86_deb" "$work/$kind-x86"
    else
        tar -xzf "$archive" -C "$work/$kind-arm64"
        tar -xzf "$x86_archive" -C "$work/$kind-x86"
        mv "$work/$kind-arm64"/* "$work/$kind-arm64/tree"
        mv "$work/$kind-x86"/* "$work/$kind-x86/tree"
    fi
    (cd "$work/$kind-arm64" && find . -type f -o -type l | sort) > "$work/$kind-arm64.list"
    (cd "$work/$kind-x86" && find . -type f -o -type l | sed 's|/x86_64-linux/|/aarch64-linux/|' | sort) > "$work/$kind-x86.list"
    diff "$work/$kind-x86.list" "$work/$kind-arm64.list" > "$work/$kind.diff" \
        || { cat "$work/$kind.diff" >&2; fail "the arm64 $kind holds other files than the x86-64 one"; }
    while read -r file; do
        x86_file=$work/$kind-x86/${file//\/aarch64-linux\//\/x86_64-linux\/}
        if file -b "$work/$kind-arm64/$file" | grep -q '^ELF'; then
            file -b "$work/$kind-arm64/$file" | grep -q 'ARM aarch64' || fail "$file is no ARM aarch64 binary"
            ! strings "$work/$kind-arm64/$file" | grep -qF -e "$source_dir" -e "$arm" || fail "a build path inside $file"
        else
            # The changelog is compressed with its date; everything else is the same.
            case $file in *changelog*.gz) continue ;; esac
            cmp -s "$work/$kind-arm64/$file" "$x86_file" || fail "$file differs from the x86-64 $kind's"
        fi
    done < "$work/$kind-arm64.list"
    echo "package-arm64: the $kind holds the x86-64 one's $(wc -l < "$work/$kind-arm64.list") files, its programs for aarch64"
done

# 3. The libraries the binaries need, each in a Debian 12 arm64 package; and apt's view.
usr=$work/deb-arm64/usr
for binary in "$usr/bin/vozareZOZA" "$usr/bin/vozarezoza-render" "$usr/lib/lv2/vozareZOZA.lv2/vozareZOZA.so" \
              "$usr/lib/vst3/vozareZOZA.vst3/Contents/aarch64-linux/vozareZOZA.so"; do
    for soname in $(aarch64-linux-gnu-objdump -p "$binary" | sed -n 's/^ *NEEDED *//p'); do
        owner=$(dpkg -S "/usr/lib/aarch64-linux-gnu/$soname" "/lib/aarch64-linux-gnu/$soname" 2> /dev/null | head -1 | cut -d: -f1,2 || true)
        [ -n "$owner" ] || fail "$(basename "$binary") needs $soname, which no installed arm64 package holds"
        echo "  $(basename "$binary"): $soname ($owner)"
    done
done | sort -u
bounded 300 apt-get install -s --no-install-recommends "$deb" > "$work/apt-simulated.log" 2>&1 \
    || { tail -20 "$work/apt-simulated.log" >&2; fail "apt would not install the arm64 package"; }
grep -q '^Inst vozarezoza:arm64\|^Inst vozarezoza ' "$work/apt-simulated.log" || { cat "$work/apt-simulated.log" >&2; fail "apt's simulation installs no vozarezoza"; }
echo "package-arm64: every library found in Debian 12's arm64 packages; apt would install it"

# 4. The unpacked programs under qemu.
qemu=(qemu-aarch64)
[ "$(bounded 120 "${qemu[@]}" "$usr/bin/vozarezoza-render" --version)" = "vozarezoza-render $version" ] || fail "vozarezoza-render --version"
[ "$(bounded 120 "${qemu[@]}" "$usr/bin/vozareZOZA" --version)" = "vozareZOZA $version" ] || fail "vozareZOZA --version"
bounded 60 sox -n -r 48000 -c 2 -b 16 "$work/sine.wav" synth 1 sine 440 sine 3000 vol 0.5
bounded 300 "${qemu[@]}" "$usr/bin/vozarezoza-render" --quiet --preset Telephone "$work/sine.wav" "$work/arm64.wav" || fail "a render with the unpacked renderer"
bounded 120 "$work/deb-x86/usr/bin/vozarezoza-render" --quiet --preset Telephone "$work/sine.wav" "$work/x86.wav"
cmp -s "$work/arm64.wav" "$work/x86.wav" || fail "the unpacked arm64 renderer renders otherwise than the x86-64 package's"
echo "package-arm64: the unpacked renderer and app answer under qemu; a render equals the x86-64 package's"

# 5. The archive, installed and removed for a user who is not root.
mkdir -p "$work/user/home"
chmod 755 "$work"
tar -xzf "$archive" -C "$work/user"
chown -R nobody "$work/user"
as_user() { bounded 300 setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$work/user/home" PATH=/usr/bin:/bin "$@"; }
as_user sh "$work/user/vozarezoza-${version}-linux-aarch64/install.sh" > /dev/null || fail "install.sh"
as_user "${qemu[@]}" "$work/user/home/.local/bin/vozarezoza-render" --version > /dev/null || fail "the renderer installed by install.sh"
[ -f "$work/user/home/.vst3/vozareZOZA.vst3/Contents/aarch64-linux/vozareZOZA.so" ] || fail "install.sh did not put the VST3 into ~/.vst3"
[ -f "$work/user/home/.lv2/vozareZOZA.lv2/vozareZOZA.so" ] || fail "install.sh did not put the LV2 into ~/.lv2"
as_user sh "$work/user/home/.local/share/vozarezoza/uninstall.sh" > /dev/null || fail "uninstall.sh"
left=$(cd "$work/user/home" && find . -type f)
[ -z "$left" ] || fail "uninstall.sh left files behind: $left"
echo "package-arm64: archive installed for a user and removed"
echo "package-arm64: passed"
