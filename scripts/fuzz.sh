#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz (clang's libFuzzer; the code and libjpeg-turbo carry
# AddressSanitizer and UndefinedBehaviorSanitizer, a report aborts the run) into build/fuzz,
# writes their seeds from the project's own writers, and runs every target (two at a time).
# Usage: scripts/fuzz.sh [--seconds N | --runs N | --fixed] [target...]
#   --seconds N  (make fuzz; default FUZZ_SECONDS or 60) each target for N seconds, keeping what it
#                finds in build/fuzz/corpus/<target> for the next time;
#   --runs N     each target for exactly N inputs from its seeds with a fixed random seed, so that
#                a run repeats exactly;
#   --fixed      (make test) each target from its seeds with a fixed random seed for the seconds
#                written after its name (target:seconds, e.g. jpeg:25): the same inputs in the
#                same order each time, as many as fit into that time.
# Targets: package settings jpeg setup_package command_line bmp pe_version inspect sound picture open_show
# (default: all). An input that crashes a target is kept as build/fuzz/crashes/<target>-crash-<sha1>;
# the exit code is then non-zero. Only the fuzz targets asked for are built.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mode=seconds
amount=${FUZZ_SECONDS:-60}
case "${1:-}" in
  --seconds) mode=seconds; amount=$2; shift 2 ;;
  --runs) mode=runs; amount=$2; shift 2 ;;
  --fixed) mode=fixed; shift ;;
esac
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(package settings jpeg setup_package command_line bmp pe_version inspect sound picture open_show)
[ "$mode" = fixed ] && for t in "${targets[@]}"; do
  [[ "$t" =~ ^[a-z_]+:[0-9]+$ ]] || { echo "fuzz.sh --fixed: give target:seconds, not $t" >&2; exit 2; }
done
build_targets=(make_fuzz_seeds)
for t in "${targets[@]}"; do build_targets+=("fuzz_${t%%:*}"); done

scripts/build-libjpeg-fuzz.sh || exit 1
jpeg=$root/build/third_party/libjpeg-fuzz
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Release -DPICSHOW_FUZZ=ON \
  -DJPEG_INCLUDE_DIR="$jpeg/include" -DJPEG_LIBRARY="$jpeg/lib/libjpeg.a" >/dev/null || exit 1
build=(cmake --build build/fuzz -j2 --target "${build_targets[@]}")
"${build[@]}" >/dev/null || { "${build[@]}"; exit 1; }
rm -rf build/fuzz/seeds
build/fuzz/tests/fuzz/make_fuzz_seeds build/fuzz/seeds || exit 1
mkdir -p build/fuzz/crashes

# Each target runs on one processor: FUZZ_JOBS of them at once (default 2), the longest first in
# --fixed mode so that the last ones end together. Each prints its lines when it ends.
jobs=${FUZZ_JOBS:-2}
if [ "$mode" = fixed ]; then
  mapfile -t targets < <(printf '%s\n' "${targets[@]}" | sort -t: -k2,2nr)
fi

run_target() {
  local target=$1 amount=$2 corpus start=$SECONDS
  local options=(-seed=1 -timeout=30 -rss_limit_mb=2560 -print_final_stats=1
                 -artifact_prefix="build/fuzz/crashes/$target-")
  if [ "$mode" != seconds ]; then
    # New inputs go to a scratch folder, so the next run starts from the same seeds.
    corpus=$(mktemp -d)
    if [ "$mode" = runs ]; then options+=(-runs="$amount"); else options+=(-max_total_time="$amount"); fi
  else
    corpus=build/fuzz/corpus/$target
    mkdir -p "$corpus"
    options+=(-max_total_time="$amount")
  fi
  local result=0 report
  if ! build/fuzz/tests/fuzz/fuzz_"$target" "${options[@]}" "$corpus" "build/fuzz/seeds/$target" \
      > "build/fuzz/$target.log" 2>&1; then
    result=1
    report="$(tail -n 60 "build/fuzz/$target.log")
fuzz $target FAILED: the input is in build/fuzz/crashes/; minimize it with \
build/fuzz/tests/fuzz/fuzz_$target -minimize_crash=1 -runs=100000 <input>"
  else
    report="   $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "build/fuzz/$target.log"), \
$((SECONDS - start)) s"
  fi
  [ "$mode" != seconds ] && rm -rf "$corpus"
  printf '== fuzz %s (%s %s)\n%s\n' "$target" "$mode" "$amount" "$report"
  return $result
}

status=0
running=0
for target in "${targets[@]}"; do
  [ "$mode" = fixed ] && { amount=${target#*:}; target=${target%%:*}; }
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  run_target "$target" "$amount" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
