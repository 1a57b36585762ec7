#pragma once
// Reading finished screensaver and setup files the way the engine and the installer read them,
// with the same readers: inspect (what the engine would read and meet), extract (the parts back
// as files) and rewrap (the same package behind this engine).
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <package/ByteSource.h>

// A finished file to read at offsets. Anything but a regular file is refused before it is
// opened, so a FIFO cannot keep the reader waiting nor a device feed it for ever.
FileByteSource OpenPackageFile(const std::string& path);

// Writes the parts of a screensaver (or of a setup file and the screensaver it carries) into the
// folder: preview.bmp, settings.ini, sound.wav, pictures/0001.jpg, ...; for a setup file also
// logo.bmp, title.txt and payload/<its file name>. Only the records the show reaches that hold a
// JPEG are written; each one left out is named in `problems`. `command` is the picpack command
// that builds the same package from the parts.
struct ExtractReport {
  std::string command;
  std::vector<std::string> problems;
};
ExtractReport ExtractFile(const std::string& path, const std::string& folder);

// Writes newPath: the package of oldPath behind the engine (default: PicShow.scr beside the
// program). For a setup file the screensaver inside is rewrapped, and the installer is replaced by
// `setup` (default: Setup.exe beside the program, when there is one). Returns true when the
// installer was replaced too. Only a file whose package reads as one is rewrapped.
struct RewrapOptions {
  std::string oldPath, newPath, engine, setup;
};
bool RewrapFile(const RewrapOptions& options);

// The problems `inspect` finds, one line each ("where: \"what\""), the report itself written to
// `out` without its closing summary. Fails as InspectFile does.
std::vector<std::string> InspectFindings(const ByteSource& file, const std::string& name, int codePage,
                                         std::ostream& out, bool decode = false);
// The report of `inspect` for a file already open: what the engine (or the installer) reads, in
// its order, with texts shown from `codePage`, and the problems it would meet. Pictures are read
// by their headers; with `decode`, every picture the show reaches is also decoded as the engine
// would. Returns 0 when there are no problems, 1 when there are; fails (AppError) only for a file
// too short to be either kind.
int InspectFile(const ByteSource& file, const std::string& name, int codePage, std::ostream& out,
                bool decode = false);
