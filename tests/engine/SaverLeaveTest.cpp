/*
 * Checks when a screen saver gives way to the user: which keys count, how many movements are
 * absorbed first, and whether a password is asked for. The plain functions are tested with tables
 * of cases. SaverLeave runs against FakeHost, which answers from preset fields and logs its calls
 * as strings, so comparing the log checks both what was done and in which order. The last tests
 * cover how the path of a system library is built from the system directory.
 */
#include <engine/SaverLeave.h>
#include <engine/SystemLibrary.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Windows virtual-key codes; Menu is the Alt key.
constexpr int kVirtualKeyReturn = 0x0D;
constexpr int kVirtualKeyEscape = 0x1B;
constexpr int kVirtualKeyLeft = 0x25;
constexpr int kVirtualKeyF4 = 0x73;
constexpr int kVirtualKeyMenu = 0x12;
constexpr int kVirtualKeyA = 0x41;

struct KeyCase {
  const char* name;
  bool systemKey;
  int virtualKey;
  bool ctrlDown;
  bool closes;
};

// Tab is spared only when it comes as an ordinary key without Ctrl. Alt+Tab carries the same key
// code but arrives as a system key, so it counts as a try to close.
TEST(KeyTriesToClose, EveryKeyButPlainTab) {
  const KeyCase cases[] = {
      {"Tab", false, kVirtualKeyTab, false, false},
      // Shift+Tab arrives as the same Tab key press; Shift is not looked at.
      {"Shift+Tab", false, kVirtualKeyTab, false, false},
      {"Ctrl+Tab", false, kVirtualKeyTab, true, true},
      {"Alt+Tab", true, kVirtualKeyTab, false, true},
      {"A", false, kVirtualKeyA, false, true},
      {"Enter", false, kVirtualKeyReturn, false, true},
      {"Esc", false, kVirtualKeyEscape, false, true},
      {"Left", false, kVirtualKeyLeft, false, true},
      {"Alt", true, kVirtualKeyMenu, false, true},
      {"Alt+F4", true, kVirtualKeyF4, false, true},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(KeyTriesToClose(c.systemKey, c.virtualKey, c.ctrlDown), c.closes) << c.name;
  }
}

// Each call that finds something left takes one away and returns false. Starting from
// kMoveAllowance, six calls bring it to 0, and the seventh and eighth return true without taking
// it lower.
TEST(SpendAllowance, AbsorbsUntilNoneIsLeft) {
  int32_t allowance = kMoveAllowance;
  std::vector<bool> tries;
  for (int message = 0; message < 8; ++message) tries.push_back(SpendAllowance(allowance));
  EXPECT_EQ(tries, (std::vector<bool>{false, false, false, false, false, false, true, true}));
  EXPECT_EQ(allowance, 0);

  // A negative allowance counts as used up and is left as it is, not counted down further.
  int32_t negative = -3;
  EXPECT_TRUE(SpendAllowance(negative));
  EXPECT_EQ(negative, -3);
}

struct SettingCase {
  const char* name;
  PasswordSettingRead setting;
  bool required;
};

// The rows for a missing key and for another type carry the value 1 on purpose: the number counts
// only when the key exists and the value is a dword.
TEST(PasswordRequired, OnlyNonZeroDwordAsksForPassword) {
  const SettingCase cases[] = {
      {"key missing", {false, PasswordValueKind::Dword, 1}, false},
      {"value missing", {true, PasswordValueKind::Missing, 0}, false},
      {"value of another type", {true, PasswordValueKind::NotDword, 1}, false},
      {"zero", {true, PasswordValueKind::Dword, 0}, false},
      {"one", {true, PasswordValueKind::Dword, 1}, true},
      {"any other non-zero", {true, PasswordValueKind::Dword, 0xFFFFFFFFu}, true},
  };
  for (const SettingCase& c : cases) EXPECT_EQ(PasswordRequired(c.setting), c.required) << c.name;
}

