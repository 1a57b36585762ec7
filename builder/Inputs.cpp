/*
 * Expands the given files and folders into one ordered list of pictures and works out their dates.
 * CollectInputs appends to a single vector, calling the recursive AddFolder for folders, and then
 * sorts the whole list, unless the order is None and the order of collection stands. The sorts
 * rest on NaturalCompare, whose ties are settled by bytes or by path. ReadDates has to run before
 * the date sort, which compares the dateTaken it fills.
 */
#include "Inputs.h"

#include "Exif.h"

#include <base/AppError.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <system_error>

namespace {

// The inner cast keeps bytes above 127 from reaching std::tolower as negative values, for which it
// is undefined.
char Fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// -1, 0 or 1: the natural comparison without the bytewise tie-break.
int NaturalCompare(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      // Digit runs are compared as text without their leading zeros, so no length of number can
      // overflow. "007" against "12" leaves "7" and "12": one digit against two, so the first is
      // smaller. A run of zeros leaves nothing, which ranks below a nonzero number.
      size_t startA = i, startB = j;
      while (startA < a.size() && a[startA] == '0') ++startA;
      while (startB < b.size() && b[startB] == '0') ++startB;
      size_t endA = startA, endB = startB;
      while (endA < a.size() && IsDigit(a[endA])) ++endA;
      while (endB < b.size() && IsDigit(b[endB])) ++endB;
      // More significant digits is the larger number; equal lengths compare digit by digit.
      if (endA - startA != endB - startB) return endA - startA < endB - startB ? -1 : 1;
      int digits = a.substr(startA, endA - startA).compare(b.substr(startB, endB - startB));
      if (digits != 0) return digits < 0 ? -1 : 1;
      i = endA;
      j = endB;
      continue;
    }
    char x = Fold(a[i]), y = Fold(b[j]);
    // Compared unsigned, so UTF-8 bytes outside ASCII sort after ASCII ones whether or not char is
    // signed.
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

std::string NameOf(const fs::path& path) { return PathToUtf8(path.filename()); }

bool PathNaturalLess(const fs::path& a, const fs::path& b) {
  return NaturalLess(PathToUtf8(a), PathToUtf8(b));
}

bool IsHidden(const fs::path& path) {
  std::string name = NameOf(path);
  return !name.empty() && name[0] == '.';
}

// The pictures of a folder and its subfolders, each folder's entries in natural name order.
void AddFolder(const fs::path& folder, std::vector<InputPicture>& out) {
  std::vector<fs::path> files, folders;
  std::error_code error;
  // A failed open or increment ends the loop with error set, and the check after it fails instead
  // of returning a shortened list. kindError is separate so that an entry whose type cannot be
  // read does not stop the walk; it is judged by extension.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    if (IsHidden(path)) continue;
    std::error_code kindError;
    if (it->is_directory(kindError)) {
      folders.push_back(path);
    } else if (HasPictureExtension(path)) {
      files.push_back(path);
    }
  }
  if (error) throw AppError("cannot read the folder " + PathToUtf8(folder) + ": " + error.message());
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    return NaturalLess(NameOf(a), NameOf(b));
  });
  std::sort(folders.begin(), folders.end(), PathNaturalLess);
  // Files go before subfolders: "z.jpg" in a folder precedes "a/1.jpg" below it.
  for (const fs::path& file : files) out.push_back(InputPicture{file, "", ""});
  for (const fs::path& sub : folders) AddFolder(sub, out);
}

std::string DayOfFileTime(const fs::path& path) {
  std::error_code error;
  fs::file_time_type written = fs::last_write_time(path, error);
  if (error) return "";
  // The file clock's epoch is not the system clock's in C++17: carry the difference over.
  auto now = std::chrono::system_clock::now();
  // A file written an hour ago gives minus one hour on the file clock, which is added to the
  // system clock's present time.
  auto time = now + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        written - fs::file_time_type::clock::now());
  std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
