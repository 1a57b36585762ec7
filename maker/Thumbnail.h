#pragma once
// A picture's thumbnail for the storyboard: a JPEG is decoded by libjpeg-turbo at the smallest
// DCT scale that still covers the thumbnail (1/8 of a large photo), turned upright by its EXIF
// orientation, then shrunk to fit and centred on black; other kinds go through the builder's own
// reader. Portable: runs on the Maker's worker threads, never on the window's.
#include <base/Bitmap24.h>
#include <builder/FileIo.h>

// The file's thumbnail of exactly width x height. Fails (AppError, std::exception) with the
// reason the picture cannot be read, the same checks the builder makes before a save.
Bitmap24 MakeThumbnail(const fs::path& path, int width, int height);
