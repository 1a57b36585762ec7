// PicShow Maker's document: the storyboard's commands and the pictures read for them; opening a
// finished file is in ShowOpen.cpp, saving in ShowSave.cpp.
#include "ShowDocument.h"

#include "Exif.h"

#include <base/AppError.h>
#include <engine/SlideshowStep.h>
#include <package/ByteSource.h>
#include <package/PictureRecord.h>

#include <algorithm>
#include <set>

namespace {

// The indices that name pictures, each once, in ascending order.
std::vector<size_t> ValidIndices(const ShowDocument& doc, const std::vector<size_t>& indices) {
  // The set both drops repeats and sorts: 5, 2, 2, 9 in a show of six pictures gives 2, 5.
  std::set<size_t> unique;
  for (size_t index : indices) {
    if (index < doc.pictures.size()) unique.insert(index);
  }
  return std::vector<size_t>(unique.begin(), unique.end());
}

// The picture's own name for sorting: a file's name, a record's NAME.
std::string SortName(const ShowPicture& picture) {
  // A record is found by its offset within a file, so that file's name would not tell its pictures
  // apart.
  return picture.source.record ? picture.name : PathToUtf8(picture.source.file.filename());
}

}  // namespace

std::vector<uint8_t> ReadFilePart(const FilePart& part) {
  if (part.whole) return ReadWholeFile(part.file);
  // The length is checked before the read, so an oversized part fails without memory being taken
  // for it.
  if (part.length > MaxWholeFileBytes) throw AppError(PathToUtf8(part.file) + ": a part larger than 2 GB");
  RefuseSpecialFile(part.file);
  FileByteSource file{FilePath(part.file.native())};
  return file.ReadBytesAt(part.offset, part.length);
}

// A wait counts steps of two seconds and odd seconds round up: 5 seconds gives 3, which
// SecondsFromWait shows as 6. Zero or less gives 0, and long times stop at MaxWait.
int WaitFromSeconds(int seconds) {
  if (seconds <= 0) return 0;
  return std::min(MaxWait, (seconds + 1) / 2);
}

int SecondsFromWait(int wait) { return 2 * wait; }

int BoxWidthOf(Placement placement) {
  return placement == Placement::Stretched ? kStretchedBoxWidth : kCentredBoxWidth;
}

std::vector<size_t> InsertPictures(ShowDocument& doc, size_t index, const std::vector<std::string>& paths) {
  const std::vector<InputPicture> inputs = CollectInputs(paths, SortOrder::None);
  // An index past the end appends; the returned positions count from this clamped value.
  index = std::min(index, doc.pictures.size());
  std::vector<ShowPicture> added;
  for (const InputPicture& input : inputs) {
    ShowPicture picture;
    picture.source.file = input.path;
    picture.name = PathToUtf8(input.path.stem());
    added.push_back(std::move(picture));
  }
  doc.pictures.insert(doc.pictures.begin() + static_cast<long>(index), added.begin(), added.end());
  std::vector<size_t> placed(added.size());
  for (size_t i = 0; i < placed.size(); ++i) placed[i] = index + i;
  return placed;
}

void RemovePictures(ShowDocument& doc, const std::vector<size_t>& indices) {
  const std::vector<size_t> gone = ValidIndices(doc, indices);
  // Erasing from the highest index down keeps the lower ones still to be erased pointing at their
  // pictures.
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
    doc.pictures.erase(doc.pictures.begin() + static_cast<long>(*it));
  }
}

// The target is a position in the list as it was before the move, so only the unmoved pictures
// ahead of it count. Moving 0 and 1 of A B C D E to target 4 passes C and D: at becomes 2, the
// list C D A B E, and the result 2, 3.
std::vector<size_t> MovePictures(ShowDocument& doc, const std::vector<size_t>& indices, size_t target) {
  const std::vector<size_t> moving = ValidIndices(doc, indices);
  std::vector<bool> moves(doc.pictures.size(), false);
  for (size_t index : moving) moves[index] = true;
  std::vector<ShowPicture> moved, rest;
  size_t at = 0;  // where the moved pictures go among the rest
  for (size_t i = 0; i < doc.pictures.size(); ++i) {
    if (moves[i]) {
      moved.push_back(std::move(doc.pictures[i]));
    } else {
      if (i < target) ++at;
      rest.push_back(std::move(doc.pictures[i]));
    }
  }
  rest.insert(rest.begin() + static_cast<long>(at), std::make_move_iterator(moved.begin()),
              std::make_move_iterator(moved.end()));
  doc.pictures = std::move(rest);
  std::vector<size_t> placed(moved.size());
  for (size_t i = 0; i < placed.size(); ++i) placed[i] = at + i;
  return placed;
}

