#!/usr/bin/env bash
# Unpacks Debian's libjpeg-turbo source package into build/third_party/libjpeg-turbo (once).
# The Windows build compiles it with mingw-w64, and the native tests use its test images.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dest=$root/build/third_party/libjpeg-turbo
[ -f "$dest/jpeglib.h" ] && exit 0

"$root/scripts/deps.sh" cross
# apt-get source needs a deb-src entry for the main archive.
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  src=/etc/apt/sources.list.d/debian.sources
  if [ -f "$src" ]; then
    sed 's/^Types: deb$/Types: deb-src/' "$src" > /etc/apt/sources.list.d/picshow-deb-src.sources
  else
    echo "deb-src http://deb.debian.org/debian bookworm main" > /etc/apt/sources.list.d/picshow-deb-src.list
  fi
  apt-get update -qq
fi

work=$root/build/third_party/src-download
rm -rf "$work" && mkdir -p "$work"
(cd "$work" && apt-get source -qq --download-only libjpeg-turbo >/dev/null && dpkg-source -x ./*.dsc unpacked >/dev/null)
rm -rf "$dest"
mv "$work/unpacked" "$dest"
rm -rf "$work"
echo "libjpeg-turbo source unpacked in $dest"
