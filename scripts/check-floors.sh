#!/usr/bin/env bash
# The folders stand on each other in one direction only: each may include its own headers and
# those of the folders below it, never one above. parameters/ and text/ are the ground floor
# and include nothing of ours; so does vst3/, what the VST3 wrapper adds, which the
# framework's wrapper includes. The processor includes two things of the editor's: the editor
# it creates and the analyser it owns. The application (app/) stands on everything, the
# renderer's file rendering (cli/) included.
#
#   scripts/check-floors.sh            (prints every include that goes the wrong way)
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A below=(
    [text]=""
    [parameters]=""
    [state]="text parameters"
    [dsp]="text parameters"
    [processor]="text parameters state dsp"
    [editor]="text parameters state dsp processor"
    [lv2]="text parameters state dsp processor editor"
    [cli]="text parameters state dsp processor editor"
    [app]="text parameters state dsp processor editor cli"
    [tools]="text parameters state dsp"
    [vst3]=""
)
allowed_upward=("processor:editor/PluginEditor.h" "processor:editor/AnalyserComponent.h")

wrong=0
for floor in "${!below[@]}"; do
    for file in "$floor"/*.h "$floor"/*.cpp; do
        [ -e "$file" ] || continue
        while read -r included; do
            folder=${included%%/*}
            [ "$folder" = "$floor" ] && continue
            [ -n "${below[$folder]+known}" ] || continue
            [[ " ${below[$floor]} " == *" $folder "* ]] && continue
            [[ " ${allowed_upward[*]} " == *" $floor:$included "* ]] && continue
            echo "check-floors: $file includes $included, which is not below $floor/"
            wrong=$((wrong + 1))
        done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
    done
done

[ "$wrong" -eq 0 ] || exit 1
echo "check-floors: every include goes down"
