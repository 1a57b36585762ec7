/*
 * Writes a screensaver file, reads its parts back and repeats the reads on damaged copies.
 * WriteScreensaverFile puts the package at ScreensaverPackageOffset: preview bitmap, marker,
 * settings text, sound, a 16-bit index field, then the picture records up to the end of the file.
 * Lengths stand in front of the parts, so a reader must follow the earlier ones to find its own.
 * SampleContents and SampleLayout supply the package and the positions in it, StoreU32 or a resize
 * does the damage, and the readers, over memory or a file on disk, must return the parts or fail
 * with "Stream read error".
 */
#include "PackageTestSupport.h"

#include <package/PackageWriter.h>
#include <package/PictureRecord.h>
#include <package/ScreensaverPackage.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

PackageContents SampleContents() {
  PackageContents contents;
  contents.previewBitmap = EncodeBmp24(Bitmap24(4, 3));
  contents.settingsText = "[HEADER]\r\nCOUNT=1\r\n\r\n";
  contents.sound = Bytes("RIFF....WAVEfmt ");
  contents.pictureIndexField = 1;
  // Hex escapes run on as long as hex digits follow, so the letter after \xD8 must not be one; p
  // and t end it. The pictures are 15 and 7 bytes long, and forms has one element for each, in the
  // same order.
  contents.pictures = {Bytes("\xFF\xD8picture one\xFF\xD9"), Bytes("\xFF\xD8two\xFF\xD9")};
  contents.forms = {RecordForm::Header, RecordForm::Bare};
  return contents;
}

std::vector<uint8_t> EngineBytes() {
  std::vector<uint8_t> engine(1000);
  for (size_t i = 0; i < engine.size(); ++i) engine[i] = static_cast<uint8_t>(i * 7);
  return engine;
}

// Package-relative positions of the sample's length fields.
struct SampleLayout {
  // Lengths of the preview, the settings text and the sound. In the sums below, 20 is the 4 bytes
  // of L1 plus the 16 of the marker; 28 adds the 4 of L2 and a 4-byte reserved field in front of
  // L3; 34 adds the 4 of L3 and the 2 of the index field.
  size_t l1, l2, l3;
  size_t L2Field() const { return ScreensaverPackageOffset + 20 + l1; }
  size_t L3Field() const { return ScreensaverPackageOffset + 28 + l1 + l2; }
  size_t Records() const { return ScreensaverPackageOffset + 34 + l1 + l2 + l3; }
};

SampleLayout LayoutOf(const PackageContents& c) {
  return {c.previewBitmap.size(), c.settingsText.size(), c.sound.size()};
}

