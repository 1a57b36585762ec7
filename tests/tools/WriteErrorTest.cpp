// Failures to write a file, said in plain words, and the check of free space before a save.
#include "FileIo.h"
#include "PicpackTestSupport.h"
#include "ShowDocument.h"
#include "WriteError.h"

#include <base/AppError.h>
#include <package/ScreensaverPackage.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

namespace {

// Each row pairs a POSIX errno with a Windows code for the same trouble, and both translators must
// give the same failure. EINVAL and 87 stand for codes without a plain meaning: they must come out
// as Other and not as a guess.
TEST(WriteErrorTest, SystemCodesBecomeTheFailuresAPersonKnows) {
  struct Case {
    int error;          // errno
    uint32_t windows;   // GetLastError
    WriteFailure failure;
  };
  const Case cases[] = {
      {ENOSPC, 112, WriteFailure::DiskFull},      // ERROR_DISK_FULL
      {EDQUOT, 39, WriteFailure::DiskFull},       // ERROR_HANDLE_DISK_FULL
      {EROFS, 19, WriteFailure::ReadOnly},        // ERROR_WRITE_PROTECT
      {EACCES, 5, WriteFailure::NoPermission},    // ERROR_ACCESS_DENIED
      {ENOENT, 3, WriteFailure::PathGone},        // ERROR_PATH_NOT_FOUND
      {ENOTDIR, 15, WriteFailure::PathGone},      // ERROR_INVALID_DRIVE
      {EBUSY, 32, WriteFailure::InUse},           // ERROR_SHARING_VIOLATION
      {ETXTBSY, 33, WriteFailure::InUse},         // ERROR_LOCK_VIOLATION
      {EINVAL, 87, WriteFailure::Other},          // ERROR_INVALID_PARAMETER
  };
  for (const Case& c : cases) {
    // Both checks run in a loop, so the trace adds the row's Windows code to a failure message;
    // without it the message would not tell which row broke.
    SCOPED_TRACE(c.windows);
    EXPECT_EQ(WriteFailureOfErrno(c.error), c.failure);
    EXPECT_EQ(WriteFailureOfWindowsError(c.windows), c.failure);
  }
}

// Free space may change the verdict Other and nothing else. With 1 MB tried, 1048575 bytes free
// means a full disk, while exactly 1048576 is enough and the failure stays Other.
TEST(WriteErrorTest, AFailureWithoutAKnownCodeIsAFullDiskOnlyWhenTheVolumeIsFull) {
  const uint64_t tried = 1 << 20;
  EXPECT_EQ(ExplainByFreeSpace(WriteFailure::Other, 1000, tried), WriteFailure::DiskFull);
  EXPECT_EQ(ExplainByFreeSpace(WriteFailure::Other, tried - 1, tried), WriteFailure::DiskFull);
  // Nothing was tried here, yet 60 KB free still counts as full, so the rule needs a lower bound
  // of its own besides the size of the write.
  EXPECT_EQ(ExplainByFreeSpace(WriteFailure::Other, 60 << 10, 0), WriteFailure::DiskFull);
  EXPECT_EQ(ExplainByFreeSpace(WriteFailure::Other, tried, tried), WriteFailure::Other);
  // Unknown free space proves nothing, so the failure is left as it was.
  EXPECT_EQ(ExplainByFreeSpace(WriteFailure::Other, std::nullopt, tried), WriteFailure::Other);
  // A cause already known wins, even with no byte free.
  EXPECT_EQ(ExplainByFreeSpace(WriteFailure::InUse, 0, tried), WriteFailure::InUse);
}

TEST(WriteErrorTest, EachFailureIsASentenceNamingTheFileAndWhereItGoes) {
  const fs::path target = "/media/stick/Shows/Show.scr";
  struct Case {
    WriteFailure failure;
    const char* text;
  };
  const Case cases[] = {
      {WriteFailure::DiskFull, "There is not enough space on /media/stick/Shows to save Show.scr."},
      {WriteFailure::ReadOnly, "Show.scr cannot be saved on /media/stick/Shows: it is read-only (write-protected)."},
      {WriteFailure::NoPermission, "Show.scr cannot be saved in /media/stick/Shows: you do not have permission to "
                                   "write there, or the file there is read-only."},
      {WriteFailure::PathGone, "Show.scr cannot be saved: the folder /media/stick/Shows does not exist (it may "
                               "have been moved or deleted, or its drive removed)."},
      {WriteFailure::InUse, "Show.scr cannot be saved: another program is using the file. Close it there and save again."},
      {WriteFailure::Other, "Show.scr cannot be saved in /media/stick/Shows: Input/output error."},
  };
  // The system's own text is passed for every row but may appear only in the sentence for Other.
  for (const Case& c : cases) EXPECT_EQ(WriteFailureText(target, c.failure, "Input/output error"), c.text);
  // Megabytes rounded up: 40 MB and one byte needs about 41.
  EXPECT_EQ(NotEnoughSpaceText(target, (uint64_t{40} << 20) + 1),
            "There is not enough space on /media/stick/Shows to save Show.scr (needs about 41 MB).");
  // An exact 40 MB must stay 40: rounding up by always adding one would pass the check above and
  // fail here.
  EXPECT_EQ(NotEnoughSpaceText(target, uint64_t{40} << 20),
            "There is not enough space on /media/stick/Shows to save Show.scr (needs about 40 MB).");
}

TEST(WriteErrorTest, ASaveIsRefusedBeforeWritingOnlyWhenTheVolumeIsKnownToBeTooSmall) {
  ScratchFolder scratch;
  const fs::path target = scratch / "Show.scr";
  // Show.scr does not exist yet, so the answer has to come from the folder it will be written to.
  const std::optional<uint64_t> free = FreeSpaceFor(target);
  ASSERT_TRUE(free);
  EXPECT_NO_THROW(RefuseWithoutRoom(target, 1));
  try {
    // The extra 1 GB keeps the request too large even if other programs free some space between
    // the two calls.
    RefuseWithoutRoom(target, *free + (uint64_t{1} << 30));
    ADD_FAILURE() << "not refused";
  } catch (const AppError& error) {
    // rfind with position 0 tests for a prefix. The number of megabytes after it depends on the
    // machine, so it is not compared.
    EXPECT_EQ(std::string(error.what()).rfind("There is not enough space on " + scratch.Path().u8string() +
                                                  " to save Show.scr (needs about ", 0), 0u) << error.what();
  }
  // The refusal must come before the file is created.
  EXPECT_FALSE(fs::exists(target));
  // A folder that does not exist cannot say: the save goes on and meets its own failure.
  EXPECT_FALSE(FreeSpaceFor(scratch / "Gone" / "Show.scr"));
  // Unknown space never refuses a save, not even one of the largest size a uint64_t holds.
  EXPECT_NO_THROW(RefuseWithoutRoom(scratch / "Gone" / "Show.scr", UINT64_MAX));
}

TEST(WriteErrorTest, AWriteThatMeetsAFullDiskSaysSo) {
  // /dev/full fails every write as a full disk does.
  FileHandle full = OpenFile("/dev/full", "wb");
  ASSERT_TRUE(full);
  // Without a buffer the write reaches the device at once. With one, 4096 bytes could wait in
  // memory and the failure would show only at a flush or close, after WriteBytes had returned.
  std::setvbuf(full.get(), nullptr, _IONBF, 0);
  const std::vector<uint8_t> bytes(4096, 7);
  try {
    // The path serves the message alone; the bytes go to the handle open on /dev/full.
    WriteBytes(full.get(), bytes.data(), bytes.size(), "/media/stick/Show.scr");
    ADD_FAILURE() << "written";
  } catch (const AppError& error) {
    EXPECT_EQ(std::string(error.what()), "There is not enough space on /media/stick to save Show.scr.");
  }
}

TEST(WriteErrorTest, TheSpaceASaveNeedsIsAboutWhatItWrites) {
  ScratchFolder scratch;
  WriteTestFile(scratch / "small.jpg", std::vector<uint8_t>(300'000, 1));
  ShowDocument doc;
  doc.show.fitWidth = 1000, doc.show.fitHeight = 1000;
  ShowPicture kept;  // within the fit box: stored as it is
  kept.source.file = scratch / "small.jpg";
  kept.width = kept.height = 800;
  ShowPicture shrunk;  // a record of 40 MB shrunk to 1000 x 1000
  // old.scr is never created, so the estimate has to work from the figures in the document.
  shrunk.source = PictureSource{scratch / "old.scr", true, 0, 40'000'000};
  shrunk.width = shrunk.height = 8000;
  // It shares small.jpg with the kept picture. Counting it would add 300,000 bytes, more than the
  // 100 KB of slack allowed below.
  ShowPicture unreadable = kept;  // left out of saves
  unreadable.problem = "not a picture";
  doc.pictures = {kept, shrunk, unreadable};
  // The kept picture counts with its file size. The shrunk one counts by its new pixels at 3/10 of
  // a byte each, 1000 x 1000 giving 300,000 bytes, and not by its 40 MB record.
  const uint64_t written = ScreensaverPackageOffset + 300'000 + 1000 * 1000 * 3 / 10;
  EXPECT_GE(EstimatedSaveBytes(doc), written);
  EXPECT_LE(EstimatedSaveBytes(doc), written + (uint64_t{100} << 10));
}

}  // namespace
