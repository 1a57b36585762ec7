/*
 * Writes a four-record package in memory and checks a locator against it. For each record the
 * locator must give the same cursor as advancing one record at a time, and the shape of the
 * picture stored there.
 */
#include <engine/PictureLocator.h>

#include <base/AppError.h>
#include <package/PackageWriter.h>

#include <gtest/gtest.h>

#include "../package/TestJpeg.h"

#include <vector>

namespace {

TEST(PictureLocatorTest, FindsRecordsAsTheCursorWalksThemAndReadsShapesFromTheirHeaders) {
  PackageContents contents;
  contents.previewBitmap = EncodeBmp24(Bitmap24(2, 2));
  contents.settingsText = "[HEADER]\r\nCOUNT=3\r\n";
  contents.pictures = {EncodeJpeg(MakeTestPicture(40, 20), JpegKind::Color, 90),
                       EncodeJpeg(MakeTestPicture(20, 40), JpegKind::Color, 90),
                       std::vector<uint8_t>(40, 'x'),
                       EncodeJpeg(MakeTestPicture(16, 16), JpegKind::Color, 90)};
  // The forms alternate so that offsets come out right only if the 12 extra bytes of a Header
  // record are counted.
  contents.forms = {RecordForm::Header, RecordForm::Bare, RecordForm::Bare, RecordForm::Header};
  const std::vector<uint8_t> file = WriteScreensaverFile({}, contents);
  MemoryByteSource source(file);
  PictureLocator locator(source);

  // Asked out of turn, the same cursors the slideshow reaches one by one.
  EXPECT_EQ(locator.ShapeAt(3), Shape::Square);
  PictureCursor walked;
  // The comparison comes before the advance, so index 0 checks the default cursor.
  for (int16_t index = 0; index < 4; ++index) {
    const PictureCursor cursor = locator.CursorOf(index);
    EXPECT_EQ(cursor.index, walked.index);
    EXPECT_EQ(cursor.offset, walked.offset);
    walked = AdvancePictureCursor(walked, 4, static_cast<uint32_t>(
                                                 contents.pictures[static_cast<size_t>(index)].size() +
                                                 (contents.forms[static_cast<size_t>(index)] == RecordForm::Header ? 12 : 0)));
  }
  EXPECT_EQ(locator.ShapeAt(0), Shape::Landscape);
  EXPECT_EQ(locator.ShapeAt(1), Shape::Portrait);
  EXPECT_EQ(locator.ShapeAt(2), Shape::Unknown);  // no JPEG
  EXPECT_EQ(locator.ShapeAt(4), Shape::Unknown);  // no such record
  // One past the last record, CursorOf throws where ShapeAt answers Unknown.
  EXPECT_THROW(locator.CursorOf(4), AppError);
}

}  // namespace
