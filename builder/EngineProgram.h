#pragma once
// The engine a screensaver is built on: the PicShow engine program exactly as built, the file
// its package is appended to. Anything else (the installer, another program, any file) would
// make a "screensaver" that runs something else or nothing at all.
#include "FileIo.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What makes these bytes something other than the PicShow engine: not a 64-bit Windows program,
// a program whose version resource does not carry the engine's mark, or not exactly the size at
// which the package starts. Empty when they are the engine.
std::string EngineProgramProblem(const uint8_t* data, size_t size);

// The engine file's bytes, read no further than one byte past the engine's size. Fails with
// AppError naming the file and what it is instead.
std::vector<uint8_t> ReadEngineProgram(const fs::path& path);
