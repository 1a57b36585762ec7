# PicShow: `make` builds both deliverables into dist/, `make test` runs every test,
# `make demo` packs a screensaver from real photos and shows it under Wine, `make fuzz` runs every
# fuzz target for FUZZ_SECONDS (default 60) seconds.
SHELL := /bin/bash
ROOT  := $(CURDIR)
NATIVE := build/native
WIN    := build/win
JPEGWIN := build/third_party/libjpeg-win
PICPACKWIN := build/win-picpack
PICPACKDEPS := build/picpack-deps/win

.PHONY: all deps native win picpack-win dist test unit e2e demo bench fuzz fx-overview clean

all: dist

deps:
	@scripts/deps.sh all

native: deps
	@cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(NATIVE) -j2

$(JPEGWIN)/.built-simd-ON-decoder-only-nogetenv: scripts/build-libjpeg-win.sh
	@scripts/build-libjpeg-win.sh --simd

win: deps $(JPEGWIN)/.built-simd-ON-decoder-only-nogetenv
	@cmake -S . -B $(WIN) -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/mingw-w64-x86_64.cmake \
	  -DPICSHOW_WIN_PREFIX=$(ROOT)/$(JPEGWIN) >/dev/null
	@cmake --build $(WIN) -j2

# picpack.exe and PicShowMaker.exe: a tree of their own, whose JPEG library is the full libjpeg-turbo with TurboJPEG.
$(PICPACKDEPS)/.built: scripts/build-picpack-win-deps.sh
	@scripts/build-picpack-win-deps.sh

picpack-win: deps $(PICPACKDEPS)/.built
	@cmake -S . -B $(PICPACKWIN) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/mingw-w64-x86_64.cmake \
	  -DPICSHOW_WIN_PREFIX=$(ROOT)/$(PICPACKDEPS) -DPICPACK_WIN_DEPS=$(ROOT)/$(PICPACKDEPS) \
	  -DJPEG_LIBRARY=$(ROOT)/$(PICPACKDEPS)/lib/libturbojpeg.a \
	  -DJPEG_INCLUDE_DIR=$(ROOT)/$(PICPACKDEPS)/include >/dev/null
	@cmake --build $(PICPACKWIN) -j2 --target picpack PicShowMaker

dist: native win picpack-win
	@mkdir -p dist
	@cp $(PICPACKWIN)/tools/picpack/picpack.exe dist/picpack.exe
	@cp $(PICPACKWIN)/maker/PicShowMaker.exe dist/PicShowMaker.exe
	@cp $(WIN)/engine/PicShow.scr dist/PicShow.scr
	@if [ -f $(WIN)/setup/Setup.exe ]; then cp $(WIN)/setup/Setup.exe dist/Setup.exe; fi
	@ls -l dist

unit: native
	@ctest --test-dir $(NATIVE) --output-on-failure -j2

e2e: dist
	@tests/e2e/run.sh

test: dist
	@scripts/test.sh

demo: dist
	@scripts/demo.sh

bench: dist
	@scripts/bench.sh

FUZZ_SECONDS ?= 60
fuzz:
	@scripts/fuzz.sh --seconds $(FUZZ_SECONDS)

# One PNG sheet of all 42 transition effects, each at evenly spaced points of its copies.
fx-overview: native
	@build/native/tools/fxsheet/fxsheet --all --seed 1 --out build/fx-overview.png

clean:
	rm -rf build/native build/win build/win-picpack dist
