#!/usr/bin/env bash
# Cross-builds a static libjpeg-turbo for 64-bit Windows from Debian's source package and
# installs it under build/third_party/libjpeg-win (once; later builds reuse it).
# Usage: scripts/build-libjpeg-win.sh [--simd]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$root/build/third_party/libjpeg-win
simd=OFF
[ "${1:-}" = "--simd" ] && simd=ON
stamp=$prefix/.built-simd-$simd-decoder-only-nogetenv
[ -f "$stamp" ] && exit 0

"$root/scripts/libjpeg-source.sh"
src=$root/build/third_party/libjpeg-turbo
# Only the decompressor's SIMD code goes into the engine (its size is fixed). NO_GETENV drops the
# JPEGMEM environment variable, whose sscanf pulled about 35 KB of scanf and strtod into it.
[ "$simd" = ON ] && python3 "$root/scripts/jsimd-decoder-only.py" "$src/simd/x86_64/jsimd.c"
bld=$root/build/third_party/libjpeg-win-build
rm -rf "$bld" "$prefix"
cmake -S "$src" -B "$bld" -G "Unix Makefiles" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_C_FLAGS="-Os -ffunction-sections -fdata-sections -DNO_GETENV" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
  -DWITH_SIMD=$simd -DWITH_ARITH_DEC=ON -DWITH_ARITH_ENC=OFF \
  -DREQUIRE_SIMD=$simd >/dev/null
cmake --build "$bld" -j2 --target jpeg-static >/dev/null
mkdir -p "$prefix/lib" "$prefix/include"
cp "$bld/libjpeg.a" "$prefix/lib/"
cp "$src/jpeglib.h" "$src/jmorecfg.h" "$src/jerror.h" "$bld/jconfig.h" "$prefix/include/"
rm -rf "$bld"
touch "$stamp"
echo "libjpeg-turbo for Windows (SIMD $simd) installed in $prefix"
