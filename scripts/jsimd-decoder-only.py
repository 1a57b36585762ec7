#!/usr/bin/env python3
"""Turns libjpeg-turbo's x86-64 SIMD dispatcher (simd/x86_64/jsimd.c) into a decoder-only one.

The engine only decompresses, but the dispatcher references every compressor routine too, and
the linker keeps their tables (the Huffman encoder's alone is 98 KB), which would not fit the
engine's fixed size. Here every compressor-side jsimd_can_* answers 0 and the matching jsimd_*
routines get empty bodies: compression still works, on libjpeg's plain C code paths, and
decompression keeps its SIMD code.

Usage: jsimd-decoder-only.py JSIMD_C   (rewrites the file in place; running it twice is harmless)
"""
import re
import sys

ENCODER = re.compile(
    r"^jsimd_(can_)?(rgb_ycc|rgb_gray|h2v2_downsample|h2v1_downsample|convsamp|convsamp_float|"
    r"fdct_islow|fdct_ifast|fdct_float|quantize|quantize_float|huff_encode_one_block|"
    r"encode_mcu_AC_first_prepare|encode_mcu_AC_refine_prepare)(_convert)?$")

path = sys.argv[1]
lines = open(path).read().split("\n")
out = []
i = 0
changed = 0
while i < len(lines):
    line = lines[i]
    m = re.match(r"^(jsimd_\w+)\(", line)
    if m and ENCODER.match(m.group(1)) and out and out[-1].startswith("GLOBAL("):
        returns = out[-1][len("GLOBAL("):-1]
        # Copy the parameter list up to the opening brace, then skip the body.
        while lines[i] != "{":
            out.append(lines[i])
            i += 1
        depth = 0
        while True:
            depth += lines[i].count("{") - lines[i].count("}")
            i += 1
            if depth == 0:
                break
        out.append("{")
        if returns != "void":
            out.append("  return 0;")
        out.append("}")
        changed += 1
        continue
    out.append(line)
    i += 1
open(path, "w").write("\n".join(out))
print(f"{path}: {changed} compressor routines left to the plain C code")
