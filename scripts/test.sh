#!/usr/bin/env bash
# Every test: the native unit tests (CTest), the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, each fuzz target from its seeds with a fixed random seed for a fixed
# time, and the Wine end-to-end tests against dist/ (E2E_JOBS at once, default 3).
# Every suite runs even when an earlier one fails; the exit code is non-zero when any failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
status=0
echo "== native unit tests"
ctest --test-dir build/native --output-on-failure -j2 || status=1
echo "== native unit tests with AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/sanitize-unit.sh || status=1
echo "== fuzz targets, fixed runs"
# Seconds per target, about two and a half minutes in all: more for the readers with the most
# paths (the JPEG decoder, inspect and open_show run a few hundred inputs a second under the
# sanitizers), a few for the small ones, which run tens of thousands a second.
scripts/fuzz.sh --fixed jpeg:25 package:15 settings:12 setup_package:6 command_line:4 bmp:5 \
  pe_version:4 inspect:35 sound:6 picture:10 open_show:25 || status=1
echo "== Wine end-to-end tests"
tests/e2e/run.sh || status=1
exit $status
