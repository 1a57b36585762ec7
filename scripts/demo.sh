#!/usr/bin/env bash
# Packs a demo screensaver from real photos and shows it under Wine (see scripts/demo.py).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" demo
exec python3 "$root/scripts/demo.py"
