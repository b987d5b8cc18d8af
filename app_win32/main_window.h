// The operator's window on Windows, built with the Windows API and its common
// controls from the layout both windows share: the two folders, the update
// moment (GMT), the start button, two progress bars, the current-action label
// and the run log. It is a view of the run session that both windows share
// (ui/run_session.h), which is the run's front end.
#pragma once

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app_win32/date_calendar.h"
#include "app_win32/log_text.h"
#include "app_win32/pictures.h"
#include "run/run_conversion.h"
#include "ui/main_window_layout.h"
#include "ui/run_session.h"
#include "ui/run_view.h"

namespace kladr::win32 {

class MainWindow : private ui::RunView {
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
  void PumpPendingMessages();

  // ui::RunView: what the session shows.
  void SwitchInputs(bool enable) override;
  void ClearLog() override;
  void AppendLogEntry(std::string_view entry) override;
  void SetLogColour(ui::LogColour colour) override;
  void ShowCurrentAction(std::string_view text) override;
  void ShowProgressRange(ProgressBar bar, int minimum, int maximum) override;
  void ShowProgressPosition(ProgressBar bar, int position) override;
  void ServePendingEvents() override { PumpPendingMessages(); }
  bool AskYesNo(std::string_view caption, std::string_view question) override;
  void ShowError(std::string_view caption, std::string_view message) override;
  // Once a run has left a package: its full path below the log (not in
  // log.txt, which is stored already) and the button that opens its folder.
  void ShowPackage(std::string_view logLine) override;
  void HidePackage() override;
  void CloseWindow() override { DestroyWindow(window_); }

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
  // The control that had the keyboard focus when the window was left, or when a
  // run started; it gets the focus back.
  HWND focusToRestore_ = nullptr;
  // "Открыть папку с пакетом", beside the start button; shown once a run has
  // left a package.
  HWND openFolderButton_ = nullptr;
  DateCalendar dateCalendar_;
  // The run's state, its pacing and what closing does meanwhile; it lives as
  // long as the window, across runs.
  ui::RunSession session_{*this};
};

}  // namespace kladr::win32
