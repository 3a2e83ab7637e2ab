#!/bin/sh
# Removes the files install.sh copied (their list is kept beside this script) and the
# folders that are ours (the bundles, share/doc/vozarezoza); shared folders stay.
set -eu

if [ "$(id -u)" -eq 0 ]; then prefix=/usr/local; else prefix=$HOME/.local; fi
record=$prefix/share/vozarezoza/installed-files

if [ ! -f "$record" ]; then
    echo "uninstall.sh: vozareZOZA is not installed in $prefix (no $record)" >&2
    exit 1
fi

while IFS= read -r file; do
    rm -f "$file"
    dir=$(dirname "$file")
    while case "$dir" in *vozareZOZA.lv2* | *vozareZOZA.vst3* | */vozarezoza) true ;; *) false ;; esac \
        && rmdir "$dir" 2> /dev/null; do
        dir=$(dirname "$dir")
    done
done < "$record"

rm -f "$record"
rmdir "$prefix/share/vozarezoza" 2> /dev/null || true
echo "vozareZOZA removed from $prefix."
