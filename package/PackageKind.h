#pragma once
// What a finished file is: a screensaver (the engine followed by its package) or a setup file
// (the installer followed by its setup package and a screensaver).
#include <package/ByteSource.h>

#include <string>

enum class PackageFileKind { Screensaver, Setup };

// A setup file is one whose lengths add up to its size, or, one cut short or grown, whose program
// is the installer (its version resource's internal name); anything else that is long enough is
// taken as a screensaver. Fails with AppError naming `name` for a file too short to be either.
PackageFileKind KindOfPackageFile(const ByteSource& file, const std::string& name);
