#pragma once
// What a finished file is: a screensaver (the engine followed by its package) or a setup file
// (the installer followed by its setup package and a screensaver), told from a bounded number of
// bytes whatever the file's size: the programs' heads, the packages' fixed fields and lengths.
#include <package/ByteSource.h>

#include <string>

enum class PackageFileKind { Screensaver, Setup };

// A setup file is one whose setup package's lengths add up to its size, or, one cut short or
// grown, whose program is the installer (its version resource's internal name). A screensaver is
// one that begins with the engine (its version resource's mark), or, behind another program of
// the engine's size, holds the package's marker where the preview bitmap's length puts it and a
// settings text that fits in the file. Anything else is refused with AppError: "<name> is neither
// a screensaver nor a setup file: <why>". Reads at most the installer's or the engine's size plus
// a few fields, so a file of gigabytes (or of nothing but zeros) is refused at once.
PackageFileKind KindOfPackageFile(const ByteSource& file, const std::string& name);
