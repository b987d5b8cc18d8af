// kladr-pack-gui.exe: the operator's window on Windows. Everything the program
// produces is done by the window's start button.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "app_win32/main_window.h"
#include "base/platform.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  // A window program usually starts without standard handles: the null device
  // takes their numbers, never a file the run opens.
  kladr::platform::OpenClosedStandardDescriptors();
  INITCOMMONCONTROLSEX classes{};
  classes.dwSize = sizeof(classes);
  classes.dwICC = ICC_STANDARD_CLASSES | ICC_DATE_CLASSES | ICC_UPDOWN_CLASS |
                  ICC_PROGRESS_CLASS | ICC_LINK_CLASS;
  InitCommonControlsEx(&classes);
  // The folder picker and the picture decoder are COM objects.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

  int status = 1;
  {
    kladr::win32::MainWindow window(instance);
    if (window.Create(showCommand)) {
      MSG message;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!window.HandleDialogKeys(message)) {
          TranslateMessage(&message);
          DispatchMessageW(&message);
        }
      }
      status = static_cast<int>(message.wParam);
    }
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return status;
}
