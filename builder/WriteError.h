#pragma once
// Why a file could not be written, in words a person knows: the disk is full, it is read-only,
// there is no permission, the folder is gone, another program holds the file. One table turns the
// system's error codes (errno, and Windows' own, given as numbers so this stays portable) into
// these sentences, for picpack and PicShow Maker alike; each names the file and where it goes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

enum class WriteFailure { DiskFull, ReadOnly, NoPermission, PathGone, InUse, Other };

// The failure an errno value stands for; Other for any the table does not know.
WriteFailure WriteFailureOfErrno(int error);
// The failure a Windows error code (GetLastError) stands for; Other for any the table does not know.
WriteFailure WriteFailureOfWindowsError(uint32_t code);

// A failure the system's code does not explain (Wine's C runtime reports a full disk as "Invalid
// argument") is taken as a full disk when the volume has, after the failure, less free space than
// the write needed (at least 64 KB). Any other failure stays as it is.
WriteFailure ExplainByFreeSpace(WriteFailure failure, std::optional<uint64_t> freeBytes, uint64_t tried);

// Where the target is, as Windows names it: its drive ("F:") or share ("\\server\share") when
// the path has one, else its folder.
std::string PlaceOf(const fs::path& target);

// The sentence for a failure to write `target`; `systemText` (the system's own words) is used
// only for a failure the table does not know.
std::string WriteFailureText(const fs::path& target, WriteFailure failure, const std::string& systemText);

// "There is not enough space on F: to save Show.scr (needs about 40 MB)." The megabytes are
// rounded up.
std::string NotEnoughSpaceText(const fs::path& target, uint64_t neededBytes);

// The free space of the volume `target` goes to (asked of its folder), or nothing when the system
// cannot say (a folder that does not exist, a network drive that does not tell).
std::optional<uint64_t> FreeSpaceFor(const fs::path& target);

// Fails with NotEnoughSpaceText when the target's volume is known to hold less than
// `neededBytes`; passes when it holds enough or cannot tell.
void RefuseWithoutRoom(const fs::path& target, uint64_t neededBytes);
