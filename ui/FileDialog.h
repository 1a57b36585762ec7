#pragma once
// The system's own file dialogs (IFileOpenDialog / IFileSaveDialog), for the forms: pick files or
// a folder to read, or name a file to write. COM must be initialised on the calling thread.
#include <windows.h>
#include <shobjidl.h>

#include <string>
#include <vector>

// Shows the dialog titled `title` over `owner`: `save` asks for one file to write (the first of
// `types` gives its default extension, `defaultName` the name offered), `folder` picks a folder,
// `several` lets the user pick several files. `startFolder` is where it opens when not empty.
// Returns the chosen paths; none when the user cancels. Fails with AppError when the system has no
// such dialog.
std::vector<std::wstring> AskForFiles(HWND owner, const wchar_t* title, bool save, bool folder,
                                      bool several, const std::vector<COMDLG_FILTERSPEC>& types,
                                      const std::wstring& startFolder,
                                      const std::wstring& defaultName = L"");
