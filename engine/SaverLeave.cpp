/*
 * Decides whether input closes the saver. Movements use up allowance_ before they reach
 * TryCloseSaver, which asks the host for the password setting and, if one is required, for the
 * check, and closes unless the answer is Refused.
 */
#include <engine/SaverLeave.h>

#include <engine/SystemLibrary.h>

bool KeyTriesToClose(bool systemKey, int virtualKey, bool ctrlDown) {
  if (systemKey) return true;
  return virtualKey != kVirtualKeyTab || ctrlDown;
}

bool SpendAllowance(int32_t& allowance) {
  if (allowance <= 0) return true;
  --allowance;
  return false;
}

bool PasswordRequired(const PasswordSettingRead& setting) {
  return setting.keyOpened && setting.kind == PasswordValueKind::Dword && setting.value != 0;
}

bool SaverMayClose(VerifyAnswer answer) { return answer != VerifyAnswer::Refused; }

// With 6 left, six calls are absorbed and the seventh tries to close.
void SaverLeave::SpendMoveAllowance() {
  if (SpendAllowance(allowance_)) TryCloseSaver();
}

void SaverLeave::TryCloseSaver() {
  if (!PasswordRequired(host_.ReadPasswordSetting())) {
    host_.CloseSaver();
    return;
  }

  // Shown for the password dialog and paired with the hiding at the end, whatever the answer.
  host_.SetCursorVisible(true);
  char buffer[kSystemDirectoryBufferSize] = {};
  const uint32_t reported = host_.FetchSystemDirectory(buffer, kSystemDirectoryBufferSize);
  const auto path = SystemLibraryPathFromQuery(buffer, reported, kPasswordCheckLibrary);
  const VerifyAnswer answer = path ? host_.VerifyPassword(*path) : VerifyAnswer::LibraryMissing;
  if (SaverMayClose(answer)) host_.CloseSaver();

  // Also when the window is closing: the cursor count and the allowance end where they began.
  allowance_ = kMoveAllowance;
  host_.SetCursorVisible(false);
}
