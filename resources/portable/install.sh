#!/bin/sh
# Installs vozareZOZA from this folder: for the user into ~/.local (plugins into ~/.lv2 and
# ~/.vst3, where hosts look), or, run as root, for everyone into /usr/local.
#   ./install.sh            install
#   ./uninstall.sh          (installed beside the files) removes exactly what this copied
set -eu

here=$(cd "$(dirname "$0")" && pwd)

if [ "$(id -u)" -eq 0 ]; then
    prefix=/usr/local
    lv2=$prefix/lib/lv2
    vst3=$prefix/lib/vst3
else
    prefix=$HOME/.local
    lv2=$HOME/.lv2
    vst3=$HOME/.vst3
fi

record=$prefix/share/vozarezoza/installed-files
[ ! -e "$record" ] || "$prefix/share/vozarezoza/uninstall.sh" > /dev/null

mkdir -p "$prefix/share/vozarezoza"
: > "$record.new"

# Copies one file, keeping its mode, and notes where it went.
put() {
    mkdir -p "$(dirname "$2")"
    cp -p "$here/$1" "$2"
    echo "$2" >> "$record.new"
}

cd "$here"
for file in $(find bin share -type f | sort); do
    put "$file" "$prefix/$file"
done
for file in $(find lib/lv2 -type f | sort); do
    put "$file" "$lv2/${file#lib/lv2/}"
done
for file in $(find lib/vst3 -type f | sort); do
    put "$file" "$vst3/${file#lib/vst3/}"
done
put uninstall.sh "$prefix/share/vozarezoza/uninstall.sh"
mv "$record.new" "$record"

echo "vozareZOZA installed: programs in $prefix/bin, LV2 in $lv2, VST3 in $vst3."
case ":$PATH:" in *":$prefix/bin:"*) ;; *) echo "Add $prefix/bin to PATH to start vozareZOZA and vozarezoza-render by name." ;; esac
echo "Remove it with $prefix/share/vozarezoza/uninstall.sh"
