#!/usr/bin/env bash
# Cross-builds what picpack.exe links for 64-bit Windows, from Debian's source packages, into
# build/picpack-deps/win (each library once; later builds reuse it):
#  - libjpeg-turbo with its TurboJPEG API and SIMD code for compression and decompression
#    (the engine's own copy is cut down for size and has no TurboJPEG);
#  - libexif;
#  - zlib and libpng (with its SSE2 filters), which read PNG pictures row by row.
# Usage: scripts/build-picpack-win-deps.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
base=$root/build/picpack-deps
prefix=$base/win
stamp=$prefix/.built-png
[ -f "$stamp" ] && exit 0

# The deb-src entry and the cross compilers come with the engine's libjpeg-turbo source.
"$root/scripts/libjpeg-source.sh"
host=x86_64-w64-mingw32
rm -rf "$base/src"
mkdir -p "$base/src" "$prefix/lib" "$prefix/include"

# Unpacks a source package into $base/src/<package>: the version apt-get picks, or else the
# newest one whose files the archive still serves (a security update's files can be gone).
fetch() {
  local package=$1 download=$base/src/download-$1 version
  mkdir -p "$download"
  if ! (cd "$download" && apt-get source -qq --download-only "$package" >/dev/null 2>&1); then
    for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -Vr); do
      rm -f "$download"/*.dsc
      (cd "$download" && apt-get source -qq --download-only "$package=$version" >/dev/null 2>&1) && break
    done
  fi
  (cd "$download" && dpkg-source -x ./*.dsc "$base/src/$package" >/dev/null 2>&1)
}

# Compiles C files into a static library: library, then compiler options, "--", the files.
archive() {
  local library=$1 objects=() options=() c o
  shift
  while [ "$1" != -- ]; do options+=("$1"); shift; done
  shift
  mkdir -p "$base/src/$library-build"
  for c in "$@"; do
    o=$base/src/$library-build/$(basename "$(dirname "$c")")-$(basename "$c" .c).o
    $host-gcc-posix -O2 -w "${options[@]}" -c "$c" -o "$o"
    objects+=("$o")
  done
  $host-ar rcs "$prefix/lib/$library.a" "${objects[@]}"
}

if [ ! -f "$prefix/lib/libturbojpeg.a" ]; then
  fetch libjpeg-turbo
  jpeg=$base/src/libjpeg-turbo
  cmake -S "$jpeg" -B "$base/src/jpeg-build" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=ON -DWITH_JAVA=OFF \
    -DWITH_SIMD=ON -DREQUIRE_SIMD=ON -DWITH_ARITH_DEC=ON -DWITH_ARITH_ENC=ON >/dev/null
  cmake --build "$base/src/jpeg-build" -j2 --target turbojpeg-static >/dev/null
  cp "$base/src/jpeg-build/libturbojpeg.a" "$prefix/lib/"
  cp "$jpeg/turbojpeg.h" "$jpeg/jpeglib.h" "$jpeg/jmorecfg.h" "$jpeg/jerror.h" \
     "$base/src/jpeg-build/jconfig.h" "$prefix/include/"
fi

# libexif: its C files compiled directly (the source package has no generated configure script);
# config.h and _stdint.h are what configure would write for mingw-w64 without translations.
if [ ! -f "$prefix/lib/libexif.a" ]; then
  fetch libexif
  exif=$base/src/libexif
  mkdir -p "$base/src/exif-config" "$prefix/include/libexif"
  printf '#define GETTEXT_PACKAGE "libexif-12"\n#define LOCALEDIR ""\n' > "$base/src/exif-config/config.h"
  printf '#include <stdint.h>\n' > "$prefix/include/libexif/_stdint.h"
  cp "$exif"/libexif/*.h "$prefix/include/libexif/"
  archive libexif -I"$base/src/exif-config" -I"$prefix/include" -I"$exif" -I"$exif/libexif" -- \
    "$exif"/libexif/*.c "$exif"/libexif/*/*.c
fi

# zlib and libpng: the C files that reading needs (and libpng's writer, which costs nothing
# unless used); libpng's configuration is its prebuilt default.
if [ ! -f "$prefix/lib/libpng.a" ]; then
  fetch zlib
  fetch libpng1.6
  zlib=$base/src/zlib
  cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"
  archive libz -- "$zlib"/{adler32,compress,crc32,deflate,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
  png=$base/src/libpng1.6
  cp "$png/scripts/pnglibconf.h.prebuilt" "$prefix/include/pnglibconf.h"
  cp "$png/png.h" "$png/pngconf.h" "$prefix/include/"
  archive libpng -DPNG_INTEL_SSE -I"$prefix/include" -I"$png" -- \
    "$png"/{png,pngerror,pngget,pngmem,pngpread,pngread,pngrio,pngrtran,pngrutil,pngset,pngtrans}.c \
    "$png"/{pngwio,pngwrite,pngwtran,pngwutil}.c "$png"/intel/{intel_init,filter_sse2_intrinsics}.c
fi
for library in libturbojpeg libexif libz libpng; do
  [ -f "$prefix/lib/$library.a" ] || { echo "$library for Windows did not build" >&2; exit 1; }
done
rm -rf "$base/src"
# .built is what make looks for.
touch "$stamp" "$prefix/.built"
echo "libjpeg-turbo (TurboJPEG), libexif, zlib and libpng for Windows installed in $prefix"
