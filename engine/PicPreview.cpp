#include "engine/PicPreview.h"

#include <windows.h>

#include <optional>
#include <string>

#include "engine/PicInit.h"
#include "engine/SystemLibrary.h"
#include "engine/SystemLibrary_win.h"

namespace {

// The path of a library in the system directory, or nothing when the directory is not known.
std::optional<std::string> SystemLibrary(const char* fileName) {
  char buffer[kSystemDirectoryBufferSize] = {};
  UINT reported = GetSystemDirectoryA(buffer, kSystemDirectoryBufferSize);
  return SystemLibraryPathFromQuery(buffer, reported, fileName);
}

}  // namespace

void ChangePassword() {
  using PwdChangePasswordFn = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, LPVOID);
  std::optional<std::string> path = SystemLibrary(kPasswordChangeLibrary);
  if (!path) return;
  HMODULE library = LoadSystemLibrary(*path);
  if (!library) return;
  auto change = reinterpret_cast<PwdChangePasswordFn>(
      reinterpret_cast<void*>(GetProcAddress(library, "PwdChangePasswordA")));
  if (change) {
    // The handle travels as a 32-bit value on the command line; sign-extend it back to a handle.
    HWND parent = reinterpret_cast<HWND>(static_cast<INT_PTR>(RunState::ParentWindow()));
    change("SCRSAVE", parent, 0, nullptr);
  }
  FreeLibrary(library);
}

void PreviewLoop() {
  // The preview is not drawn yet: the mode ends at once without showing anything.
}