// Stores the low byte first, so 0x7FFFFFF0 becomes F0 FF FF 7F. The file keeps its size: at + 3
// must lie inside it.
void StoreU32(std::vector<uint8_t>& file, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(ScreensaverPackageTest, ReadersReturnWhatTheWriterPut) {
  PackageContents contents = SampleContents();
  std::vector<uint8_t> file = WriteScreensaverFile(EngineBytes(), contents);
  ASSERT_EQ(std::memcmp(file.data(), EngineBytes().data(), 1000), 0);
  MemoryByteSource source(file);

  EXPECT_EQ(ReadPreviewBitmap(source), contents.previewBitmap);
  EXPECT_EQ(ReadSettingsText(source), contents.settingsText);
  EXPECT_EQ(ReadSound(source), contents.sound);

  std::vector<uint8_t> stream = ReadPictureStream(source);
  PictureRecordSpan first = PictureRecordAt(stream.data(), stream.size(), 0);
  ASSERT_TRUE(HasJfifRecordHeader(first.body, first.size));
  EXPECT_EQ(first.size, contents.pictures[0].size() + 12);
  EXPECT_EQ(std::vector<uint8_t>(first.body + 12, first.body + first.size), contents.pictures[0]);
  // A span gives the offset of the record behind it: 4 length bytes, a 12-byte header and 15
  // picture bytes put the second at 31. That one is Bare, so its body is the 7 picture bytes, and
  // it ends at 42, the end of the stream.
  PictureRecordSpan second = PictureRecordAt(stream.data(), stream.size(), first.nextOffset);
  EXPECT_EQ(std::vector<uint8_t>(second.body, second.body + second.size), contents.pictures[1]);
  EXPECT_EQ(second.nextOffset, stream.size());
}

TEST(ScreensaverPackageTest, WriterPutsMarkerReservedAndIndexFields) {
  PackageContents contents = SampleContents();
  std::vector<uint8_t> file = WriteScreensaverFile({}, contents);
  SampleLayout layout = LayoutOf(contents);
  size_t marker = ScreensaverPackageOffset + 4 + layout.l1;
  // The literal is split because \0 followed by 15 would be read as the single octal escape \015.
  // The 16 bytes compared are 7, 5 and 3 plus the zero that ends the literal.
  EXPECT_EQ(std::memcmp(&file[marker], "LUMORA\0" "1500\0" "PIC", 16), 0);
  EXPECT_EQ(LoadU32(&file[layout.L3Field() - 4]), 0u);
  EXPECT_EQ(LoadU16(&file[layout.Records() - 2]), 1u);
  EXPECT_TRUE(HasPackageMarker(MemoryByteSource(file)));
  // Changes the last of the 16 marker bytes, the closing zero, which shows that the check covers
  // the marker to its end.
  file[marker + 15] = 'X';
  EXPECT_FALSE(HasPackageMarker(MemoryByteSource(file)));
}

TEST(ScreensaverPackageTest, PartsAreLocatedWhereTheWriterPutThem) {
  PackageContents contents = SampleContents();
  std::vector<uint8_t> file = WriteScreensaverFile({}, contents);
  const SampleLayout layout = LayoutOf(contents);
  const PackageExtent preview = LocatePreviewBitmap(MemoryByteSource(file));
  EXPECT_EQ(preview.offset, ScreensaverPackageOffset + 4u);
  EXPECT_EQ(preview.size, layout.l1);
  const PackageExtent sound = LocateSound(MemoryByteSource(file));
  EXPECT_EQ(sound.offset, layout.L3Field() + 4);
  EXPECT_EQ(sound.size, layout.l3);
  // As a signed number this is -16; a negative sound length means an empty sound, not an error.
  StoreU32(file, layout.L3Field(), 0xFFFFFFF0u);
  EXPECT_EQ(LocateSound(MemoryByteSource(file)).size, 0u);
}

TEST(ScreensaverPackageTest, NoSoundWhenTheLengthIsZeroOrNegative) {
  PackageContents contents = SampleContents();
  contents.sound.clear();
  std::vector<uint8_t> file = WriteScreensaverFile({}, contents);
  EXPECT_TRUE(ReadSound(MemoryByteSource(file)).empty());
  StoreU32(file, LayoutOf(contents).L3Field(), 0xFFFFFFF0u);
  EXPECT_TRUE(ReadSound(MemoryByteSource(file)).empty());
}

TEST(ScreensaverPackageTest, WriterRefusesAnEngineLargerThanTheOffset) {
  std::vector<uint8_t> engine(ScreensaverPackageOffset + 1);
  EXPECT_THROW(WriteScreensaverFile(engine, SampleContents()), AppError);
}

// Which readers succeed on a damaged file; the others must fail with "Stream read error".
struct MalformedCase {
  const char* name;
  // Receives the layout of the intact package, so its positions stay right whatever the function
  // then cuts or overwrites.
  std::function<void(std::vector<uint8_t>&, const SampleLayout&)> damage;
  bool previewReads, settingsReads, soundReads, picturesRead;
};

// A cut or a bad length fails the reader of that part and those that must get past it; the ones
// before still succeed. A length one past the end is the bytes left behind its field plus 1: for
// L2, f.size() - L2Field - 4 + 1. An L3 of -1 reads as no sound but leaves no way to find the
// records, and a file that ends right behind the index field has a valid, empty stream.
const MalformedCase MalformedCases[] = {
    {"missing package", [](auto& f, auto&) { f.resize(ScreensaverPackageOffset); },
     false, false, false, false},
    {"file shorter than the engine", [](auto& f, auto&) { f.resize(1000); }, false, false, false, false},
    {"ends inside L1", [](auto& f, auto&) { f.resize(ScreensaverPackageOffset + 3); },
     false, false, false, false},
    {"L1 past the end", [](auto& f, auto&) { StoreU32(f, ScreensaverPackageOffset, 0xFFFFFFF0u); },
     false, false, false, false},
    {"L1 one past the end",
     [](auto& f, auto&) { StoreU32(f, ScreensaverPackageOffset, static_cast<uint32_t>(f.size() - ScreensaverPackageOffset - 3)); },
     false, false, false, false},
    {"ends inside the preview", [](auto& f, auto& l) { f.resize(ScreensaverPackageOffset + 4 + l.l1 - 1); },
     false, false, false, false},
    {"ends inside L2", [](auto& f, auto& l) { f.resize(l.L2Field() + 2); }, true, false, false, false},
    {"L2 huge", [](auto& f, auto& l) { StoreU32(f, l.L2Field(), 0xFFFFFFFFu); }, true, false, false, false},
    {"L2 one past the end",
     [](auto& f, auto& l) { StoreU32(f, l.L2Field(), static_cast<uint32_t>(f.size() - l.L2Field() - 4 + 1)); },
     true, false, false, false},
    {"ends inside L3", [](auto& f, auto& l) { f.resize(l.L3Field() + 1); }, true, true, false, false},
    {"L3 past the end", [](auto& f, auto& l) { StoreU32(f, l.L3Field(), 0x7FFFFFFFu); }, true, true, false, false},
    {"L3 negative", [](auto& f, auto& l) { StoreU32(f, l.L3Field(), 0xFFFFFFFFu); }, true, true, true, false},
    {"ends inside the sound", [](auto& f, auto& l) { f.resize(l.L3Field() + 4 + l.l3 - 1); },
     true, true, false, false},
    {"ends inside the index field", [](auto& f, auto& l) { f.resize(l.Records() - 1); }, true, true, true, false},
    {"no records", [](auto& f, auto& l) { f.resize(l.Records()); }, true, true, true, true},
};

class MalformedPackageTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedPackageTest, FailsWithStreamReadError) {
  const MalformedCase& c = GetParam();
  PackageContents contents = SampleContents();
  std::vector<uint8_t> file = WriteScreensaverFile(EngineBytes(), contents);
  c.damage(file, LayoutOf(contents));
  MemoryByteSource source(file);

