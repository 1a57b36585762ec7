#!/usr/bin/env bash
# Runs the Wine end-to-end tests against dist/ and prints "e2e: N passed, N failed".
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
python3 runner.py "$@"
