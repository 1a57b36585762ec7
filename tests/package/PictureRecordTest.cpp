/*
 * Checks picture records, each a four-byte little-endian length N and a body: either a bare JPEG,
 * or a 12-byte header followed by the JPEG. Body tests build a record with AppendPictureRecord,
 * drop N and pass the rest, intact or damaged, to ReadPictureRecord and PictureRecordSize. Stream
 * tests keep N and let PictureRecordAt step from record to record through nextOffset. Damage
 * inside a body and a length that does not fit the stream must fail with different messages.
 */
#include "PackageTestSupport.h"
#include "TestJpeg.h"

#include <package/JpegDecoder.h>
#include <package/PackageWriter.h>
#include <package/PictureRecord.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

// Returns what follows N, because the body readers take the body's size as an argument and do not
// expect the length in front.
std::vector<uint8_t> RecordBody(const std::vector<uint8_t>& jpeg, RecordForm form) {
  std::vector<uint8_t> record;
  AppendPictureRecord(record, jpeg, form);
  return std::vector<uint8_t>(record.begin() + 4, record.end());
}

Bitmap24 Decode(const std::vector<uint8_t>& body) {
  return ReadPictureRecord(body.data(), body.size());
}

TEST(PictureRecordTest, BothFormsDecodeTheSamePicture) {
  std::vector<uint8_t> jpeg = EncodeJpeg(MakeTestPicture(61, 37), JpegKind::Color);
  Bitmap24 fromHeader = Decode(RecordBody(jpeg, RecordForm::Header));
  Bitmap24 fromBare = Decode(RecordBody(jpeg, RecordForm::Bare));
  EXPECT_EQ(fromHeader.width, 61);
  EXPECT_EQ(fromHeader.height, 37);
  EXPECT_EQ(fromHeader.pixels, fromBare.pixels);
}

TEST(PictureRecordTest, SizeFromTheHeadersOfEitherFormWithoutDecoding) {
  for (auto [w, h] : {std::pair{61, 37}, {1, 1}, {37, 200}}) {
    std::vector<uint8_t> jpeg = EncodeJpeg(MakeTestPicture(w, h), JpegKind::Color);
    for (RecordForm form : {RecordForm::Header, RecordForm::Bare}) {
      std::vector<uint8_t> body = RecordBody(jpeg, form);
      const PictureSize size = PictureRecordSize(body.data(), body.size());
      EXPECT_EQ(size.width, w);
      EXPECT_EQ(size.height, h);
    }
    // The headers are enough: a picture cut short right after its scan header still tells its
    // size, though it does not decode.
    const uint8_t startOfScan[] = {0xFF, 0xDA};
    auto scan = std::search(jpeg.begin(), jpeg.end(), std::begin(startOfScan), std::end(startOfScan));
    ASSERT_NE(scan, jpeg.end());
    // The cut bytes are passed on without a header, so they count as a bare body. A
    // three-component scan header takes 14 bytes with its marker, so 16 bytes keep it whole.
    std::vector<uint8_t> cut(jpeg.begin(), scan + 16);
    EXPECT_EQ(PictureRecordSize(cut.data(), cut.size()).height, h);
    ExpectAppError([&] { Decode(cut); }, "unrecognized JPEG stream");
  }
}

TEST(PictureRecordTest, HeaderFormReadsOnlyTheJBytesThatFollowIt) {
  std::vector<uint8_t> jpeg = EncodeJpeg(MakeTestPicture(20, 10), JpegKind::Color);
  std::vector<uint8_t> body = RecordBody(jpeg, RecordForm::Header);
  body.insert(body.end(), {0x12, 0x34, 0x56});  // bytes behind J are not part of the JPEG
  EXPECT_EQ(Decode(body).pixels, DecodeJpeg(jpeg.data(), jpeg.size()).pixels);
}

struct BadBodyCase {
  const char* name;
  std::function<std::vector<uint8_t>(std::vector<uint8_t> headerBody)> make;
};

