#!/usr/bin/env bash
# Every test: the native unit tests (CTest), the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, each fuzz target for a fixed number of inputs, and the Wine
# end-to-end tests against dist/.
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
# Runs per target, sized so that the whole step takes about three minutes here (the JPEG
# decoder is the slowest: about 400 inputs a second under the sanitizers).
scripts/fuzz.sh --runs 30000 jpeg || status=1
scripts/fuzz.sh --runs 150000 package || status=1
scripts/fuzz.sh --runs 100000 settings setup_package command_line bmp pe_version || status=1
scripts/fuzz.sh --runs 60000 inspect || status=1
scripts/fuzz.sh --runs 100000 sound || status=1
scripts/fuzz.sh --runs 20000 picture || status=1
scripts/fuzz.sh --runs 3000 open_show || status=1
echo "== Wine end-to-end tests"
tests/e2e/run.sh || status=1
exit $status