// Only the sign of delta matters: each call moves by one place at most, and 0 just returns the
// valid indices in order.
std::vector<size_t> NudgePictures(ShowDocument& doc, const std::vector<size_t>& indices, int delta) {
  const size_t count = doc.pictures.size();
  std::vector<bool> selected(count, false);
  for (size_t index : ValidIndices(doc, indices)) selected[index] = true;
  // Each selected picture swaps with its neighbour in the direction of the move unless that one
  // is selected too (and so stayed, being at the end or behind one that did).
  auto step = [&](size_t from, size_t to) {
    if (selected[from] && !selected[to]) {
      std::swap(doc.pictures[from], doc.pictures[to]);
      selected[from] = false;
      selected[to] = true;
    }
  };
  if (delta < 0) {
    // Going from the left lets a block move together: with 1 and 2 selected, picture 1 moves to 0
    // and clears its place for picture 2. With 0 and 1 selected neither moves.
    for (size_t i = 1; i < count; ++i) step(i, i - 1);
  } else if (delta > 0) {
    // Runs from the last pair down to the first, the mirror of the loop above; with fewer than two
    // pictures it makes no step.
    for (size_t i = count; i-- > 1;) step(i - 1, i);
  }
  std::vector<size_t> placed;
  for (size_t i = 0; i < count; ++i) {
    if (selected[i]) placed.push_back(i);
  }
  return placed;
}

// An order other than Name or Date leaves the pictures as they are.
void SortPictures(ShowDocument& doc, SortOrder order) {
  auto byName = [](const ShowPicture& a, const ShowPicture& b) { return NaturalLess(SortName(a), SortName(b)); };
  if (order == SortOrder::Name) {
    std::stable_sort(doc.pictures.begin(), doc.pictures.end(), byName);
  } else if (order == SortOrder::Date) {
    constexpr size_t HeaderBytes = 256 * 1024;
    for (ShowPicture& picture : doc.pictures) {
      // A date found once is kept in the picture, so a later sort reads only those still without
      // one.
      if (!picture.dateTaken.empty()) continue;
      try {
        std::vector<uint8_t> start;
        if (picture.source.record) {
          const PictureSource& record = picture.source;
          // Only the head of the record is read, capped at its length so that a short record is
          // not read past its end.
          start = RecordJpeg(ReadFilePart(FilePart{record.file, false, record.offset,
                                                   std::min<uint64_t>(record.length, RecordHeadBytes)}));
        } else {
          start = ReadFileStart(picture.source.file, HeaderBytes);
        }
        picture.dateTaken = ReadExif(start.data(), start.size()).dateTaken;
      } catch (const std::exception&) {
        // A picture that cannot be read sorts with those without a date.
      }
    }
    std::stable_sort(doc.pictures.begin(), doc.pictures.end(), [&](const ShowPicture& a, const ShowPicture& b) {
      // Dated pictures come before undated ones, then dates compare as text. Equal dates, and two
      // pictures without any, fall back to the name.
      if (a.dateTaken.empty() != b.dateTaken.empty()) return b.dateTaken.empty();
      if (a.dateTaken != b.dateTaken) return a.dateTaken < b.dateTaken;
      return byName(a, b);
    });
  }
}

void ChangePictures(ShowDocument& doc, const std::vector<size_t>& indices,
                    const std::function<void(ShowPicture&)>& change) {
  // Each valid picture is changed once even when its index is repeated. The indices are fixed
  // beforehand, so the callback must not add or remove pictures.
  for (size_t index : ValidIndices(doc, indices)) change(doc.pictures[index]);
}

std::vector<uint8_t> ReadPictureBytes(const ShowPicture& picture) {
  const PictureSource& source = picture.source;
  if (!source.record) return ReadWholeFile(source.file);
  return RecordJpeg(ReadFilePart(FilePart{source.file, false, source.offset, source.length}));
}

std::string CheckPicture(ShowPicture& picture, const ConvertOptions& options) {
  // A record keeps the problem and size it already has; only picture files are looked at again.
  if (picture.source.record) return picture.problem;
  PictureHeader header;
  picture.problem = PictureFileProblem(picture.source.file, options, header);
  picture.width = header.width;
  picture.height = header.height;
  return picture.problem;
}

Bitmap24 MakeThumbnail(const ShowPicture& picture, int width, int height) {
  std::vector<uint8_t> bytes;
  return MakeThumbnail(picture, width, height, bytes);
}

// The caller's scratch buffer holds the file's bytes, so one buffer can serve a run of thumbnails;
// records are read into a vector of their own instead.
Bitmap24 MakeThumbnail(const ShowPicture& picture, int width, int height, std::vector<uint8_t>& scratch) {
  if (picture.source.record) {
    const std::vector<uint8_t> bytes = ReadPictureBytes(picture);
    return ShrunkPicture(DecodeJpeg(bytes.data(), bytes.size(), width, height), width, height);
  }
  ReadWholeFile(picture.source.file, scratch);
  // A picture file is made as a save makes it (upright, any kind), at the thumbnail's size.
  ConvertOptions small;
  // Only the fit box is set, so the thumbnail does not follow the show's own quality or
  // background.
  small.fitWidth = width;
  small.fitHeight = height;
  return ShrunkPicture(PreparePicture(scratch, small).jpeg, width, height);
}

// PreparedCache finds pictures by such options as well as by file, so after a change of fit box,
// quality or background the entries made earlier no longer match.
ConvertOptions ShowConvertOptions(const ShowSettings& show) {
  ConvertOptions convert;
  convert.fitWidth = show.fitWidth;
  convert.fitHeight = show.fitHeight;
  convert.quality = show.quality;
  convert.commandLine = false;
  ColorRgb(show.background, convert.background);
  return convert;
}