#ifdef _WIN32
  local = *std::localtime(&seconds);  // the C runtime keeps its result per thread
#else
  localtime_r(&seconds, &local);
#endif
  char day[16];
  std::strftime(day, sizeof day, "%Y-%m-%d", &local);
  return day;
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
  int order = NaturalCompare(a, b);
  return order != 0 ? order < 0 : a < b;
}

bool HasPictureExtension(const fs::path& path) {
  static const char* const extensions[] = {".jpg", ".jpeg", ".jpe", ".jfif", ".png", ".bmp",
                                           ".gif", ".tga", ".psd", ".ppm", ".pgm", ".pnm"};
  std::string extension = PathToUtf8(path.extension());
  std::transform(extension.begin(), extension.end(), extension.begin(), Fold);
  return std::any_of(std::begin(extensions), std::end(extensions),
                     [&](const char* known) { return extension == known; });
}

std::vector<InputPicture> CollectInputs(const std::vector<std::string>& inputs, SortOrder order) {
  std::vector<InputPicture> pictures;
  for (const std::string& input : inputs) {
    fs::path path = PathFromUtf8(input);
    std::error_code error;
    if (fs::is_directory(path, error)) {
      // AddFolder only appends, so an unchanged size means this folder gave nothing, whatever
      // earlier inputs added.
      size_t before = pictures.size();
      AddFolder(path, pictures);
      if (pictures.size() == before) throw AppError("the folder " + input + " holds no pictures");
    } else if (fs::exists(path, error)) {
      pictures.push_back(InputPicture{path, "", ""});
    } else {
      throw AppError("cannot read " + input + ": no such file or folder");
    }
  }
  if (order == SortOrder::Name) {
    std::stable_sort(pictures.begin(), pictures.end(), [](const InputPicture& a, const InputPicture& b) {
      // NaturalCompare is called directly so that names differing only in case or leading zeros
      // tie and the path decides: "x/a.jpg" goes before "y/A.jpg", where NaturalLess on the names
      // would put "A.jpg" first.
      int byName = NaturalCompare(NameOf(a.path), NameOf(b.path));
      return byName != 0 ? byName < 0 : PathNaturalLess(a.path, b.path);
    });
  } else if (order == SortOrder::Date) {
    ReadDates(pictures);
    std::stable_sort(pictures.begin(), pictures.end(), [](const InputPicture& a, const InputPicture& b) {
      if (a.dateTaken.empty() != b.dateTaken.empty()) return b.dateTaken.empty();
      // The fixed-width fields run from year to second, so comparing the text compares the time.
      if (a.dateTaken != b.dateTaken) return a.dateTaken < b.dateTaken;
      return NaturalLess(NameOf(a.path), NameOf(b.path));
    });
  }
  return pictures;
}

void ReadDates(std::vector<InputPicture>& pictures) {
  // The EXIF block lives in the first marker segments, each at most 64 KB long.
  constexpr size_t HeaderBytes = 256 * 1024;
  for (InputPicture& picture : pictures) {
    // A filled day marks a picture already done, so a second call does not read its file again;
    // one whose day stayed empty is retried.
    if (!picture.day.empty()) continue;
    try {
      std::vector<uint8_t> start = ReadFileStart(picture.path, HeaderBytes);
      picture.dateTaken = ReadExif(start.data(), start.size()).dateTaken;
    } catch (const AppError&) {
      // An unreadable file is reported when its picture is read.
    }
    // After a failed read dateTaken is still empty, so the file's time is used; if that fails too,
    // day stays empty.
    picture.day = picture.dateTaken.empty() ? DayOfFileTime(picture.path)
                                            : DayOfExifDate(picture.dateTaken);
  }
}

SortOrder ParseSortOrder(const std::string& text) {
  if (text == "none") return SortOrder::None;
  if (text == "name") return SortOrder::Name;
  if (text == "date") return SortOrder::Date;
  throw AppError("--sort must be name, date or none, not '" + text + "'");
}
