#!/usr/bin/env bash
# Writes the seed corpora of fuzz_png, fuzz_jpeg and fuzz_blockdecode
# (Fuzz/corpus/png, jpeg, blockdecode) with ImageMagick and cjpeg.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
convert=/usr/bin/convert
src=(-size 13x9 -seed 3 plasma:fractal)
png="$here/corpus/png"
jpeg="$here/corpus/jpeg"
blocks="$here/corpus/blockdecode"
mkdir -p "$png" "$jpeg" "$blocks"
"$convert" "${src[@]}" -strip PNG24:"$png/rgb8.png"
"$convert" "${src[@]}" -strip -alpha set PNG32:"$png/rgba8.png"
"$convert" "${src[@]}" -strip -colorspace Gray -depth 2 -define png:color-type=0 -define png:bit-depth=2 "$png/grey2.png"
"$convert" "${src[@]}" -strip -colors 8 -fill none -draw 'color 0,0 replace' PNG8:"$png/palette_trns.png"
"$convert" "${src[@]}" -strip -depth 16 PNG64:"$png/rgba16.png"
"$convert" "${src[@]}" -strip -interlace PNG PNG24:"$png/interlaced.png"
"$convert" "${src[@]}" -define png:exclude-chunk=bKGD,cHRM,date,tIME,sRGB,zTXt,tEXt,iCCP,pHYs,vpAg -set gamma 0.6 \
  -define png:color-type=2 -define png:bit-depth=8 "$png/gamma.png"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"$convert" "${src[@]}" -strip ppm:"$tmp/source.ppm"
cjpeg -quality 80 -outfile "$jpeg/baseline.jpg" "$tmp/source.ppm"
cjpeg -grayscale -outfile "$jpeg/grey.jpg" "$tmp/source.ppm"
cjpeg -progressive -outfile "$jpeg/progressive.jpg" "$tmp/source.ppm"
cjpeg -restart 1 -sample 1x1 -outfile "$jpeg/restart.jpg" "$tmp/source.ppm"
# Block seeds: format byte, four size bytes, then block bytes.
for f in 0 1 2 3 4 5; do
  head -c 64 /dev/zero | tr '\0' '\125' > "$tmp/b"
  printf "\\x$(printf %02x $f)\\x05\\x06\\x07\\x03" | cat - "$tmp/b" > "$blocks/format$f"
done
printf '\x03\x0f\x0f\x0f\x0f\x7f\xff\x00\x12\x34\x56\x78\x9a\xf8\x07\x11\x22\x33\x44\x55\x66' > "$blocks/etc2_modes"
