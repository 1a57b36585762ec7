// The JPEG frame header found wherever it is: megabytes of metadata before it (a real wallpaper
// photo has 7.3 MB of XMP there), a file cut short (damaged, never "no pixels"), a file with no
// frame at all; and the header check, picpack's build and the Maker's save agreeing on such a
// photo, so the storyboard's count is the saved count.
#include "JpegFrame.h"
#include "PicpackTestSupport.h"
#include "Picture.h"
#include "ShowDocument.h"
#include "ShowWriter.h"

#include <base/AppError.h>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The JPEG with APP1 segments of at most 64 KB each, `bytes` in all, between its SOI and the rest.
std::vector<uint8_t> WithMetadata(const std::vector<uint8_t>& jpeg, size_t bytes) {
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  while (bytes > 0) {
    const size_t body = std::min<size_t>(bytes, 65533);
    bytes -= body;
    out.insert(out.end(), {0xFF, 0xE1, static_cast<uint8_t>((body + 2) >> 8), static_cast<uint8_t>(body + 2)});
    out.insert(out.end(), body, 'x');
  }
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

std::vector<uint8_t> SmallJpeg() { return EncodeTestJpeg(MakePixels(48, 32, Quarters)); }

struct FrameCase {
  const char* what;
  std::vector<uint8_t> file;
  int width;            // 0: fails
  const char* message;  // what the failure says (a part of it)
};
void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.what; }

std::vector<FrameCase> FrameCases() {
  const std::vector<uint8_t> jpeg = SmallJpeg();
  const std::vector<uint8_t> heavy = WithMetadata(jpeg, 3 << 20);
  std::vector<uint8_t> fill = Bytes({0xFF, 0xD8, 0xFF, 0xFF, 0xFF});
  fill.insert(fill.end(), jpeg.begin() + 3, jpeg.end());  // 0xFF fill bytes before the next marker
  std::vector<uint8_t> manySegments = Bytes({0xFF, 0xD8});
  for (size_t i = 0; i <= MaxJpegSegmentsBeforeFrame; ++i) manySegments.insert(manySegments.end(), {0xFF, 0xE1, 0, 2});
  manySegments.insert(manySegments.end(), jpeg.begin() + 2, jpeg.end());
  std::vector<uint8_t> zeroWide = jpeg;
  for (size_t i = 2; i + 9 < zeroWide.size(); ++i) {
    if (zeroWide[i] == 0xFF && zeroWide[i + 1] == 0xC0) {
      zeroWide[i + 7] = zeroWide[i + 8] = 0;
      break;
    }
  }
  return {
      {"a plain JPEG", jpeg, 48, ""},
      {"3 MB of APP1 segments before the frame header", heavy, 48, ""},
      {"fill bytes before a marker", fill, 48, ""},
      {"cut short inside the metadata", std::vector<uint8_t>(heavy.begin(), heavy.begin() + (1 << 20)), 0,
       "damaged JPEG"},
      {"cut short right after SOI", Bytes({0xFF, 0xD8, 0xFF}), 0, "damaged JPEG"},
      {"cut short inside a segment's length", Bytes({0xFF, 0xD8, 0xFF, 0xE1, 0x00}), 0, "damaged JPEG"},
      {"a segment longer than the file", Bytes({0xFF, 0xD8, 0xFF, 0xE1, 0x40, 0x00, 1, 2, 3}), 0,
       "runs past the end"},
      {"a segment of length 1", Bytes({0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01, 0xFF, 0xD9}), 0, "damaged JPEG"},
      {"no marker where one must be", Bytes({0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x02, 0x12, 0x34}), 0, "no marker"},
      {"tables only, then the end", Bytes({0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x02, 0xFF, 0xD9}), 0, "no pixels"},
      {"image data before any frame header", Bytes({0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0, 0}), 0, "no pixels"},
      {"a frame of 0 columns", zeroWide, 0, "no pixels"},
      {"too many segments before the frame", manySegments, 0, "segments before its frame header"},
      {"not a JPEG", Bytes({'G', 'I', 'F', '8', '9', 'a'}), 0, "damaged JPEG"},
  };
}

class JpegFrameTest : public testing::TestWithParam<FrameCase> {};

TEST_P(JpegFrameTest, FindsTheFrameHeaderOrSaysWhatIsWrong) {
  const FrameCase& c = GetParam();
  try {
    const JpegFrame frame = ReadJpegFrame(c.file.data(), c.file.size());
    EXPECT_EQ(frame.width, c.width);
    if (c.width) {
      EXPECT_EQ(frame.height, 32);
    }
  } catch (const AppError& error) {
    EXPECT_EQ(c.width, 0) << error.what();
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Headers, JpegFrameTest, testing::ValuesIn(FrameCases()));

TEST(JpegFrame, AStartThatEndsInsideTheMetadataAsksForMoreInsteadOfSayingNoPixels) {
  const std::vector<uint8_t> heavy = WithMetadata(SmallJpeg(), 3 << 20);
  const std::vector<uint8_t> start(heavy.begin(), heavy.begin() + 256 * 1024);
  EXPECT_THROW(ReadPictureHeader(start, false, ConvertOptions()), PictureHeaderIncomplete);
  try {
    ReadPictureHeader(start, true, ConvertOptions());
    ADD_FAILURE() << "a cut file was accepted";
  } catch (const AppError& error) {
    EXPECT_NE(std::string(error.what()).find("damaged JPEG"), std::string::npos) << error.what();
  }
  const PictureHeader header = ReadPictureHeader(heavy, true, ConvertOptions());
  EXPECT_EQ(header.width, 48);
}

// The photo with metadata before its frame, through every road a picture takes: the header
// check before a build, picpack's build, and the Maker's check and save.
TEST(JpegFrame, APhotoWithMegabytesOfMetadataIsInEveryShowItIsPartOf) {
  ScratchFolder scratch;
  const fs::path engine = WriteTestEngine(scratch);
  fs::create_directories(scratch / "Family");
  WriteTestFile(scratch / "Family/1.jpg", SmallJpeg());
  WriteTestFile(scratch / "Family/2 heavy.jpg", WithMetadata(SmallJpeg(), 3 << 20));
  WriteTestFile(scratch / "Family/3.jpg", SmallJpeg());

  PictureHeader header;
  EXPECT_EQ(PictureFileProblem(scratch / "Family/2 heavy.jpg", ConvertOptions(), header), "");
  EXPECT_EQ(header.width, 48);
  EXPECT_EQ(header.height, 32);
  EXPECT_EQ(PreparePicture(ReadTestFile(scratch / "Family/2 heavy.jpg"), ConvertOptions()).width, 48);

  std::string err;
  ASSERT_EQ(RunBuild({"-e", engine.string(), "-o", (scratch / "picpack.scr").string(), "-q",
                      (scratch / "Family").string()},
                     &err),
            0)
      << err;
  EXPECT_EQ(ReadShow(scratch / "picpack.scr").jpegs.size(), 3u);

  ShowDocument doc;
  InsertPictures(doc, 0, {(scratch / "Family").string()});
  for (ShowPicture& picture : doc.pictures) EXPECT_EQ(CheckPicture(picture, ShowConvertOptions(doc.show)), "");
  const SaveReport saved = SaveScreensaver(doc, scratch / "maker.scr", engine);
  EXPECT_EQ(saved.pictures, 3u);
  EXPECT_EQ(saved.skipped, 0u);
  EXPECT_EQ(ReadShow(scratch / "maker.scr").jpegs.size(), 3u);
}

}  // namespace
