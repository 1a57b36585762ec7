#!/usr/bin/env bash
# Runs the Wine end-to-end tests against dist/ on E2E_JOBS workers (default 3) and prints
# "e2e: N passed, N failed, N skipped". Arguments go to runner.py: -j N, -k NAME, --list.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
python3 runner.py "$@"
