#!/usr/bin/env bash
# Draws the editor's background picture, resources/background.png (751 x 620, RGBA), with
# ImageMagick: a dark diagonal gradient, and along the top (rows 20 to 70) the emblem of
# vertical bars, the product name with a soft shadow, and the block of thin lines at the right.
# Needs imagemagick and fonts-dejavu-core. The PNG is committed; run this only to change it.
set -euo pipefail
cd "$(dirname "$0")/.."

out=resources/background.png
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

width=751
height=620
font=DejaVu-Sans-Bold
orange='#F39221'
grey='#8A8A8A'

# Diagonal gradient, light top left to dark bottom right.
convert -size ${width}x${height} -define gradient:direction=SouthEast gradient:'#333333-#1A1A1A' "$work/base.png"

# The emblem: seven grey bars of a laboratory rack, bottoms aligned on row 68.
bars=""
heights=(20 34 46 28 40 24 14)
for i in "${!heights[@]}"; do
    x=$((22 + i * 7))
    bars+=" rectangle $x,$((68 - heights[i])) $((x + 3)),68"
done
convert -size ${width}x${height} xc:none -fill "$grey" -draw "$bars" "$work/emblem.png"

# The name: an orange lower-case part and a grey upper-case rest, baseline on row 62.
size=46
first_width=$(convert -font "$font" -pointsize $size label:vozare -format '%w' info:)
convert -size ${width}x${height} xc:none -font "$font" -pointsize $size \
        -fill "$orange" -annotate +86+62 'vozare' \
        -fill "$grey" -annotate +$((86 + first_width - 4))+62 'ZOZA' "$work/name.png"
convert "$work/name.png" -alpha extract -blur 0x3 -background black -alpha shape \
        -channel A -evaluate multiply 0.7 +channel -page +3+3 -background none -flatten "$work/shadow.png"

# The block of thin lines at the right, some broken into dashes, with an orange underline.
lines=""
for row in 0 1 2 3 4 5; do
    y=$((26 + row * 6))
    case $row in
        1|4) for x in $(seq 560 14 726); do lines+=" line $x,$y $((x + 8)),$y"; done ;;
        *)   lines+=" line 560,$y 734,$y" ;;
    esac
done
convert -size ${width}x${height} xc:none -stroke '#6E6E6E' -strokewidth 1 -draw "$lines" \
        -stroke "$orange" -strokewidth 2 -draw "line 560,64 734,64" "$work/lines.png"

# Everything together; the outermost left and right columns are left transparent.
convert "$work/base.png" "$work/emblem.png" -composite "$work/shadow.png" -composite \
        "$work/name.png" -composite "$work/lines.png" -composite \
        -alpha set -region 1x${height}+0+0 -alpha transparent \
        -region 1x${height}+$((width - 1))+0 -alpha transparent +region \
        -depth 8 -define png:color-type=6 "$out"

identify "$out"