// Each case damages a valid header-form body: "JFIF", a NUL at index 4, J at indexes 8 to 11, the
// JPEG from index 12. Cutting to 10 bytes therefore splits J, and starting at 13 drops the JPEG's
// first byte too, leaving no start marker.
const BadBodyCase BadBodies[] = {
    {"empty body", [](auto) { return std::vector<uint8_t>(); }},
    {"header cut before J", [](auto b) { b.resize(10); return b; }},
    {"J past the end of the body", [](auto b) { b.resize(b.size() - 1); return b; }},
    {"J huge", [](auto b) { b[8] = b[9] = b[10] = b[11] = 0xFF; return b; }},
    {"J zero", [](auto b) { b[8] = b[9] = b[10] = b[11] = 0; return b; }},
    {"JFIF without NUL is the bare form", [](auto b) { b[4] = ' '; return b; }},
    {"bare form without a JPEG", [](auto b) { return std::vector<uint8_t>(b.begin() + 13, b.end()); }},
};

class BadRecordBodyTest : public testing::TestWithParam<BadBodyCase> {};

TEST_P(BadRecordBodyTest, FailsAsUnrecognizedJpeg) {
  std::vector<uint8_t> jpeg = EncodeJpeg(MakeTestPicture(16, 16), JpegKind::Color);
  std::vector<uint8_t> body = GetParam().make(RecordBody(jpeg, RecordForm::Header));
  ExpectAppError([&] { Decode(body); }, "unrecognized JPEG stream");
  // The size query must reject the same bodies as the full decode, although it reads only headers.
  ExpectAppError([&] { PictureRecordSize(body.data(), body.size()); }, "unrecognized JPEG stream");
}

INSTANTIATE_TEST_SUITE_P(Cases, BadRecordBodyTest, testing::ValuesIn(BadBodies), CaseName());

TEST(PictureRecordAtTest, WalksRecordsBackToBack) {
  std::vector<uint8_t> stream;
  AppendPictureRecord(stream, {1, 2, 3}, RecordForm::Bare);
  AppendPictureRecord(stream, {}, RecordForm::Bare);
  AppendPictureRecord(stream, {9}, RecordForm::Header);
  // Records start at 0, 7 (4 + 3) and 11 (7 + 4 + 0); the last ends at 28 (11 + 4 + 13). The
  // contents need not be JPEGs, since only N is used to walk.
  PictureRecordSpan a = PictureRecordAt(stream.data(), stream.size(), 0);
  EXPECT_EQ(std::vector<uint8_t>(a.body, a.body + a.size), (std::vector<uint8_t>{1, 2, 3}));
  PictureRecordSpan b = PictureRecordAt(stream.data(), stream.size(), a.nextOffset);
  EXPECT_EQ(b.size, 0u);
  PictureRecordSpan c = PictureRecordAt(stream.data(), stream.size(), b.nextOffset);
  // Twelve header bytes plus the single picture byte.
  EXPECT_EQ(c.size, 13u);
  EXPECT_EQ(c.nextOffset, stream.size());
}

TEST(PictureRecordAtTest, LengthsThatDoNotFitFailWithStreamReadError) {
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
    size_t offset;
  };
  // With N at 0xFFFFFFFF, a 32-bit sum of 4 + N would wrap to 3 and seem to fit. An offset equal
  // to the stream size is an error, not an empty record, so a walk has to stop once nextOffset
  // reaches the end.
  const Case cases[] = {
      {"empty stream", {}, 0},
      {"cut inside N", {5, 0, 0}, 0},
      {"N one past the end", {3, 0, 0, 0, 1, 2}, 0},
      {"N huge", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2}, 0},
      {"offset at the end", {0, 0, 0, 0}, 4},
      {"offset past the end", {0, 0, 0, 0}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectAppError([&] { PictureRecordAt(c.stream.data(), c.stream.size(), c.offset); },
                   "Stream read error");
  }
}

}  // namespace
