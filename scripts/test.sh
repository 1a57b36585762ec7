#!/usr/bin/env bash
# Every test: the native unit tests (CTest) and the Wine end-to-end tests against dist/.
# Both suites run even when the first fails; the exit code is non-zero when either failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
status=0
echo "== native unit tests"
ctest --test-dir build/native --output-on-failure -j2 || status=1
echo "== Wine end-to-end tests"
tests/e2e/run.sh || status=1
exit $status
