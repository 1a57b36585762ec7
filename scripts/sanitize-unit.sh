#!/usr/bin/env bash
# The native unit tests once more, built into build/asan with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report fails the part of the tests it came from, and its
# output names the test that was running.
# Only the test executables CTest runs are built (and what they need, e.g. picpack for the
# interruption tests): benchmarks and tools nobody runs here are left out. A test executable
# that was not built stops the run with its name, so none is lost silently.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# -O1 with line tables only (-g1): the sanitizers' usual level, and their reports still name
# files and lines; it builds in about half the time of -O2 -g and the tests run no slower.
optimize="-O1 -g1 -DNDEBUG"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$optimize" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$optimize" \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null || exit 1
# gtest_discover_tests writes, for each test executable, an include file naming its target.
mapfile -t targets < <(find build/asan -name '*_include.cmake' -print0 |
  xargs -0 -r sed -n 's/.*add_test(\([A-Za-z0-9_.+-]*\)_NOT_BUILT .*/\1/p' | sort -u)
build=(cmake --build build/asan -j2)
[ ${#targets[@]} -gt 0 ] && build+=(--target "${targets[@]}")
"${build[@]}" >/dev/null || { "${build[@]}"; exit 1; }

# Each test executable runs whole, in SHARDS parts (GoogleTest's sharding), two parts at a time:
# a sanitized process costs a noticeable time to start, and CTest would start one for each of
# the ~900 tests. A part's output is shown when it fails: the test that was running and the
# sanitizer's report end it.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
shards=4
mapfile -t executables < <(find build/asan -name '*_include.cmake' -print0 |
  xargs -0 -r sed -n 's/.*include("\(.*\)\[1\]_tests.cmake").*/\1/p' | sort -u)
[ ${#executables[@]} -gt 0 ] || { echo "no test executables in build/asan" >&2; exit 1; }
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
run_part() {
  local exe=$1 part=$2 name log start=$SECONDS
  name=$(basename "$exe")
  log=$logs/$name-$part.log
  if (cd "$(dirname "$exe")" && GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$part \
        "$exe" --gtest_brief=1) > "$log" 2>&1; then
    echo "   $name part $((part + 1)) of $shards: $(grep -m1 -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$log"), $((SECONDS - start)) s"
  else
    echo "$name part $((part + 1)) of $shards FAILED:"
    tail -n 80 "$log"
    return 1
  fi
}
export -f run_part
export shards logs
for exe in "${executables[@]}"; do
  [ -x "$exe" ] || { echo "$(basename "$exe") was not built" >&2; exit 1; }
  for part in $(seq 0 $((shards - 1))); do echo "$exe $part"; done
done | xargs -P 2 -L 1 bash -c 'run_part "$@"' _
