#!/usr/bin/env bash
# Builds a static libjpeg-turbo for the fuzz targets from Debian's source package, with clang's
# coverage instrumentation, AddressSanitizer and UndefinedBehaviorSanitizer and without SIMD (so
# the fuzzer sees, and the sanitizers check, every decoding path in C), and installs it under
# build/third_party/libjpeg-fuzz (once; later builds reuse it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$root/build/third_party/libjpeg-fuzz
stamp=$prefix/.built-asan-ubsan-fuzz
[ -f "$stamp" ] && exit 0

"$root/scripts/deps.sh" fuzz
"$root/scripts/libjpeg-source.sh"
src=$root/build/third_party/libjpeg-turbo
bld=$root/build/third_party/libjpeg-fuzz-build
rm -rf "$bld" "$prefix"
flags="-O1 -g -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all"
CC=clang cmake -S "$src" -B "$bld" -G "Unix Makefiles" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_C_FLAGS_RELEASE="" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
  -DWITH_SIMD=OFF -DWITH_ARITH_DEC=ON -DWITH_ARITH_ENC=ON >/dev/null
cmake --build "$bld" -j2 --target jpeg-static >/dev/null
mkdir -p "$prefix/lib" "$prefix/include"
cp "$bld/libjpeg.a" "$prefix/lib/"
cp "$src/jpeglib.h" "$src/jmorecfg.h" "$src/jerror.h" "$bld/jconfig.h" "$prefix/include/"
rm -rf "$bld"
touch "$stamp"
echo "libjpeg-turbo for fuzzing installed in $prefix"
