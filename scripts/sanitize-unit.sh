#!/usr/bin/env bash
# The native unit tests once more, built into build/asan with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report fails the test that caused it.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null || exit 1
cmake --build build/asan -j2 >/dev/null || { cmake --build build/asan; exit 1; }
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j2