// Records what the leave logic asks of the platform, in order.
class FakeHost : public SaverLeaveHost {
 public:
  // With these defaults a password is required and then refused, so a test that changes nothing
  // goes through the whole dialog and stays open.
  PasswordSettingRead setting{true, PasswordValueKind::Dword, 1};
  std::string systemDirectory = "C:\\WINDOWS\\SYSTEM";
  uint32_t reportedLength = 0xFFFFFFFFu;  // the directory's length unless set
  VerifyAnswer answer = VerifyAnswer::Refused;
  std::vector<std::string> calls;

  PasswordSettingRead ReadPasswordSetting() override {
    calls.push_back("read setting");
    return setting;
  }
  // Answers like the Windows call: the length without the terminator when the text fits, otherwise
  // the size needed including it, with the buffer untouched. For 303 characters and a smaller
  // buffer that is 304. It is not logged, so the expected call lists leave it out.
  uint32_t FetchSystemDirectory(char* buffer, uint32_t size) override {
    const uint32_t length = static_cast<uint32_t>(systemDirectory.size());
    if (length < size) std::memcpy(buffer, systemDirectory.c_str(), length + 1);
    return reportedLength != 0xFFFFFFFFu ? reportedLength : (length < size ? length : length + 1);
  }
  // Logs the full path, so the expected lists also check how directory and file name were joined.
  VerifyAnswer VerifyPassword(const std::string& libraryPath) override {
    calls.push_back("verify " + libraryPath);
    return answer;
  }
  void SetCursorVisible(bool visible) override {
    calls.push_back(visible ? "show cursor" : "hide cursor");
  }
  void CloseSaver() override { calls.push_back("close"); }
};

using Calls = std::vector<std::string>;

struct TryCloseCase {
  const char* name;
  PasswordSettingRead setting;
  VerifyAnswer answer;
  Calls expected;
};

// The cursor is shown before the password is asked for and hidden again afterwards, even when the
// saver closes. Only Refused keeps the saver open; a missing library or export closes it just as
// an accepted password does.
TEST(SaverLeave, TryCloseSaverFollowsPasswordDecision) {
  const PasswordSettingRead none{true, PasswordValueKind::Dword, 0};
  const PasswordSettingRead required{true, PasswordValueKind::Dword, 1};
  const std::string verify = "verify C:\\WINDOWS\\SYSTEM\\PASSWORD.CPL";
  // The rows that need no password still hold the answer Refused, so their close shows that the
  // answer was not consulted.
  const TryCloseCase cases[] = {
      {"key missing", {false, PasswordValueKind::Missing, 0}, VerifyAnswer::Refused, {"read setting", "close"}},
      {"value missing", {true, PasswordValueKind::Missing, 0}, VerifyAnswer::Refused, {"read setting", "close"}},
      {"not a dword", {true, PasswordValueKind::NotDword, 0}, VerifyAnswer::Refused, {"read setting", "close"}},
      {"no password", none, VerifyAnswer::Refused, {"read setting", "close"}},
      {"accepted", required, VerifyAnswer::Accepted,
       {"read setting", "show cursor", verify, "close", "hide cursor"}},
      {"refused or cancelled", required, VerifyAnswer::Refused,
       {"read setting", "show cursor", verify, "hide cursor"}},
      {"library missing", required, VerifyAnswer::LibraryMissing,
       {"read setting", "show cursor", verify, "close", "hide cursor"}},
      {"export missing", required, VerifyAnswer::ExportMissing,
       {"read setting", "show cursor", verify, "close", "hide cursor"}},
  };
  for (const TryCloseCase& c : cases) {
    FakeHost host;
    host.setting = c.setting;
    host.answer = c.answer;
    SaverLeave leave(host);
    leave.TryCloseSaver();
    EXPECT_EQ(host.calls, c.expected) << c.name;
  }
}

// The directory has 3 + 300 = 303 characters, too long for a path to be built. No verify call is
// made and the saver closes, but the cursor is still shown and hidden around the attempt.
TEST(SaverLeave, SystemDirectoryTooLongLoadsNothingAndCloses) {
  FakeHost host;
  host.systemDirectory = "C:\\" + std::string(300, 'd');
  SaverLeave leave(host);
  leave.TryCloseSaver();
  EXPECT_EQ(host.calls, (Calls{"read setting", "show cursor", "close", "hide cursor"}));
}

