/*
 * Sorts failed writes into a few kinds and words each as a sentence a user can act on. Error
 * numbers from errno or Windows are mapped to a WriteFailure, a kind left as Other can be settled
 * by the free space, and the text is then built from the kind and the target path. A separate
 * check compares the free space with the bytes needed and throws AppError when they do not fit.
 * Nothing here writes to the disk or keeps state between calls.
 */
#include "WriteError.h"

#include "FileIo.h"

#include <base/AppError.h>

#include <algorithm>
#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Windows error codes the table knows (winerror.h), as numbers so that no Windows header is needed.
constexpr uint32_t WinFileNotFound = 2, WinPathNotFound = 3, WinAccessDenied = 5,
                   WinInvalidDrive = 15, WinWriteProtect = 19, WinNotReady = 21,
                   WinSharingViolation = 32, WinLockViolation = 33, WinHandleDiskFull = 39,
                   WinBadNetPath = 53, WinDevNotExist = 55, WinNetNameDeleted = 64,
                   WinDiskFull = 112, WinUserMappedFile = 1224, WinDiskQuotaExceeded = 1295;

std::string FileName(const fs::path& target) { return PathToUtf8(target.filename()); }

// A bare file name has no parent path, so the current folder is named instead of leaving a gap in
// the message.
std::string FolderOf(const fs::path& target) {
  const fs::path folder = target.parent_path();
  return folder.empty() ? PathToUtf8(fs::current_path()) : PathToUtf8(folder);
}

}  // namespace

WriteFailure WriteFailureOfErrno(int error) {
  switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    // EFBIG, a file over the size the file system or process limit allows, is reported with the
    // full disk.
    case EFBIG: return WriteFailure::DiskFull;
#ifdef EROFS
    case EROFS: return WriteFailure::ReadOnly;
#endif
    case EACCES:
    case EPERM: return WriteFailure::NoPermission;
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV: return WriteFailure::PathGone;
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
      return WriteFailure::InUse;
    default: return WriteFailure::Other;
  }
}

WriteFailure WriteFailureOfWindowsError(uint32_t code) {
  switch (code) {
    case WinDiskFull:
    case WinHandleDiskFull:
    case WinDiskQuotaExceeded: return WriteFailure::DiskFull;
    case WinWriteProtect: return WriteFailure::ReadOnly;
    case WinAccessDenied: return WriteFailure::NoPermission;
    case WinFileNotFound:
    case WinPathNotFound:
    case WinInvalidDrive:
    case WinNotReady:
    case WinBadNetPath:
    case WinDevNotExist:
    case WinNetNameDeleted: return WriteFailure::PathGone;
    case WinSharingViolation:
    case WinLockViolation:
    case WinUserMappedFile: return WriteFailure::InUse;
    default: return WriteFailure::Other;
  }
}

// Only Other is reconsidered; a kind already known, or unknown free space, passes through. The
// threshold is at least 64 KiB: with 1,000 bytes tried, 50,000 free gives DiskFull and 70,000 free
// stays Other.
WriteFailure ExplainByFreeSpace(WriteFailure failure, std::optional<uint64_t> freeBytes, uint64_t tried) {
  if (failure != WriteFailure::Other || !freeBytes) return failure;
  return *freeBytes < std::max<uint64_t>(tried, uint64_t{64} << 10) ? WriteFailure::DiskFull : failure;
}

// The drive where the path has a root name ("C:"), otherwise the folder, as on systems without
// drive letters. The path is made absolute first because a relative one carries no drive.
std::string PlaceOf(const fs::path& target) {
  const fs::path absolute = target.is_absolute() ? target : fs::absolute(target);
  const std::string root = PathToUtf8(absolute.root_name());
  return root.empty() ? FolderOf(absolute) : root;
}

std::string WriteFailureText(const fs::path& target, WriteFailure failure, const std::string& systemText) {
  const std::string name = FileName(target);
  switch (failure) {
    case WriteFailure::DiskFull:
      return "There is not enough space on " + PlaceOf(target) + " to save " + name + ".";
    case WriteFailure::ReadOnly:
      return name + " cannot be saved on " + PlaceOf(target) + ": it is read-only (write-protected).";
    case WriteFailure::NoPermission:
      return name + " cannot be saved in " + FolderOf(target) +
             ": you do not have permission to write there, or the file there is read-only.";
    case WriteFailure::PathGone:
      return name + " cannot be saved: the folder " + FolderOf(target) +
             " does not exist (it may have been moved or deleted, or its drive removed).";
    case WriteFailure::InUse:
      return name + " cannot be saved: another program is using the file. Close it there and save again.";
    case WriteFailure::Other: break;
  }
  // Only this sentence uses systemText, and it adds the full stop itself.
  return name + " cannot be saved in " + FolderOf(target) + ": " + systemText + ".";
}

std::string NotEnoughSpaceText(const fs::path& target, uint64_t neededBytes) {
  // Rounded up to whole units of 1,048,576 bytes, so 1 byte gives 1 and 1,048,577 bytes give 2.
  const uint64_t megabytes = (neededBytes + (uint64_t{1} << 20) - 1) >> 20;
  return "There is not enough space on " + PlaceOf(target) + " to save " + FileName(target) +
         " (needs about " + std::to_string(megabytes) + " MB).";
}

std::optional<uint64_t> FreeSpaceFor(const fs::path& target) {
  std::error_code error;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::current_path(error);
#ifdef _WIN32
  // The system is asked itself: MinGW's std::filesystem::space reports every size as unknown.
  ULARGE_INTEGER available{};
  // The first size returned is what the calling user may use, so a disk quota counts.
  if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
#else
  const fs::space_info space = fs::space(folder, error);
  // The standard library reports a size it cannot determine as -1, which would otherwise read as a
  // huge free space.
  if (error || space.available == static_cast<uintmax_t>(-1)) return std::nullopt;
  return static_cast<uint64_t>(space.available);
#endif
}

// Unknown free space lets the save go ahead, as does an exact fit. Space held by a file already at
// the target is not credited.
void RefuseWithoutRoom(const fs::path& target, uint64_t neededBytes) {
  const std::optional<uint64_t> free = FreeSpaceFor(target);
  if (free && *free < neededBytes) throw AppError(NotEnoughSpaceText(target, neededBytes));
}