  auto check = [](bool reads, const std::function<void()>& read) {
    if (reads) {
      EXPECT_NO_THROW(read());
    } else {
      ExpectAppError(read, "Stream read error");
    }
  };
  // One source serves all four reads, so a read that throws must leave it usable for the next.
  check(c.previewReads, [&] { ReadPreviewBitmap(source); });
  check(c.settingsReads, [&] { ReadSettingsText(source); });
  check(c.soundReads, [&] { ReadSound(source); });
  check(c.picturesRead, [&] { ReadPictureStream(source); });
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedPackageTest, testing::ValuesIn(MalformedCases), CaseName());

TEST(FileByteSourceTest, ReadsAFileWithAUnicodeName) {
  // The name holds Hangul and accented letters; u8path takes it as UTF-8 whatever the narrow
  // encoding of the system is.
  auto path = std::filesystem::temp_directory_path() /
              std::filesystem::u8path(u8"picshow \uC0AC\uC9C4 \u00E9t\u00E9.scr");
  PackageContents contents = SampleContents();
  std::vector<uint8_t> file = WriteScreensaverFile(EngineBytes(), contents);
  {
    // The inner block closes the stream, which writes out what it still buffers, before the file
    // is opened for reading.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  {
    FileByteSource source(path);
    EXPECT_EQ(source.Size(), file.size());
    EXPECT_EQ(ReadSettingsText(source), contents.settingsText);
    EXPECT_EQ(ReadPictureStream(source).size(), file.size() - LayoutOf(contents).Records());
    ExpectAppError([&] { source.ReadU32At(file.size() - 3); }, "Stream read error");
  }
  std::filesystem::remove(path);
}

