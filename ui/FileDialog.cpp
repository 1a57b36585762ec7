/*
 * Sets up one COM file dialog, shows it and gathers the chosen file system paths. An open dialog
 * answers with an array of items, a save dialog with a single one. Cancelling makes Show return a
 * failure code, which leaves the list empty. The interface pointers are raw, so each is released
 * by hand after its last use.
 */
#include "ui/FileDialog.h"

#include "base/AppError.h"

std::vector<std::wstring> AskForFiles(HWND owner, const wchar_t* title, bool save, bool folder,
                                      bool several, const std::vector<COMDLG_FILTERSPEC>& types,
                                      const std::wstring& startFolder,
                                      const std::wstring& defaultName) {
  std::vector<std::wstring> chosen;
  IFileDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr,
                              CLSCTX_INPROC_SERVER,
                              save ? IID_IFileSaveDialog : IID_IFileOpenDialog,
                              reinterpret_cast<void**>(&dialog)))) {
    throw AppError("the system's file dialog is not available");
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // Added to the dialog's default options; it limits choices to items with a file system path,
  // which addItem asks for.
  options |= FOS_FORCEFILESYSTEM;
  if (folder) options |= FOS_PICKFOLDERS;
  if (several) options |= FOS_ALLOWMULTISELECT;
  if (save) options |= FOS_OVERWRITEPROMPT;
  dialog->SetOptions(options);
  dialog->SetTitle(title);
  if (!types.empty()) dialog->SetFileTypes(static_cast<UINT>(types.size()), types.data());
  // Skips the leading "*." of the pattern, so "*.txt" gives "txt"; the first type must therefore
  // start with a single pattern of that form.
  if (save && !types.empty()) dialog->SetDefaultExtension(types.front().pszSpec + 2);
  if (!defaultName.empty()) dialog->SetFileName(defaultName.c_str());
  IShellItem* start = nullptr;
  if (!startFolder.empty() &&
      SUCCEEDED(SHCreateItemFromParsingName(startFolder.c_str(), nullptr, IID_IShellItem,
                                            reinterpret_cast<void**>(&start)))) {
    // SetFolder overrides the folder the dialog remembers from its last use. A start folder the
    // shell cannot parse is passed over.
    dialog->SetFolder(start);
    start->Release();
  }
  auto addItem = [&](IShellItem* item) {
    PWSTR path = nullptr;
    if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      chosen.push_back(path);
      CoTaskMemFree(path);
    }
  };
  if (SUCCEEDED(dialog->Show(owner))) {
    IShellItemArray* items = nullptr;
    IShellItem* item = nullptr;
    // The downcast is valid because the object was created as IFileOpenDialog whenever save is
    // false.
    if (!save && SUCCEEDED(static_cast<IFileOpenDialog*>(dialog)->GetResults(&items))) {
      DWORD count = 0;
      items->GetCount(&count);
      for (DWORD i = 0; i < count; ++i) {
        if (SUCCEEDED(items->GetItemAt(i, &item))) {
          addItem(item);
          item->Release();
        }
      }
      items->Release();
    } else if (SUCCEEDED(dialog->GetResult(&item))) {
      addItem(item);
      item->Release();
    }
  }
  dialog->Release();
  return chosen;
}

