#!/usr/bin/env bash
# picpack against ImageMagick in one run: N photos of 24 megapixels (6000x4000) fitted into
# 3840x2160 at quality 90 -- `picpack --fit 3840x2160` writing one screensaver, against
# `convert -resize 3840x2160 -quality 90` over the same files one by one. Then picpack's peak
# memory for a quarter of the photos and for all of them: it should not grow with their number.
# Last, PicShow Maker's save of the same photos against picpack's build, turn about.
# Usage: scripts/bench-picpack.sh [N]   (default 40)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
picpack=$root/build/native/tools/picpack/picpack
work=$root/build/bench-picpack
count=${1:-40}
mkdir -p "$work/photos" "$work/convert"

# Two photo-like pictures (plasma fractals), made once and kept; the photos are copies of them.
for seed in 1 2; do
  if [ ! -f "$work/base$seed.jpg" ]; then
    echo "making a 6000x4000 test photo (once, about a minute)..."
    convert -seed $seed -size 6000x4000 plasma:fractal -quality 92 "$work/base$seed.jpg"
  fi
done
rm -f "$work"/photos/*.jpg "$work"/convert/*.jpg
for i in $(seq 1 "$count"); do cp "$work/base$((i % 2 + 1)).jpg" "$work/photos/photo$i.jpg"; done
mkdir -p "$work/quarter"
rm -f "$work"/quarter/*.jpg
for i in $(seq 1 $((count / 4 > 0 ? count / 4 : 1))); do cp "$work/photos/photo$i.jpg" "$work/quarter/"; done
# The engine picpack checks and copies in front of the package.
cp "$root/dist/PicShow.scr" "$work/engine.scr"

measure() {  # prints "seconds peak-KB"
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>&1
  cat "$work/time.txt"
}
read -r pp_s pp_kb < <(measure "$picpack" -q -e "$work/engine.scr" -o "$work/show.scr" --fit 3840x2160 \
                        --quality 90 "$work/photos")
read -r im_s im_kb < <(measure sh -c 'for f in "$0"/photos/*.jpg; do convert "$f" -resize 3840x2160 -quality 90 "$0/convert/${f##*/}"; done' "$work")
read -r q_s q_kb < <(measure "$picpack" -q -e "$work/engine.scr" -o "$work/quarter.scr" --fit 3840x2160 \
                      --quality 90 "$work/quarter")
echo "photos: $count of 6000x4000, fitted into 3840x2160 at quality 90, $(nproc) processors"
printf "%-36s %8s s  peak %7s MB\n" "picpack (one screensaver)" "$pp_s" "$((pp_kb / 1024))"
printf "%-36s %8s s  peak %7s MB\n" "ImageMagick convert (file by file)" "$im_s" "$((im_kb / 1024))"
printf "%-36s %8s\n" "picpack time / ImageMagick time" "$(awk "BEGIN { printf \"%.2f\", $pp_s / $im_s }")"
printf "%-36s %8s s  peak %7s MB\n" "picpack, a quarter of the photos" "$q_s" "$((q_kb / 1024))"
"$root/build/native/tests/tools/maker_save_bench" "$work/engine.scr" "$work/photos" "$work" 3
