#!/usr/bin/env bash
# picpack on hostile input, in one run: its peak memory and time over a folder of ordinary photos
# and pictures made to cost the most (three RGBA PNGs of 100 megapixels, 400 KB each on disk, and
# a PNG and a GIF whose headers declare 225 megapixels), with default options and one job per
# picture; and the time of `picpack inspect` on a screensaver of 200 records that each declare a
# picture of 1553 x 61959 pixels in 173 bytes, with and without --decode. Before those, one RGBA
# PNG of 10000 x 10000 pixels alone, 8-bit and 16-bit, with default options (fitted to 3840 x 2160).
# Usage: scripts/bench-hostile.sh [REFERENCE_PICPACK]   (a picpack built earlier, run beside ours)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
picpack=$root/build/native/tools/picpack/picpack
reference=${1:-}
work=$root/build/bench-hostile
mkdir -p "$work/show" "$work/records" "$work/png8" "$work/png16"
engine=$root/dist/PicShow.scr
[ -f "$engine" ] || { echo "bench-hostile: run make first (it needs $engine)"; exit 1; }

if [ ! -f "$work/big.png" ]; then
  convert -size 10000x10000 -depth 8 gradient:'rgba(255,0,0,1)-rgba(0,0,255,0.5)' PNG32:"$work/big.png"
  convert -seed 1 -size 6000x4000 plasma:fractal -quality 90 "$work/photo.jpg"
fi
if [ ! -f "$work/png16/big16.png" ]; then
  cp "$work/big.png" "$work/png8/big8.png"
  convert -size 10000x10000 -depth 16 gradient:'rgba(255,0,0,1)-rgba(0,0,255,0.5)' PNG64:"$work/png16/big16.png"
fi
rm -f "$work"/show/*
for n in 1 2 3; do cp "$work/big.png" "$work/show/big$n.png"; done
for n in 1 2 3 4; do cp "$work/photo.jpg" "$work/show/photo$n.jpg"; done
python3 - "$work/show" <<'PY'
import struct, sys, zlib
folder = sys.argv[1]
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
# Headers that declare 15000 x 15000 pixels, with nothing behind them.
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 15000, 15000, 8, 6, 0, 0, 0))
open(f"{folder}/declared.png", "wb").write(png + chunk(b"IEND", b""))
open(f"{folder}/declared.gif", "wb").write(b"GIF89a" + struct.pack("<HH", 15000, 15000) + b"\0\0\0;")
PY

# 200 records of a 16 x 16 JPEG whose frame header is changed to 1553 x 61959.
if [ ! -f "$work/records.scr" ]; then
  convert -size 16x16 xc:gray -quality 50 -strip "$work/small.jpg"
  for n in $(seq 1 200); do cp "$work/small.jpg" "$work/records/$n.jpg"; done
  "$picpack" -q -e "$engine" -o "$work/plain.scr" --size center "$work/records"
  python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
data = bytearray(open(f"{work}/plain.scr", "rb").read())
small = open(f"{work}/small.jpg", "rb").read()
sof = small.find(b"\xff\xc0")
declared = bytearray(small)
declared[sof + 5:sof + 9] = (61959).to_bytes(2, "big") + (1553).to_bytes(2, "big")
at = 0
while (at := data.find(small, at)) >= 0:
    data[at:at + len(small)] = declared
    at += len(small)
open(f"{work}/records.scr", "wb").write(data)
PY
fi

measure() {  # label, then the command: prints seconds (and processor seconds) and peak memory
  local label=$1
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" >/dev/null 2>&1 || true
  read -r seconds user system kb < "$work/time.txt"
  printf "%-52s %8s s (CPU %6.2f s)  peak %6s MB\n" "$label" "$seconds" \
    "$(awk "BEGIN { print $user + $system }")" "$((kb / 1024))"
}
for which in ${reference:+reference} ours; do
  program=$picpack
  [ "$which" = reference ] && program=$reference
  for depth in 8 16; do
    measure "$which: build, one $depth-bit RGBA PNG of 100 MP" \
      "$program" -q -e "$engine" -o "$work/out.scr" "$work/png$depth"
  done
  measure "$which: build, hostile and ordinary pictures, -j 7" \
    "$program" -q -j 7 --skip-bad -e "$engine" -o "$work/out.scr" "$work/show"
  measure "$which: inspect, 200 declared 96 MP records" "$program" inspect "$work/records.scr"
done
measure "ours: inspect --decode, 200 declared 96 MP records" "$picpack" inspect --decode "$work/records.scr"
