// The operator's window on Windows, built with the Windows API and its common
// controls from the layout both windows share: the two folders, the update
// moment (GMT), the start button, two progress bars, the current-action label
// and the run log. It is the run's front end (RunObserver).
#pragma once

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app_win32/date_calendar.h"
#include "app_win32/log_text.h"
#include "app_win32/message_pacer.h"
#include "app_win32/pictures.h"
#include "run/run_conversion.h"
#include "ui/main_window_layout.h"

namespace kladr::win32 {

class MainWindow : private RunObserver {
 public:
  static constexpr wchar_t kClassName[] = L"KladrPackMainWindow";

  explicit MainWindow(HINSTANCE instance);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window, centred on the screen, and shows it.
  bool Create(int showCommand);
  HWND Handle() const { return window_; }
  // Tab, Shift+Tab and the buttons' keys among the controls; true when handled.
  bool HandleDialogKeys(MSG& message);

 private:
  static constexpr size_t kControlCount = std::size(layout::kControls);
  // The hour, minute and second fields, in the order of upDowns_.
  static constexpr std::array<const layout::Control*, 3> kTimeFields{&layout::kDateHour, &layout::kDateMin,
                                                                     &layout::kDateSec};

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void CreateControls();
  HWND CreateControl(const layout::Control& control, int id);
  void ApplyTabOrder();
  void PlaceSizedToText(const layout::Control& control);
  // The proposed moment (current GMT) and the start texts.
  void FormCreate();
  void CentreOnScreen();

  HWND Control(const layout::Control& control) const;
  int IdOf(const layout::Control& control) const;
  const layout::Control* ControlOfId(int id) const;

  void OnCommand(int id, int code);
  LRESULT OnNotify(const NMHDR& header);
  HBRUSH OnLabelColour(HDC dc, HWND label);
  // The background picture (over white) into `dc`, whose origin lies at `origin`
  // of the client area, over `width` x `height` pixels.
  void PaintBackground(HDC dc, POINT origin, int width, int height);

  void ShowFolderDialog(const layout::Control& edit);
  // The source button's menu: the release's folder ("Папка…") or its archive
  // ("Архив…"), each with its picker.
  void ShowSourceChoice();
  void OpenAddress(const char* utf8Address);

  // The hour, minute or second field (0, 1, 2) showing `value`, the arrows at it.
  void SetTimeField(size_t slot, int value);
  // The field shows the value it stands for: its number held to the range, or
  // the last valid value when it holds none.
  void SettleTimeField(size_t slot);
  bool OnTimeArrows(const NMHDR& header);  // UDN_DELTAPOS
  RunRequest CurrentRunRequest() const;
  void StartRun();
  void EnableInputControls(bool enable);
  void SetLogColour(Rgb colour);
  void ClearLog();
  void PumpPendingMessages();

  // RunObserver.
  void OnLogMessage(std::string_view text, bool isError) override;
  void OnCurrentAction(std::string_view text) override;
  void OnProgressRange(ProgressBar bar, int minimum, int maximum) override;
  void OnProgressPosition(ProgressBar bar, int position) override;
  void Breathe() override;
  // The window was closed during the run: the run stops, then the window closes.
  bool StopRequested() override { return closeAfterRun_; }
  bool ConfirmOverwrite(std::string_view question) override;
  void OnPackageComplete(std::string_view path) override { packagePath_ = path; }

  // Once a run has left a package: its full path below the log (not in
  // log.txt, which is stored already) and the button that opens its folder.
  void ShowPackage();
  void HidePackage();

  HINSTANCE instance_;
  HWND window_ = nullptr;
  int dpi_ = 96;
  int logShrink_ = 0;  // pixels the log gives up for the window to fit the screen
  std::array<HWND, kControlCount> controls_{};
  // The up-down arrows of the three spin edits (hour, minute, second).
  std::array<HWND, 3> upDowns_{};
  HFONT font_ = nullptr;
  HFONT logFont_ = nullptr;
  HBITMAP background_ = nullptr;
  SIZE backgroundSize_{};
  // Holds the background picture for drawing it beneath the window and the labels.
  HDC backgroundDc_ = nullptr;
  HGDIOBJ backgroundDcBitmap_ = nullptr;
  HICON folderIcon_ = nullptr;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  Rgb logColour_ = kLogWhite;
  HBRUSH logBrush_ = nullptr;
  MessagePacer pacer_;
  bool running_ = false;
  bool closeAfterRun_ = false;
  // The control that had the keyboard focus when the window was left, or when a
  // run started; it gets the focus back.
  HWND focusToRestore_ = nullptr;
  // "Открыть папку с пакетом", beside the start button; shown once a run has
  // left a package.
  HWND openFolderButton_ = nullptr;
  std::string packagePath_;  // full path of the package the last run left (UTF-8)
  DateCalendar dateCalendar_;
};

}  // namespace kladr::win32
