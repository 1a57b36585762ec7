#!/usr/bin/env bash
# Benchmarks (Google Benchmark), each comparing our code with its reference in one run:
#  - package_bench: decoding a picture record to a 24-bit bitmap against plain libjpeg-turbo
#    decoding the same JPEG;
#  - decode_bench: CPU time and peak memory of decoding real-sized and hostile progressive JPEGs
#    (made into build/decode-bench), each in a process of its own, against their goals;
#  - settings_bench: indexing a hostile 10 MB settings text and building its play list, CPU time
#    and peak memory against their goals;
#  - effects_bench: issuing every effect's copies to a canvas that does nothing, against a
#    plain loop issuing the same number of rectangles;
#  - picture_view_bench: one frame of a panned and zoomed picture at 1920x1080 and 3840x2160
#    (DrawPictureView), against the plain double-precision way;
#  - bench-picpack.sh: picpack fitting 40 photos of 24 megapixels against ImageMagick's convert,
#    and picpack's peak memory, and PicShow Maker's save against picpack's build;
#  - hostile (only when asked): picpack's peak memory over hostile and ordinary pictures, and
#    inspect's time on 200 records that declare huge pictures (scripts/bench-hostile.sh; give a
#    picpack built earlier to run it beside ours);
#  - show (only when asked, it takes several minutes): the running show under Wine, a reference
#    engine against dist/PicShow.scr: memory and start-up for a 20 MB and a 1 GB package, the
#    window's thread at the ticks, and the work per stretched picture (scripts/bench-show.py).
#  - maker (only when asked, it takes minutes): PicShow Maker under Wine opening a folder of 200
#    photos of 24 MP: the longest wait for the window's thread, and the time until every
#    thumbnail is made against `djpeg -scale 1/8` on as many processes as processors
#    (scripts/bench-maker.py); with --show N, instead a show of N small pictures opened: the
#    time to the first thumbnail, the longest wait and the peak memory.
#  - transitions (only when asked, it takes 10 to 20 minutes): transitions as the X screen shows
#    them under Wine, timed by a damage monitor of the display: per effect, duration, frames,
#    frames per second, the longest gap and the saver's CPU, at 1920x1080 and 3840x2160, quiet and
#    beside two busy processes, against their goals (scripts/bench-transitions.py; --reference
#    BEFORE.scr measures an earlier engine in turn with dist/PicShow.scr).
#  - motion (only when asked, a few minutes): moving pictures (MOTION=kenburns) as the X screen
#    shows them: frames per second and late frames while pictures move, the saver's and the X
#    server's CPU, and resident memory against the same show standing still, at 1920x1080 and
#    3840x2160 (scripts/bench-motion.py).
# Usage: scripts/bench.sh [package|decode|settings|effects|view|picpack]   (default: all)
#        scripts/bench.sh show REFERENCE_ENGINE [--repetitions N]
#        scripts/bench.sh hostile [REFERENCE_PICPACK]
#        scripts/bench.sh maker [--photos N | --show N [--maker EXE]]
#        scripts/bench.sh transitions [--reference BEFORE.scr] [--engine PicShow.scr]
#                                     [--sizes WxH,...] [--loads quiet,loaded] [--effects NN,...]
#        scripts/bench.sh motion [--engine PicShow.scr] [--sizes WxH,...] [--seconds S]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/native/tests
which=${1:-all}
if [ "$which" = show ]; then
  shift
  exec python3 "$root/scripts/bench-show.py" "$@"
fi
if [ "$which" = transitions ]; then
  shift
  "$root/scripts/deps.sh" bench
  cmake --build "$root/build/native" -j2 --target picpack >/dev/null
  exec python3 "$root/scripts/bench-transitions.py" "$@"
fi
if [ "$which" = motion ]; then
  shift
  "$root/scripts/deps.sh" bench
  cmake --build "$root/build/native" -j2 --target picpack >/dev/null
  exec python3 "$root/scripts/bench-motion.py" "$@"
fi
if [ "$which" = maker ]; then
  shift
  "$root/scripts/deps.sh" bench
  exec python3 "$root/scripts/bench-maker.py" "$@"
fi
if [ "$which" = hostile ]; then
  shift
  cmake --build "$root/build/native" -j2 --target picpack >/dev/null
  exec "$root/scripts/bench-hostile.sh" "$@"
fi
cmake --build "$root/build/native" -j2 --target package_bench decode_bench settings_bench effects_bench \
  picture_view_bench >/dev/null
if [ "$which" = all ] || [ "$which" = package ]; then
  "$bin/package/package_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
fi
if [ "$which" = all ] || [ "$which" = decode ]; then
  "$bin/package/decode_bench" --dir "$root/build/decode-bench"
fi
if [ "$which" = all ] || [ "$which" = settings ]; then
  "$bin/package/settings_bench"
fi
if [ "$which" = all ] || [ "$which" = effects ]; then
  "$bin/effects/effects_bench" --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true
fi
if [ "$which" = all ] || [ "$which" = view ]; then
  "$bin/package/picture_view_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
fi
if [ "$which" = all ] || [ "$which" = picpack ]; then
  cmake --build "$root/build/native" -j2 --target picpack maker_save_bench >/dev/null
  "$root/scripts/bench-picpack.sh"
fi
