#include "SetupCommand.h"

#include "CodePage.h"
#include "FileIo.h"
#include "Picture.h"

#include <base/AppError.h>
#include <package/BmpFile.h>
#include <package/PackageWriter.h>
#include <package/PictureRecord.h>
#include <package/ScreensaverPackage.h>
#include <package/SetupPackage.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The title field's text. A UTF-8 title carries the UTF-8 mark that tells the installer how to
// read it; plain ASCII reads alike in every code page and goes without, so that it keeps all 50
// bytes and shows the same in older installers.
std::string SetupTitleBytes(const std::string& utf8, int codePage) {
  std::string bytes = Utf8ToCodePage(utf8, codePage);
  if (codePage == Utf8CodePage && !IsAsciiText(bytes)) bytes.insert(0, Utf8ByteOrderMark);
  return bytes;
}

// The installer joins the name field to the Windows directory in the ANSI code page of the
// Windows it runs on, which UTF-8 is not: a UTF-8 name must be plain ASCII to install under the
// name it has here.
std::string SetupFileNameBytes(const std::string& utf8, int codePage) {
  if (codePage == Utf8CodePage && !IsAsciiText(utf8)) {
    throw AppError("the file name \"" + utf8 + "\" is not plain ASCII: the installer reads it in "
                   "the ANSI code page of the Windows it runs on, so in UTF-8 it could install "
                   "under another name; give --name with an ASCII name such as HOLIDAY.SCR, or "
                   "--codepage with the code page of the Windows the setup is for (949 Korean, "
                   "1252 Western, ...)");
  }
  return Utf8ToCodePage(utf8, codePage);
}

// A 350 x 200 logo filled by the payload's first picture.
std::vector<uint8_t> LogoFromPayload(const std::string& payloadPath) {
  FileByteSource source(PathFromUtf8(payloadPath));
  const PictureStreamExtent stream = LocatePictureStream(source);
  return DefaultSetupLogo(ReadPictureRecordAt(source, stream, 0));
}

void CheckPayload(const std::string& path) {
  RefuseSpecialFile(PathFromUtf8(path));
  std::error_code error;
  const uintmax_t size = fs::file_size(PathFromUtf8(path), error);
  if (error) throw AppError("cannot read " + path + ": " + error.message());
  const std::vector<uint8_t> magic = ReadFileStart(PathFromUtf8(path), 2);
  if (size <= ScreensaverPackageOffset || magic.size() < 2 || magic[0] != 'M' || magic[1] != 'Z') {
    throw AppError(path + " is not a finished screensaver (an engine followed by its package)");
  }
}

// The setup package's name and title fields, checked.
SetupPackageContents TextFields(const SetupOptions& options) {
  if (!IsPlainFileName(options.name)) {
    throw AppError("\"" + options.name + "\" is not a plain file name; --name takes a name without a "
                   "directory, such as HOLIDAY.SCR");
  }
  SetupPackageContents contents;
  contents.fileName = SetupFileNameBytes(options.name, options.codePage);
  contents.title = SetupTitleBytes(options.title, options.codePage);
  if (contents.title.size() > SetupTitleFieldSize) {
    throw AppError("the title \"" + options.title + "\" takes " + std::to_string(contents.title.size()) +
                   " bytes in code page " + std::to_string(options.codePage) +
                   (options.codePage == Utf8CodePage ? " with its UTF-8 mark" : "") +
                   "; at most " + std::to_string(SetupTitleFieldSize) + " fit");
  }
  return contents;
}

}  // namespace

// A record body of either form decodes as its JPEG would.
std::vector<uint8_t> DefaultSetupLogo(const std::vector<uint8_t>& firstJpeg) {
  return EncodeBmp24(CoveringPicture(ReadPictureRecord(firstJpeg.data(), firstJpeg.size()), 350, 200));
}

std::vector<uint8_t> SetupLogoFromFile(const fs::path& path, bool commandLine) {
  const std::string name = PathToUtf8(path);
  std::vector<uint8_t> bytes = ReadWholeFile(path);
  try {
    CheckBmpFile(bytes.data(), bytes.size());
    return bytes;
  } catch (const AppError&) {
    // Not a bitmap Setup shows as it is: read as any picture.
  }
  try {
    ConvertOptions convert;
    convert.fitWidth = SetupLogoFitWidth;
    convert.fitHeight = SetupLogoFitHeight;
    convert.quality = 95;
    convert.commandLine = commandLine;
    // Its header first, as a build checks a picture: one too large to read is refused before
    // anything is decoded.
    ReadPictureHeader(bytes, true, convert);
    const PreparedPicture picture = PreparePicture(bytes, convert);
    return EncodeBmp24(ShrunkPicture(picture.jpeg, picture.width, picture.height));
  } catch (const std::exception& error) {
    throw AppError(name + ": " + error.what());
  }
}

void WriteSetupAround(const SetupOptions& options, std::FILE* payload, uint64_t payloadSize) {
  SetupPackageContents contents = TextFields(options);
  contents.logo = options.logoBitmap;
  if (contents.logo.size() < 2 || contents.logo[0] != 'B' || contents.logo[1] != 'M') {
    throw AppError("the logo is not a BMP file");
  }
  std::vector<uint8_t> setup = ReadWholeFile(PathFromUtf8(options.setup));
  if (setup.size() > SetupPackageOffset) {
    throw AppError("the installer " + options.setup + " is " + std::to_string(setup.size()) +
                   " bytes; it must be at most " + std::to_string(SetupPackageOffset) +
                   " bytes, the offset at which its package starts");
  }
  setup.resize(SetupPackageOffset, 0);

  // Written beside the output under another name and renamed at the end, so an interrupted run
  // never leaves a half-written setup file under the final name.
  PendingFile out(PathFromUtf8(options.output));
  out.Write(setup);
  out.Write(WriteSetupPackageHead(contents, payloadSize));
  CopyBytes(payload, out.Get(), payloadSize, options.payload.empty() ? options.output : options.payload);
  out.Commit();
}

void WriteSetup(const SetupOptions& options) {
  CheckPayload(options.payload);
  const fs::path payloadPath = PathFromUtf8(options.payload);
  SetupOptions resolved = options;
  if (resolved.name.empty()) resolved.name = PathToUtf8(payloadPath.filename());
  if (!options.hasTitle) resolved.title = PathToUtf8(payloadPath.stem());
  // The name and title are checked before the logo is made, which costs a decode.
  TextFields(resolved);
  if (resolved.logoBitmap.empty()) {
    resolved.logoBitmap = options.logo.empty() ? LogoFromPayload(options.payload)
                                               : SetupLogoFromFile(PathFromUtf8(options.logo));
  }
  uint64_t payloadSize = 0;
  FileHandle payload = OpenRegularFile(payloadPath, payloadSize);
  WriteSetupAround(resolved, payload.get(), payloadSize);
}
