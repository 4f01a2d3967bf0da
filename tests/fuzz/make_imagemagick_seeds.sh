#!/bin/sh
# Writes the fuzzers' seeds that ImageMagick makes: textures in the BMP
# variants it writes, and the starts of map files saved by it (the headers
# the loader must honour), next to the seeds of make_fuzz_seeds.
# Usage: make_imagemagick_seeds.sh <tests/fuzz/seeds> <a map.bmp saved by the game>
set -eu
seeds=$1
map=$2
convert=$(command -v convert-im6.q16 || command -v convert)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A 9 x 5 picture of many colours, one with alpha, one of five colours.
"$convert" -seed 7 -size 9x5 plasma: -alpha off "$scratch/colours.png"
"$convert" -size 9x5 gradient:'#10a040ff-#f0209000' "$scratch/translucent.png"
"$convert" -size 7x4 xc:red -fill blue -draw 'point 1,1' -fill yellow -draw 'point 2,2' -fill green -draw 'point 3,3' \
    "$scratch/five.png"
textures=$seeds/texture_reader
for version in BMP2 BMP3 BMP; do
    "$convert" "$scratch/colours.png" "$version:$textures/im_${version}_rgb.bmp"
    "$convert" "$scratch/colours.png" +dither -colors 256 -compress None "$version:$textures/im_${version}_indexed8.bmp"
    "$convert" "$scratch/five.png" "$version:$textures/im_${version}_indexed4.bmp"
    "$convert" "$scratch/five.png" -colors 2 "$version:$textures/im_${version}_indexed1.bmp"
    "$convert" "$scratch/colours.png" -define bmp:subtype=RGB565 "$version:$textures/im_${version}_rgb565.bmp"
done
"$convert" "$scratch/translucent.png" "BMP:$textures/im_BMP_rgba_bitfields.bmp"
"$convert" "$scratch/translucent.png" -define bmp:subtype=ARGB4444 "BMP:$textures/im_BMP_argb4444.bmp"
"$convert" "$scratch/translucent.png" -define bmp:subtype=ARGB1555 "BMP:$textures/im_BMP_argb1555.bmp"
"$convert" "$scratch/colours.png" +dither -colors 256 "BMP:$textures/im_BMP_rle8.bmp"

# Maps: the whole 8-bit map with a 124-byte header and the whole
# run-length-encoded save (ImageMagick's default, a few KB), and the first
# 4 KB of the true-colour saves (their headers and first rows).
maps=$seeds/map_loader
"$convert" "$map" -compress None "BMP:$maps/im_BMP_indexed8.bmp"
for kind in "TrueColor BMP 24" "TrueColorAlpha BMP 32" "TrueColor BMP3 24"; do
    set -- $kind
    "$convert" "$map" -type "$1" "$2:$scratch/map.bmp"
    head -c 4096 "$scratch/map.bmp" > "$maps/im_${2}_${3}bit_start.bmp"
done
"$convert" "$map" "BMP:$maps/im_BMP_rle8.bmp"
"$convert" "$map" -compress None "BMP2:$scratch/map.bmp"
head -c 4096 "$scratch/map.bmp" > "$maps/im_BMP2_indexed8_start.bmp"
