// The window as the run's front end: the request from the fields, and the
// Windows side of what the run session shows (the inputs, the log and its
// colour, the bars and the current action, the message pump, the message boxes).
#include "app_win32/main_window.h"

#include <commctrl.h>

#include <algorithm>

#include "app_win32/run_request_fields.h"
#include "app_win32/wide_text.h"

namespace kladr::win32 {
namespace {

std::wstring FieldText(HWND field) {
  const int length = GetWindowTextLengthW(field);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(field, text.data(), length + 1)));
  return text;
}

int SpinValue(HWND field, const layout::Control& control, HWND arrows) {
  const int current = static_cast<int>(SendMessageW(arrows, UDM_GETPOS32, 0, 0));
  return SpinFieldValue(FieldText(field), control.minimum, control.maximum, current);
}

// A label's new text, painted at once over the background picture (the label
// draws a changed text straight away, without the picture behind it).
void SetLabelText(HWND label, const std::wstring& text) {
  SetWindowTextW(label, text.c_str());
  InvalidateRect(label, nullptr, TRUE);
  UpdateWindow(label);
}

}  // namespace

void MainWindow::SetTimeField(size_t slot, int value) {
  SendMessageW(upDowns_[slot], UDM_SETPOS32, 0, value);
  SetWindowTextW(Control(*kTimeFields[slot]), SpinFieldText(value).c_str());
}

void MainWindow::SettleTimeField(size_t slot) {
  const layout::Control& control = *kTimeFields[slot];
  const int value = SpinValue(Control(control), control, upDowns_[slot]);
  if (FieldText(Control(control)) != SpinFieldText(value)) SetTimeField(slot, value);
  else SendMessageW(upDowns_[slot], UDM_SETPOS32, 0, value);
}

bool MainWindow::OnTimeArrows(const NMHDR& header) {
  const auto& change = reinterpret_cast<const NMUPDOWN&>(header);
  for (size_t slot = 0; slot < kTimeFields.size(); ++slot) {
    if (change.hdr.hwndFrom != upDowns_[slot]) continue;
    // One step from what the field shows (typed or not), within the range.
    const layout::Control& control = *kTimeFields[slot];
    const int value = SpinValue(Control(control), control, upDowns_[slot]);
    SetTimeField(slot, std::clamp(value + change.iDelta, control.minimum, control.maximum));
    return true;  // the arrows' own step is not taken
  }
  return false;
}

RunRequest MainWindow::CurrentRunRequest() const {
  SYSTEMTIME date{};
  SendMessageW(Control(layout::kDateDate), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&date));
  const MomentFields moment{date.wYear, date.wMonth, date.wDay,
                            SpinValue(Control(layout::kDateHour), layout::kDateHour, upDowns_[0]),
                            SpinValue(Control(layout::kDateMin), layout::kDateMin, upDowns_[1]),
                            SpinValue(Control(layout::kDateSec), layout::kDateSec, upDowns_[2])};
  return MakeRunRequest(FieldText(Control(layout::kSourceDirectoryEdit)),
                        FieldText(Control(layout::kDestinationDirectoryEdit)), moment);
}

void MainWindow::StartRun() {
  if (session_.RunGoesOn()) return;
  // A field still being typed in shows the value the run will use.
  for (size_t slot = 0; slot < kTimeFields.size(); ++slot) SettleTimeField(slot);
  session_.Run(CurrentRunRequest(), &RunConversion);
}

void MainWindow::SwitchInputs(bool enable) {
  if (!enable) {
    // A disabled control cannot keep the focus: the window holds it during the
    // run (keys pressed meanwhile go nowhere), and the control gets it back.
    HWND focused = GetFocus();
    focusToRestore_ = nullptr;
    for (const layout::Control* input : layout::kInputControls) {
      if (focused != nullptr && focused == Control(*input)) focusToRestore_ = focused;
    }
    if (focusToRestore_ != nullptr) SetFocus(window_);
  }
  for (const layout::Control* input : layout::kInputControls) {
    EnableWindow(Control(*input), enable ? TRUE : FALSE);
  }
  for (HWND arrows : upDowns_) EnableWindow(arrows, enable ? TRUE : FALSE);
  if (enable) {
    if (focusToRestore_ != nullptr && (GetFocus() == window_ || GetFocus() == nullptr)) {
      SetFocus(focusToRestore_);
    }
    focusToRestore_ = nullptr;
  }
}

