#!/usr/bin/env bash
# Cross-builds what picpack.exe links for 64-bit Windows, from Debian's source packages, into
# build/picpack-deps/win (once; later builds reuse it):
#  - libjpeg-turbo with its TurboJPEG API and SIMD code for compression and decompression
#    (the engine's own copy is cut down for size and has no TurboJPEG);
#  - libexif.
# Usage: scripts/build-picpack-win-deps.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
base=$root/build/picpack-deps
prefix=$base/win
stamp=$prefix/.built
[ -f "$stamp" ] && exit 0

# The deb-src entry and the cross compilers come with the engine's libjpeg-turbo source.
"$root/scripts/libjpeg-source.sh"
host=x86_64-w64-mingw32
rm -rf "$base/src" "$prefix"
mkdir -p "$base/src" "$prefix"
for package in libjpeg-turbo libexif; do
  (cd "$base/src" && apt-get source -qq --download-only "$package" >/dev/null 2>&1 &&
   dpkg-source -x ./"${package}"_*.dsc "$package" >/dev/null 2>&1)
done

jpeg=$base/src/libjpeg-turbo
cmake -S "$jpeg" -B "$base/src/jpeg-build" -G "Unix Makefiles" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=ON -DWITH_JAVA=OFF \
  -DWITH_SIMD=ON -DREQUIRE_SIMD=ON -DWITH_ARITH_DEC=ON -DWITH_ARITH_ENC=ON >/dev/null
cmake --build "$base/src/jpeg-build" -j2 --target turbojpeg-static >/dev/null
mkdir -p "$prefix/lib" "$prefix/include"
cp "$base/src/jpeg-build/libturbojpeg.a" "$prefix/lib/"
cp "$jpeg/turbojpeg.h" "$jpeg/jpeglib.h" "$jpeg/jmorecfg.h" "$jpeg/jerror.h" \
   "$base/src/jpeg-build/jconfig.h" "$prefix/include/"

# libexif: its C files compiled directly (the source package has no generated configure script);
# config.h and _stdint.h are what configure would write for mingw-w64 without translations.
exif=$base/src/libexif
mkdir -p "$base/src/exif-build" "$prefix/include/libexif"
printf '#define GETTEXT_PACKAGE "libexif-12"\n#define LOCALEDIR ""\n' > "$base/src/exif-build/config.h"
printf '#include <stdint.h>\n' > "$prefix/include/libexif/_stdint.h"
cp "$exif"/libexif/*.h "$prefix/include/libexif/"
objects=()
for c in "$exif"/libexif/*.c "$exif"/libexif/*/*.c; do
  o=$base/src/exif-build/$(basename "$(dirname "$c")")-$(basename "$c" .c).o
  $host-gcc-posix -O2 -w -I"$base/src/exif-build" -I"$prefix/include" -I"$exif" -I"$exif/libexif" \
    -c "$c" -o "$o"
  objects+=("$o")
done
$host-ar rcs "$prefix/lib/libexif.a" "${objects[@]}"
[ -f "$prefix/lib/libexif.a" ] || { echo "libexif for Windows did not build" >&2; exit 1; }
rm -rf "$base/src"
touch "$stamp"
echo "libjpeg-turbo (TurboJPEG) and libexif for Windows installed in $prefix"