// Six movements use up the allowance without a single host call, not even reading the setting. The
// seventh finds 0 and goes the same way as TryCloseSaver.
TEST(SaverLeave, SeventhMovementTriesToClose) {
  FakeHost host;
  host.setting = {true, PasswordValueKind::Dword, 0};
  SaverLeave leave(host);
  for (int move = 0; move < 6; ++move) leave.SpendMoveAllowance();
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(leave.MoveAllowance(), 0);
  leave.SpendMoveAllowance();
  EXPECT_EQ(host.calls, (Calls{"read setting", "close"}));
}

TEST(SaverLeave, RefusedPasswordRestoresAllowance) {
  FakeHost host;
  SaverLeave leave(host);
  // Four of six are spent, leaving 2, so the later return to the full allowance can be told from
  // one that never changed.
  for (int move = 0; move < 4; ++move) leave.SpendMoveAllowance();
  EXPECT_EQ(leave.MoveAllowance(), 2);

  leave.TryCloseSaver();  // a key press; the user cancels the dialog
  EXPECT_EQ(leave.MoveAllowance(), kMoveAllowance);

  // Six movements are absorbed again, the seventh asks again.
  host.calls.clear();
  for (int move = 0; move < 6; ++move) leave.SpendMoveAllowance();
  EXPECT_TRUE(host.calls.empty());
  leave.SpendMoveAllowance();
  // The four calls are read setting, show cursor, verify and hide cursor; a close would make five.
  EXPECT_EQ(host.calls.size(), 4u);
  EXPECT_EQ(host.calls.front(), "read setting");
  EXPECT_EQ(leave.MoveAllowance(), kMoveAllowance);
}

struct PathCase {
  std::string systemDirectory;
  const char* fileName;
  std::string expected;
};

// A backslash is added unless the directory is empty or already ends in one. A forward slash at
// the end does not count, so the last row gets both.
TEST(SystemLibraryPath, JoinsWithOneBackslash) {
  const PathCase cases[] = {
      {"C:\\WINDOWS\\SYSTEM", kPasswordChangeLibrary, "C:\\WINDOWS\\SYSTEM\\MPR.DLL"},
      {"C:\\WINDOWS\\SYSTEM", kPasswordCheckLibrary, "C:\\WINDOWS\\SYSTEM\\PASSWORD.CPL"},
      {"C:\\", kPasswordCheckLibrary, "C:\\PASSWORD.CPL"},
      {"", kPasswordChangeLibrary, "MPR.DLL"},
      {"C:/WINDOWS/SYSTEM/", kPasswordChangeLibrary, "C:/WINDOWS/SYSTEM/\\MPR.DLL"},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(SystemLibraryPath(c.systemDirectory, c.fileName), c.expected) << c.systemDirectory;
  }
}

TEST(SystemLibraryPathFromQuery, UsesReportedLengthAndRejectsTooLong) {
  // The buffer holds more text than the first query reports: 17 characters end after SYSTEM, so
  // the 32 must not reach the path.
  char buffer[kSystemDirectoryBufferSize] = "C:\\WINDOWS\\SYSTEM32";
  EXPECT_EQ(SystemLibraryPathFromQuery(buffer, 17, kPasswordChangeLibrary),
            std::optional<std::string>("C:\\WINDOWS\\SYSTEM\\MPR.DLL"));
  EXPECT_EQ(SystemLibraryPathFromQuery(buffer, 0, kPasswordChangeLibrary),
            std::optional<std::string>("MPR.DLL"));
  // 259 is the longest length accepted: 259 characters, one backslash and the 7 of MPR.DLL. From
  // 260 on there is no path at all.
  EXPECT_EQ(SystemLibraryPathFromQuery(buffer, 259, kPasswordChangeLibrary).value().size(),
            259u + 1u + 7u);
  EXPECT_EQ(SystemLibraryPathFromQuery(buffer, 260, kPasswordChangeLibrary), std::nullopt);
  EXPECT_EQ(SystemLibraryPathFromQuery(buffer, 400, kPasswordChangeLibrary), std::nullopt);
}

}  // namespace
