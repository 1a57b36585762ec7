#pragma once
// Leaving the running saver: which input tries to close it, the small allowance that absorbs the
// mouse messages arriving while the saver starts, and the optional check of the screensaver
// password before it closes.
#include <cstdint>
#include <string>

// Mouse movements and button releases absorbed after start-up and after each password prompt.
constexpr int32_t kMoveAllowance = 6;

constexpr int kVirtualKeyTab = 0x09;

// Whether a key press tries to close the saver. Every system key does (Alt combinations, F10).
// Of the plain key presses, Tab alone or with Shift is taken by the framework's focus handling
// before it reaches the window, so it does not; Ctrl+Tab and every other key do.
bool KeyTriesToClose(bool systemKey, int virtualKey, bool ctrlDown);

// Spends one unit of the allowance. Returns true, leaving the allowance alone, when none is left
// and the caller has to try to close the saver.
bool SpendAllowance(int32_t& allowance);

// What reading the user's "ScreenSaveUsePassword" setting gave.
enum class PasswordValueKind {
  Missing,   // the key exists but the value does not
  NotDword,  // the value exists but is not a 32-bit integer
  Dword,     // a 32-bit integer, in value
};
struct PasswordSettingRead {
  bool keyOpened = false;
  PasswordValueKind kind = PasswordValueKind::Missing;
  uint32_t value = 0;
};

// Only a readable, non-zero 32-bit value asks for a password. A missing key, a missing value and
// a value of another type all mean none, as the system's own screensaver host treats them.
bool PasswordRequired(const PasswordSettingRead& setting);

// What the attempt to check the password came to.
enum class VerifyAnswer {
  LibraryMissing,  // no usable path, or the password service could not be loaded
  ExportMissing,   // the service was loaded but has no "VerifyScreenSavePwd"
  Accepted,        // the service returned true
  Refused,         // the service returned false: wrong password, or the user cancelled
};

// Only a refusal keeps the saver running; without a usable service there is nothing to check.
bool SaverMayClose(VerifyAnswer answer);

// The platform side of leaving the saver, implemented by the slideshow window.
class SaverLeaveHost {
 public:
  virtual ~SaverLeaveHost() = default;
  // Opens "Control Panel\desktop" of the current user, without creating it, and reads
  // "ScreenSaveUsePassword".
  virtual PasswordSettingRead ReadPasswordSetting() = 0;
  // Asks for the system directory into buffer (size characters) and returns what the query
  // reports, as GetSystemDirectoryA does.
  virtual uint32_t FetchSystemDirectory(char* buffer, uint32_t size) = 0;
  // Loads the library at path, calls its "VerifyScreenSavePwd" with the window as owner of its
  // dialog, and releases the library again.
  virtual VerifyAnswer VerifyPassword(const std::string& libraryPath) = 0;
  virtual void SetCursorVisible(bool visible) = 0;
  // Switches the screensaver-active flag on, shows the cursor and closes the window.
  virtual void CloseSaver() = 0;
};

// The slideshow window's leave logic, driving its host.
class SaverLeave {
 public:
  explicit SaverLeave(SaverLeaveHost& host) : host_(host) {}

  // A movement or button release: absorbed while allowance is left, otherwise TryCloseSaver.
  void SpendMoveAllowance();

  // A key or button press: closes at once when no password is required; otherwise shows the
  // cursor, asks the password service, closes when it may, and then restores the allowance and
  // hides the cursor again.
  void TryCloseSaver();

  int32_t MoveAllowance() const { return allowance_; }

 private:
  SaverLeaveHost& host_;
  int32_t allowance_ = kMoveAllowance;
};