void MainWindow::ClearLog() { SetWindowTextW(Control(layout::kLogMessageDisplay), L""); }

void MainWindow::SetLogColour(ui::LogColour colour) {
  const Rgb rgb = ui::RgbOf(colour);
  if (rgb == logColour_) return;
  logColour_ = rgb;
  HBRUSH old = logBrush_;
  logBrush_ = CreateSolidBrush(RGB(rgb.red, rgb.green, rgb.blue));
  InvalidateRect(Control(layout::kLogMessageDisplay), nullptr, TRUE);
  if (old != nullptr) DeleteObject(old);
}

void MainWindow::AppendLogEntry(std::string_view text) {
  HWND log = Control(layout::kLogMessageDisplay);
  const std::wstring entry = WideFromUtf8(text);
  // The log follows the end unless the reader has scrolled up to read, or has
  // put the caret or a selection somewhere before the end.
  SCROLLINFO scroll{};
  scroll.cbSize = sizeof(scroll);
  scroll.fMask = SIF_ALL;
  const bool scrolls = GetScrollInfo(log, SB_VERT, &scroll) != FALSE && scroll.nMax >= static_cast<int>(scroll.nPage);
  const bool atBottom = !scrolls || scroll.nPos + static_cast<int>(scroll.nPage) > scroll.nMax;
  DWORD selectionStart = 0, selectionEnd = 0;
  SendMessageW(log, EM_GETSEL, reinterpret_cast<WPARAM>(&selectionStart), reinterpret_cast<LPARAM>(&selectionEnd));
  const LRESULT firstVisible = SendMessageW(log, EM_GETFIRSTVISIBLELINE, 0, 0);
  const LRESULT end = SendMessageW(log, WM_GETTEXTLENGTH, 0, 0);
  const bool following = atBottom && selectionStart == static_cast<DWORD>(end) && selectionEnd == selectionStart;
  SendMessageW(log, EM_SETSEL, end, end);
  SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(entry.c_str()));
  if (following) {
    SendMessageW(log, EM_SCROLLCARET, 0, 0);
  } else {
    SendMessageW(log, EM_SETSEL, selectionStart, selectionEnd);
    const LRESULT nowVisible = SendMessageW(log, EM_GETFIRSTVISIBLELINE, 0, 0);
    SendMessageW(log, EM_LINESCROLL, 0, firstVisible - nowVisible);
  }
}

void MainWindow::ShowCurrentAction(std::string_view text) {
  SetLabelText(Control(layout::kCurrentProgressLabel), WideFromUtf8(text));
}

void MainWindow::ShowProgressRange(ProgressBar bar, int minimum, int maximum) {
  HWND handle = Control(bar == ProgressBar::kOverall ? layout::kGlobalProgressBar
                                                     : layout::kCurrentProgressBar);
  SendMessageW(handle, PBM_SETRANGE32, minimum, std::max(minimum, maximum));
}

void MainWindow::ShowProgressPosition(ProgressBar bar, int position) {
  HWND handle = Control(bar == ProgressBar::kOverall ? layout::kGlobalProgressBar
                                                     : layout::kCurrentProgressBar);
  SendMessageW(handle, PBM_SETPOS, position, 0);
  UpdateWindow(handle);
}

void MainWindow::PumpPendingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Handed on to the main loop, which ends once the run is over.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (!HandleDialogKeys(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

bool MainWindow::AskYesNo(std::string_view caption, std::string_view question) {
  const std::wstring title = WideFromUtf8(caption);
  const std::wstring text = WideFromUtf8(question);
  return MessageBoxW(window_, text.c_str(), title.c_str(), MB_YESNO | MB_ICONWARNING) == IDYES;
}

void MainWindow::ShowError(std::string_view caption, std::string_view message) {
  const std::wstring title = WideFromUtf8(caption);
  const std::wstring text = WideFromUtf8(message);
  MessageBoxW(window_, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace kladr::win32
