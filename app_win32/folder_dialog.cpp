/*
 * Lets the operator pick a folder or a release archive through the shell's open dialog and returns
 * the chosen file system path. Each picker creates a dialog, adds its options to the defaults,
 * opens at a start location, shows it and then releases it. Either picker returns nothing when the
 * dialog cannot be created or the operator cancels.
 */
#include "app_win32/folder_dialog.h"

#include <shlobj.h>
#include <shobjidl.h>

namespace kladr::win32 {
namespace {

// Releases a COM pointer and nulls it, so a null or already released pointer is left alone.
template <typename Interface>
void Release(Interface*& pointer) {
  if (pointer != nullptr) pointer->Release();
  pointer = nullptr;
}

void OpenAt(IFileOpenDialog* dialog, const std::wstring& folder) {
  // An empty folder, or one the shell cannot parse, leaves the dialog at its default folder.
  if (folder.empty()) return;
  IShellItem* start = nullptr;
  if (SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_PPV_ARGS(&start)))) {
    dialog->SetFolder(start);
  }
  Release(start);
}

// Shows the dialog and takes the file system path of what was chosen.
std::optional<std::wstring> ShowAndTake(IFileOpenDialog* dialog, HWND owner) {
  std::optional<std::wstring> chosen;
  IShellItem* result = nullptr;
  // Show fails when the operator cancels, so a cancel gives an empty result.
  if (SUCCEEDED(dialog->Show(owner)) && SUCCEEDED(dialog->GetResult(&result))) {
    PWSTR path = nullptr;
    if (SUCCEEDED(result->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      // The path is copied into the result before the shell's string is freed.
      chosen = path;
      CoTaskMemFree(path);
    }
  }
  Release(result);
  return chosen;
}

IFileOpenDialog* NewOpenDialog() {
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) {
    return nullptr;
  }
  return dialog;
}

}  // namespace

std::optional<std::wstring> PickFolder(HWND owner, const std::wstring& startFolder) {
  IFileOpenDialog* dialog = NewOpenDialog();
  if (dialog == nullptr) return std::nullopt;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // FOS_FORCEFILESYSTEM keeps the choice to items that have the SIGDN_FILESYSPATH path ShowAndTake
  // reads.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  OpenAt(dialog, startFolder);
  std::optional<std::wstring> chosen = ShowAndTake(dialog, owner);
  Release(dialog);
  return chosen;
}

std::optional<std::wstring> PickArchive(HWND owner, const std::wstring& startText) {
  IFileOpenDialog* dialog = NewOpenDialog();
  if (dialog == nullptr) return std::nullopt;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST);
  dialog->SetTitle(L"Архив выпуска КЛАДР");
  const COMDLG_FILTERSPEC kinds[] = {{L"Архивы выпуска (*.7z, *.zip, *.rar)", L"*.7z;*.zip;*.rar"},
                                     {L"Все файлы (*.*)", L"*.*"}};
  dialog->SetFileTypes(2, kinds);
  // Where the field points: a folder opens as itself, a file in its folder.
  const DWORD kind = startText.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(startText.c_str());
  if (kind != INVALID_FILE_ATTRIBUTES && (kind & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    OpenAt(dialog, startText);
  } else if (kind != INVALID_FILE_ATTRIBUTES) {
    // For example, "C:\data\kladr.7z" opens at "C:\data\" with "kladr.7z" in the name box. A path
    // with no slash opens at the default.
    const size_t slash = startText.find_last_of(L"\\/");
    if (slash != std::wstring::npos) {
      OpenAt(dialog, startText.substr(0, slash + 1));
      dialog->SetFileName(startText.substr(slash + 1).c_str());
    }
  }
  std::optional<std::wstring> chosen = ShowAndTake(dialog, owner);
  Release(dialog);
  return chosen;
}

}  // namespace kladr::win32