// A screensaver file on disk, deleted at the end of the test.
struct TemporaryFile {
  std::filesystem::path path;
  // The object's address in the name keeps apart two files that exist at the same time in one
  // process.
  explicit TemporaryFile(const std::vector<uint8_t>& bytes)
      : path(std::filesystem::temp_directory_path() /
             ("picshow_records_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".scr")) {
    Write(bytes);
  }
  ~TemporaryFile() { std::filesystem::remove(path); }
  void Write(const std::vector<uint8_t>& bytes) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

// Record offsets of the sample: the first at 0, the second behind it.
std::vector<uint64_t> SampleRecordOffsets(const PackageContents& contents) {
  // Counted from the first record, not from the start of the file: 4 length bytes, 15 of the first
  // picture and a 12-byte header make 31.
  return {0, 4 + contents.pictures[0].size() + PictureRecordHeaderSize};
}

TEST(PictureRecordFileTest, RecordsReadByOffsetFromTheFileEqualTheStreamInMemory) {
  PackageContents contents = SampleContents();
  std::vector<uint8_t> file = WriteScreensaverFile(EngineBytes(), contents);
  TemporaryFile disk(file);
  // Declared after disk and so destroyed before it: the source is gone when the file is removed,
  // which matters on Windows, where an open file normally can't be deleted.
  FileByteSource source(disk.path);
  std::vector<uint8_t> stream = ReadPictureStream(source);

  PictureStreamExtent extent = LocatePictureStream(source);
  EXPECT_EQ(extent.start, LayoutOf(contents).Records());
  EXPECT_EQ(extent.size, stream.size());
  for (uint64_t offset : SampleRecordOffsets(contents)) {
    PictureRecordSpan span = PictureRecordAt(stream.data(), stream.size(), offset);
    EXPECT_EQ(ReadPictureRecordAt(source, extent, offset),
              std::vector<uint8_t>(span.body, span.body + span.size));
  }
}

// A damage to the second record, found only when that record is read: the first still reads.
struct RecordDamageCase {
  const char* name;
  std::function<void(std::vector<uint8_t>&, size_t secondRecord)> damage;
  uint64_t offsetDelta;  // read at the second record's offset plus this
};

// The parameter at is the file position of the second record's length field, with 7 body bytes
// behind it. One past the end is therefore 8, at + 6 keeps 2 of the 7 bytes, and at + 3 keeps 3 of
// the 4 length bytes. The last case leaves the file intact and moves the offset instead.
const RecordDamageCase RecordDamageCases[] = {
    {"length past the end", [](auto& f, size_t at) { StoreU32(f, at, 0x7FFFFFF0u); }, 0},
    {"length one past the end",
     [](auto& f, size_t at) { StoreU32(f, at, static_cast<uint32_t>(f.size() - at - 4 + 1)); }, 0},
    {"length negative as a signed number", [](auto& f, size_t at) { StoreU32(f, at, 0xFFFFFFFEu); }, 0},
    {"file ends inside the body", [](auto& f, size_t at) { f.resize(at + 6); }, 0},
    {"file ends inside the length field", [](auto& f, size_t at) { f.resize(at + 3); }, 0},
    {"offset past the end", [](auto&, size_t) {}, 1u << 20},
};

class RecordDamageTest : public testing::TestWithParam<RecordDamageCase> {};

TEST_P(RecordDamageTest, OnlyTheDamagedRecordFailsWithStreamReadError) {
  PackageContents contents = SampleContents();
  std::vector<uint8_t> file = WriteScreensaverFile(EngineBytes(), contents);
  const std::vector<uint64_t> offsets = SampleRecordOffsets(contents);
  const size_t records = LayoutOf(contents).Records();
  GetParam().damage(file, records + offsets[1]);
  TemporaryFile disk(file);
  FileByteSource source(disk.path);

  PictureStreamExtent extent = LocatePictureStream(source);
  EXPECT_EQ(ReadPictureRecordAt(source, extent, 0).size(),
            contents.pictures[0].size() + PictureRecordHeaderSize);
  ExpectAppError([&] { ReadPictureRecordAt(source, extent, offsets[1] + GetParam().offsetDelta); },
                 "Stream read error");
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordDamageTest, testing::ValuesIn(RecordDamageCases), CaseName());

TEST(PictureRecordWalkerTest, WalksEachRecordAndStopsAtOneThatDoesNotFit) {
  PackageContents contents = SampleContents();
  const std::vector<uint8_t> intact = WriteScreensaverFile(EngineBytes(), contents);
  const std::vector<uint64_t> offsets = SampleRecordOffsets(contents);
  const size_t records = LayoutOf(contents).Records();
  {
    MemoryByteSource source(intact);
    PictureRecordWalker walker(source);
    PictureRecordLocation record;
    for (size_t i = 0; i < offsets.size(); ++i) {
      EXPECT_FALSE(walker.AtEnd());
      ASSERT_TRUE(walker.Next(record));
      EXPECT_EQ(record.index, i);
      EXPECT_EQ(record.offset, records + offsets[i] + 4);
      // The bool counts as 1 or 0, so just the first record has the header: 15 + 12 = 27, then 7.
      EXPECT_EQ(record.length, contents.pictures[i].size() + PictureRecordHeaderSize * (i == 0));
    }
    EXPECT_TRUE(walker.AtEnd());
    EXPECT_FALSE(walker.Next(record));
    EXPECT_EQ(walker.Index(), offsets.size());
  }
  // The second record damaged as the record readers meet it: the first is walked, the walk stops
  // at the second and stays there.
  for (const RecordDamageCase& c : RecordDamageCases) {
    // The walker takes no offset from outside, so the case that changes nothing but the offset has
    // no meaning here.
    if (c.offsetDelta != 0) continue;
    std::vector<uint8_t> file = intact;
    c.damage(file, records + offsets[1]);
    MemoryByteSource source(file);
    PictureRecordWalker walker(source);
    PictureRecordLocation record;
    EXPECT_TRUE(walker.Next(record)) << c.name;
    EXPECT_FALSE(walker.Next(record)) << c.name;
    EXPECT_FALSE(walker.Next(record)) << c.name;
    EXPECT_EQ(walker.Index(), 1u) << c.name;
    // AtEnd stays false at a record that does not fit, which tells a broken stream from one walked
    // to its end; Next gives false in both.
    EXPECT_FALSE(walker.AtEnd()) << c.name;
  }
}

TEST(PictureRecordFileTest, NegativeSoundLengthFailsWhenTheStreamIsLocated) {
  PackageContents contents = SampleContents();
  std::vector<uint8_t> file = WriteScreensaverFile(EngineBytes(), contents);
  StoreU32(file, LayoutOf(contents).L3Field(), 0xFFFFFFFFu);
  TemporaryFile disk(file);
  FileByteSource source(disk.path);
  // LocateSound takes a negative length as empty, but the records start behind the sound, so here
  // the same field is an error.
  ExpectAppError([&] { LocatePictureStream(source); }, "Stream read error");
}

TEST(FileByteSourceTest, MissingFileFailsWithItsName) {
  auto path = std::filesystem::temp_directory_path() / "picshow_no_such_engine.scr";
  ExpectAppError([&] { FileByteSource source(path); }, "Cannot open file " + path.string());
}

TEST(ByteCursorTest, ReadsPastTheEndFailAndKeepThePosition) {
  const uint8_t bytes[] = {1, 0, 0, 0, 2, 0};
  ByteCursor cursor(bytes, sizeof bytes);
  EXPECT_EQ(cursor.ReadU32(), 1u);
  // Two bytes are left, too few for this read. The position must stay at 4 so that the ReadU16
  // afterwards still gets the 2.
  ExpectAppError([&] { cursor.ReadU32(); }, "Stream read error");
  EXPECT_EQ(cursor.Position(), 4u);
  EXPECT_EQ(cursor.ReadU16(), 2u);
  // Seek itself accepts a position past the end; the Take that follows fails there, even for 0
  // bytes.
  cursor.Seek(100);
  ExpectAppError([&] { cursor.Take(0); }, "Stream read error");
}

}  // namespace
