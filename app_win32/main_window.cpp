/*
 * Builds and drives the operator's main window from the shared layout. Create registers the class,
 * reads dpi and the work area, and creates the window; its WM_CREATE builds the controls, sets the
 * tab order and fills in the date and time fields. Each layout control gets the id kFirstControlId
 * plus its index in layout::kControls, and Control, IdOf and ControlOfId map between layout
 * objects, ids and the handles in controls_. The static WindowProc finds the object in the
 * window's user data and hands each message to HandleMessage, which sends commands and
 * notifications on to the run, the pickers, the source menu and the links. Labels are painted over
 * the background picture held in backgroundDc_, and the log's background follows logColour_
 * through logBrush_.
 */
#include "app_win32/main_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "app_win32/folder_dialog.h"
#include "app_win32/layout_metrics.h"
#include "app_win32/resource_ids.h"
#include "app_win32/wide_text.h"
#include "base/platform.h"
#include "base/platform_shell.h"
#include "kladr_settings.h"
#include "run/update_moment.h"

// The link control's ideal size for a given width (Vista's name for the message).
#ifndef LM_GETIDEALSIZE
#define LM_GETIDEALSIZE LM_GETIDEALHEIGHT
#endif

namespace kladr::win32 {
namespace {

// Layout controls take ids from this value upward, in kControls order. ControlOfId and Control
// undo this by subtracting it, so id 1003 is kControls[3].
constexpr int kFirstControlId = 1000;
// The button that opens the package's folder, beyond the shared layout's controls.
constexpr int kOpenFolderButtonId = 2000;
constexpr const wchar_t* kOpenFolderText = L"Открыть папку с пакетом";
// There is no thick frame and no maximize box, so the window keeps the size Create computes.
// WS_CLIPCHILDREN keeps the background erase from painting over the child controls.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

COLORREF ColourRef(Rgb colour) { return RGB(colour.red, colour.green, colour.blue); }

bool IsLabel(layout::ControlKind kind) {
  return kind == layout::ControlKind::kLabel || kind == layout::ControlKind::kLinkLabel;
}

// A buffer one longer than the reported length leaves room for the terminator. It is then cut to
// the count GetWindowTextW returns, so an empty field gives an empty string.
std::wstring WindowText(HWND control) {
  const int length = GetWindowTextLengthW(control);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), length + 1)));
  return text;
}

// The date field is set only from its calendar: keys that would change the
// date in the field are swallowed; Tab, Alt+Down and F4 (the calendar) pass.
LRESULT CALLBACK DateFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR) {
  // WM_CHAR is swallowed as well as the key-downs, so typed digits never edit the field.
  if (message == WM_CHAR) return 0;
  // Only WM_KEYDOWN is filtered. Alt+Down arrives as WM_SYSKEYDOWN and reaches the picker
  // untouched, and Escape, Enter and the modifier keys pass so that dialog navigation keeps
  // working.
  if (message == WM_KEYDOWN) {
    switch (wParam) {
      case VK_TAB:
      case VK_F4:
      case VK_ESCAPE:
      case VK_RETURN:
      case VK_SHIFT:
      case VK_CONTROL:
        break;
      default:
        return 0;
    }
  }
  return DefSubclassProc(field, message, wParam, lParam);
}

// The log takes typing, but Tab moves on to the next control, and Escape does
// not close the window.
LRESULT CALLBACK LogFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR) {
  // IsDialogMessageW asks the edit what it wants before handling each key. For a pending Tab, the
  // multiline edit's claims on all keys, on Tab and on the message are removed, so the dialog
  // manager moves the focus instead of inserting a tab.
  if (message == WM_GETDLGCODE) {
    LRESULT code = DefSubclassProc(field, message, wParam, lParam);
    const auto* pending = reinterpret_cast<const MSG*>(lParam);
    if (pending != nullptr && pending->message == WM_KEYDOWN && pending->wParam == VK_TAB) {
      code &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
    }
    return code;
  }
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE) return 0;
  return DefSubclassProc(field, message, wParam, lParam);
}

// The source button opens its menu from the keyboard as a drop-down does:
// Space (the button's own click), Enter, Alt+Down or F4.
LRESULT CALLBACK SourceButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR) {
  if (message == WM_GETDLGCODE) {
    LRESULT code = DefSubclassProc(button, message, wParam, lParam);
    const auto* pending = reinterpret_cast<const MSG*>(lParam);
    // Claiming a pending Enter keeps IsDialogMessageW from treating it as a press of the default
    // button, so the key-down reaches this procedure.
    if (pending != nullptr && pending->message == WM_KEYDOWN && pending->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
    return code;
  }
  const bool opens = (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_F4)) ||
                     (message == WM_SYSKEYDOWN && wParam == VK_DOWN);
  if (opens) {
    // The message is posted rather than handled here, so the menu opens after this key message is
    // finished. It is the same BN_CLICKED that a mouse click or Space produces.
    PostMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
    return 0;
  }
  return DefSubclassProc(button, message, wParam, lParam);
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance) : instance_(instance) {}

MainWindow::~MainWindow() {
  if (backgroundDc_ != nullptr) {
    // The DC's original bitmap is put back before the DC is deleted, so background_ is no longer
    // selected into it when the loop below deletes it.
    SelectObject(backgroundDc_, backgroundDcBitmap_);
    DeleteDC(backgroundDc_);
  }
  for (HGDIOBJ object : {static_cast<HGDIOBJ>(font_), static_cast<HGDIOBJ>(logFont_),
                         static_cast<HGDIOBJ>(background_), static_cast<HGDIOBJ>(logBrush_)}) {
    if (object != nullptr) DeleteObject(object);
  }
  for (HICON icon : {folderIcon_, bigIcon_, smallIcon_}) {
    if (icon != nullptr) DestroyIcon(icon);
  }
}

bool MainWindow::Create(int showCommand) {
  bigIcon_ = static_cast<HICON>(LoadImageW(instance_, L"MAINICON", IMAGE_ICON,
                                           GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  smallIcon_ = static_cast<HICON>(LoadImageW(instance_, L"MAINICON", IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), 0));
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &MainWindow::WindowProc;
  windowClass.hInstance = instance_;
  windowClass.hIcon = bigIcon_;
  windowClass.hIconSm = smallIcon_;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = nullptr;  // WM_ERASEBKGND paints white and the picture
  windowClass.lpszClassName = kClassName;
  if (RegisterClassExW(&windowClass) == 0) return false;

  // dpi_ and logShrink_ must be set before CreateWindowExW, because WM_CREATE is sent during that
  // call and builds every control from them.
  HDC screen = GetDC(nullptr);
  dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // A zero or failed reading falls back to 96 dpi, which means no scaling.
  if (dpi_ <= 0) dpi_ = 96;

  RECT frame{0, 0, ScaleToDpi(layout::kClientWidth, dpi_), ScaleToDpi(layout::kClientHeight, dpi_)};
  // Grows the client rectangle at this dpi to the outer size, including caption and borders.
  AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
  // On a screen too low for the window (a 768-pixel laptop at 125 %), the log
  // gives way: the window keeps within the work area, caption included.
  RECT workArea{};
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0)) {
    // The height that caption and borders add. For example, an outer height of 700 for a client
    // height of 660 gives 40.
    const int frameHeight = frame.bottom - frame.top - ScaleToDpi(layout::kClientHeight, dpi_);
    logShrink_ = LogShrinkToFit(dpi_, frameHeight, workArea.bottom - workArea.top);
    // The outer height loses exactly what the log gives up.
    frame.bottom -= logShrink_;
  }
  const std::wstring caption = WideFromUtf8(layout::kCaption);
  // this travels in lpCreateParams so that WindowProc can bind the object at WM_NCCREATE.
  window_ = CreateWindowExW(0, kClassName, caption.c_str(), kWindowStyle, CW_USEDEFAULT,
                            CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                            nullptr, nullptr, instance_, this);
  if (window_ == nullptr) return false;
  // Centring comes after creation, once GetWindowRect reports the final size.
  CentreOnScreen();
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
  // The start button holds the focus first.
  SetFocus(Control(layout::kStartButton));
  return true;
}

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE is the first message that carries the create parameters. Storing the pointer here
  // lets that message and every later one, WM_CREATE included, reach HandleMessage.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* self = static_cast<MainWindow*>(create->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages that arrive before WM_NCCREATE find no object yet and get default handling.
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return self->HandleMessage(message, wParam, lParam);
}

bool MainWindow::HandleDialogKeys(MSG& message) {
  // Gives Tab, arrows, Enter and Escape the behaviour they have in a dialog. A true result means
  // the message was consumed and must not be translated or dispatched.
  return window_ != nullptr && IsDialogMessageW(window_, &message);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // The controls are created first because FormCreate sends messages to the date and time
      // fields and needs their handles.
      CreateControls();
      FormCreate();
      return 0;
    case WM_ERASEBKGND:
    case WM_PRINTCLIENT: {
      RECT client{};
      GetClientRect(window_, &client);
      // WM_PRINTCLIENT passes its target DC in wParam in the same way. Returning 1 for
      // WM_ERASEBKGND reports that the background has been painted.
      PaintBackground(reinterpret_cast<HDC>(wParam), POINT{0, 0}, client.right, client.bottom);
      return message == WM_ERASEBKGND ? 1 : 0;
    }
    case WM_CTLCOLORSTATIC: {
      const auto control = reinterpret_cast<HWND>(lParam);
      const layout::Control* spec = ControlOfId(GetDlgCtrlID(control));
      // Only labels and links get the picture painted behind them. Any other static-colour request
      // falls through to default handling.
      if (spec != nullptr && IsLabel(spec->kind)) {
        return reinterpret_cast<LRESULT>(OnLabelColour(reinterpret_cast<HDC>(wParam), control));
      }
      break;
    }
    case WM_CTLCOLORBTN:
      // Buttons are treated like labels: the part of the picture under them is painted, and they
      // get a hollow brush.
      return reinterpret_cast<LRESULT>(
          OnLabelColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_CTLCOLOREDIT:
      // Only the log's background follows the run's outcome. logBrush_ fills the parts of the edit
      // that hold no text, so it has to match logColour_.
      if (reinterpret_cast<HWND>(lParam) == Control(layout::kLogMessageDisplay)) {
        const auto dc = reinterpret_cast<HDC>(wParam);
        SetBkColor(dc, ColourRef(logColour_));
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(logBrush_);
      }
      break;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_ACTIVATE:
      // A window that is not a dialog keeps its own keyboard focus across switches.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focused = GetFocus();
        // Only a focus inside this window is remembered, so returning here never focuses another
        // program's window.
        if (focused != nullptr && IsChild(window_, focused)) focusToRestore_ = focused;
      } else if (focusToRestore_ != nullptr && IsWindowEnabled(focusToRestore_)) {
        SetFocus(focusToRestore_);
        return 0;
      }
      break;
    case WM_CLOSE:
      // During a run, the run stops at its next breath, removing what it
      // wrote, and the window closes when it has ended.
      if (session_.RequestClose() == ui::CloseAnswer::kCloseNow) DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      // Ends the message loop in WinMain with exit code 0.
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void MainWindow::CreateControls() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  // Controls use the system's message font. The log uses the same face at the layout's height,
  // given as a negative value so that it means a character height in pixels.
  font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  LOGFONTW logFont = metrics.lfMessageFont;
  logFont.lfHeight = -ScaleToDpi(layout::kLogFontHeight, dpi_);
  logFont_ = CreateFontIndirectW(&logFont);

  // The picture goes through CompositeOnWhite and BitmapOf once, then stays selected in a memory
  // DC, so each paint is a single BitBlt.
  if (std::optional<Picture> picture = LoadPngResource(instance_, KLADR_RES_BACKGROUND_PNG)) {
    CompositeOnWhite(*picture);
    background_ = BitmapOf(*picture);
    // The size is recorded even if the bitmap could not be made; PaintBackground draws only when
    // backgroundDc_ exists.
    backgroundSize_ = {picture->width, picture->height};
    if (background_ != nullptr) {
      backgroundDc_ = CreateCompatibleDC(nullptr);
      // The DC's original bitmap is kept so the destructor can put it back.
      backgroundDcBitmap_ = SelectObject(backgroundDc_, background_);
    }
  }
  if (std::optional<Picture> picture = LoadPngResource(instance_, KLADR_RES_FOLDER_PNG)) {
    // If the picture fails to load, folderIcon_ stays unset and picture buttons get no image.
    folderIcon_ = IconOf(*picture);
  }
  // The brush is created in the starting logColour_; WM_CTLCOLOREDIT hands it out as the log's
  // background.
  logBrush_ = CreateSolidBrush(ColourRef(logColour_));

  for (size_t i = 0; i < kControlCount; ++i) {
    // Index i in kControls becomes id kFirstControlId + i. A kPicture entry leaves a null handle
    // at its index.
    controls_[i] = CreateControl(*layout::kControls[i], kFirstControlId + static_cast<int>(i));
  }
  // As wide and high as the start button, on its line at the right edge; hidden
  // until a run leaves a package.
  const layout::Control& start = layout::kStartButton;
  // The button is created without WS_VISIBLE and is kept outside controls_, so OnCommand checks
  // its id kOpenFolderButtonId directly.
  openFolderButton_ = CreateWindowExW(
      0, WC_BUTTONW, kOpenFolderText, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON,
      ScaleToDpi(layout::kRightEdge - start.width, dpi_), ScaleToDpi(start.top, dpi_), ScaleToDpi(start.width, dpi_),
      ScaleToDpi(start.height, dpi_), window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kOpenFolderButtonId)),
      instance_, nullptr);
  if (openFolderButton_ != nullptr) SendMessageW(openFolderButton_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  // Runs only after every control and the folder button exist, because it reorders their handles.
  ApplyTabOrder();
}

HWND MainWindow::CreateControl(const layout::Control& control, int id) {
  using layout::ControlKind;
  // Each created control starts at its layout place with the log shrink already applied; labels
  // are then resized to their text below.
  const PixelRect place = ControlRect(control, dpi_, logShrink_);
  const std::wstring text = WideFromUtf8(ControlText(control));
  const wchar_t* className = nullptr;
  DWORD style = WS_CHILD | WS_VISIBLE;
  DWORD extendedStyle = 0;
  int width = place.width;
  std::wstring windowText = text;
  switch (control.kind) {
    case ControlKind::kPicture:
      // The background picture is painted by the window itself, beneath the rest.
      return nullptr;
    case ControlKind::kPictureButton:
      className = WC_BUTTONW;
      style |= BS_PUSHBUTTON | BS_ICON;
      break;
    case ControlKind::kLabel:
      // Never wrapped: a label that sizes itself is exactly its text wide (a
      // right-anchored one placed from the right edge), and a wrapped line
      // would lose its last words below the label's one line.
      className = WC_STATICW;
      style |= SS_NOPREFIX | SS_LEFTNOWORDWRAP;
      break;
    case ControlKind::kLinkLabel:
      className = WC_LINK;
      // Right-anchored link text is right-aligned inside its box.
      if (control.sizing == layout::Sizing::kToTextRightAnchored) style |= LWS_RIGHT;
      // The tags make the whole text a single link. PlaceSizedToText measures the bare text,
      // without the tags.
      windowText = L"<a>" + text + L"</a>";
      break;
    case ControlKind::kPushButton:
      className = WC_BUTTONW;
      style |= WS_TABSTOP | BS_PUSHBUTTON;
      break;
    case ControlKind::kLineEdit:
      className = WC_EDITW;
      style |= WS_TABSTOP | ES_AUTOHSCROLL;
      extendedStyle = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::kLogEdit:
      className = WC_EDITW;
      style |= WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
      extendedStyle = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::kDateEdit:
      className = DATETIMEPICK_CLASSW;
      style |= WS_TABSTOP | DTS_SHORTDATEFORMAT;
      // The date picker is made wider than the text area the layout gives, by the width of the
      // drop-down button.
      width = place.width + ScaleToDpi(layout::kDateButtonWidth, dpi_);
      break;
    case ControlKind::kSpinEdit:
      className = WC_EDITW;
      style |= WS_TABSTOP | ES_NUMBER;
      extendedStyle = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::kProgressBar:
      className = PROGRESS_CLASSW;
      break;
  }
  HWND handle = CreateWindowExW(extendedStyle, className, windowText.c_str(), style, place.left,
                                place.top, width, place.height, window_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  // A control that fails to create stays null in controls_, and later lookups through Control
  // return null for it.
  if (handle == nullptr) return nullptr;
  SendMessageW(handle, WM_SETFONT,
               reinterpret_cast<WPARAM>(control.kind == ControlKind::kLogEdit ? logFont_ : font_), FALSE);
  switch (control.kind) {
    case ControlKind::kPictureButton:
      if (folderIcon_ != nullptr) {
        SendMessageW(handle, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(folderIcon_));
      }
      // Matched by address: only this picture button joins the tab order and opens its menu from
      // the keyboard.
      if (&control == &layout::kShowSourceDialogButton) {
        // In the tab order (after the source field): its menu is the way to an archive.
        SetWindowLongPtrW(handle, GWL_STYLE, GetWindowLongPtrW(handle, GWL_STYLE) | WS_TABSTOP);
        SetWindowSubclass(handle, &SourceButtonProc, 1, 0);
      }
      break;
    case ControlKind::kLabel:
    case ControlKind::kLinkLabel:
      // Labels are measured only after WM_SETFONT above, because their width depends on the font.
      PlaceSizedToText(control);
      break;
    case ControlKind::kLogEdit:
      SendMessageW(handle, EM_SETLIMITTEXT, 0, 0);  // no limit: a full run logs a lot
      SetWindowSubclass(handle, &LogFieldProc, 1, 0);
      break;
    case ControlKind::kDateEdit:
      SetWindowSubclass(handle, &DateFieldProc, 1, 0);
      break;
    case ControlKind::kSpinEdit: {
      // The arrows get no id and no size of their own. UDS_ALIGNRIGHT lets UDM_SETBUDDY place them
      // against the field's right side.
      HWND arrows = CreateWindowExW(0, UPDOWN_CLASSW, nullptr,
                                    // The window writes the field's text itself (two digits).
                                    WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_ARROWKEYS |
                                        UDS_NOTHOUSANDS | UDS_HOTTRACK,
                                    0, 0, 0, 0, window_, nullptr, instance_, nullptr);
      SendMessageW(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(handle), 0);
      SendMessageW(arrows, UDM_SETRANGE32, control.minimum, control.maximum);
      // Matched by address against kTimeFields, so upDowns_[slot] belongs to the field in the same
      // slot.
      for (size_t slot = 0; slot < kTimeFields.size(); ++slot) {
        if (&control == kTimeFields[slot]) upDowns_[slot] = arrows;
      }
      break;
    }
    case ControlKind::kProgressBar:
      SendMessageW(handle, PBM_SETRANGE32, control.minimum, control.maximum);
      SendMessageW(handle, PBM_SETPOS, 0, 0);
      break;
    default:
      break;
  }
  return handle;
}

void MainWindow::PlaceSizedToText(const layout::Control& control) {
  HWND handle = controls_[static_cast<size_t>(IdOf(control) - kFirstControlId)];
  // During CreateControl the handle is not yet stored in controls_, because that array is filled
  // after CreateControl returns, so the lookup by id covers that first call.
  if (handle == nullptr) handle = GetDlgItem(window_, IdOf(control));
  // Fixed-size controls keep their layout place.
  if (handle == nullptr || control.sizing == layout::Sizing::kFixed) return;
  const std::wstring text = WideFromUtf8(ControlText(control));
  // Measured in the font the control draws with, on its own device context:
  // the width and height of the one line as the control lays it out.
  auto font = reinterpret_cast<HFONT>(SendMessageW(handle, WM_GETFONT, 0, 0));
  HDC dc = GetDC(handle);
  // Measures with the control's own font, or with the window font if the control reports none.
  HGDIOBJ old = SelectObject(dc, font != nullptr ? font : font_);
  RECT bounds{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
  int width = bounds.right - bounds.left;
  int height = bounds.bottom - bounds.top;
  // The last glyph may reach past its advance (italic and some hinted fonts).
  ABC last{};
  // A negative C width means the last glyph overhangs its advance. Subtracting it adds that
  // overhang, so C = -2 widens 100 to 102.
  if (!text.empty() && GetCharABCWidthsW(dc, text.back(), text.back(), &last) && last.abcC < 0) {
    width -= last.abcC;
  }
  SelectObject(dc, old);
  ReleaseDC(handle, dc);
  if (control.kind == layout::ControlKind::kLinkLabel) {
    // The link control adds its own margins: take the size it asks for.
    SIZE ideal{};
    // The link is offered four times the measured width, so it should not need to wrap when
    // reporting its ideal size. It grows only if it asks for more than was measured.
    if (SendMessageW(handle, LM_GETIDEALSIZE, static_cast<WPARAM>(width * 4), reinterpret_cast<LPARAM>(&ideal)) > 0) {
      width = std::max<int>(width, ideal.cx);
      height = std::max<int>(height, ideal.cy);
    }
  }
  // A pixel to spare for antialiased edges.
  const PixelRect place = SizedToText(control, width + 1, height, dpi_, logShrink_);
  MoveWindow(handle, place.left, place.top, place.width, place.height, FALSE);
}

void MainWindow::ApplyTabOrder() {
  // The tab order among the controls is their order on the window's z-axis.
  std::vector<const layout::Control*> order;
  for (const layout::Control* control : layout::kControls) {
    // A negative tabIndex leaves the control out of the ordering.
    if (control->tabIndex >= 0) order.push_back(control);
  }
  std::sort(order.begin(), order.end(),
            [](const layout::Control* a, const layout::Control* b) { return a->tabIndex < b->tabIndex; });
  // Starts at HWND_TOP, then inserts each handle right after the previous one, so the z-order
  // follows tabIndex from lowest to highest.
  HWND previous = HWND_TOP;
  for (const layout::Control* control : order) {
    HWND handle = Control(*control);
    // Controls without a window, such as the picture or a control whose creation failed, are
    // skipped.
    if (handle == nullptr) continue;
    SetWindowPos(handle, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = handle;
    // The folder's button comes right after the start button, the source
    // button (its menu) right after the source field.
    HWND follower = nullptr;
    if (control == &layout::kStartButton) follower = openFolderButton_;
    if (control == &layout::kSourceDirectoryEdit) follower = Control(layout::kShowSourceDialogButton);
    if (follower != nullptr) {
      // The follower goes directly after its leader, and the next control in the order goes after
      // the follower.
      SetWindowPos(follower, handle, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      previous = follower;
    }
  }
}

void MainWindow::FormCreate() {
  // The proposed update moment is the current GMT moment, whatever the local
  // time zone; the milliseconds are dropped.
  const DateTimeParts now = platform::UtcNow();
  // The date field offers only the dates a package can carry.
  SYSTEMTIME range[2]{};
  // Limits the calendar to dates from FirstMomentDate through LastMomentDate. Only year, month and
  // day are copied; the other fields of SYSTEMTIME stay zero.
  const DateTimeParts bounds[2] = {FirstMomentDate(), LastMomentDate()};
  for (int i = 0; i < 2; ++i) {
    range[i].wYear = static_cast<WORD>(bounds[i].year);
    range[i].wMonth = static_cast<WORD>(bounds[i].month);
    range[i].wDay = static_cast<WORD>(bounds[i].day);
  }
  SendMessageW(Control(layout::kDateDate), DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range));
  SYSTEMTIME date{};
  date.wYear = static_cast<WORD>(now.year);
  date.wMonth = static_cast<WORD>(now.month);
  date.wDay = static_cast<WORD>(now.day);
  SendMessageW(Control(layout::kDateDate), DTM_SETSYSTEMTIME, GDT_VALID,
               reinterpret_cast<LPARAM>(&date));
  // Slots 0, 1 and 2 receive the hour, minute and second in this order.
  SetTimeField(0, now.hour);
  SetTimeField(1, now.minute);
  SetTimeField(2, now.second);
}

void MainWindow::CentreOnScreen() {
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  RECT frame{};
  GetWindowRect(window_, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // Centred in the work area rather than the whole screen. For example, a 1280×720 work area at
  // the origin and an 800×600 window put the window at 240, 60.
  SetWindowPos(window_, nullptr, area.left + (area.right - area.left - width) / 2,
               area.top + (area.bottom - area.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND MainWindow::Control(const layout::Control& control) const {
  const int id = IdOf(control);
  // A layout object that is not in kControls gives null rather than an index outside controls_.
  return id < 0 ? nullptr : controls_[static_cast<size_t>(id - kFirstControlId)];
}

int MainWindow::IdOf(const layout::Control& control) const {
  for (size_t i = 0; i < kControlCount; ++i) {
    // The search compares addresses, so a copy of a layout Control never matches.
    if (layout::kControls[i] == &control) return kFirstControlId + static_cast<int>(i);
  }
  return -1;
}

const layout::Control* MainWindow::ControlOfId(int id) const {
  const int index = id - kFirstControlId;
  // Ids outside the layout's range, such as kOpenFolderButtonId or the id-less arrows, give null.
  if (index < 0 || index >= static_cast<int>(kControlCount)) return nullptr;
  return layout::kControls[index];
}

void MainWindow::OnCommand(int id, int code) {
  const layout::Control* control = ControlOfId(id);
  // When a time field loses focus, its slot is settled. Focus losses from other controls are
  // ignored.
  if (code == EN_KILLFOCUS) {
    for (size_t slot = 0; slot < kTimeFields.size(); ++slot) {
      if (control == kTimeFields[slot]) SettleTimeField(slot);
    }
    return;
  }
  if (code != BN_CLICKED) return;
  if (id == kOpenFolderButtonId) {
    const std::string& package = session_.PackagePath();
    // Does nothing while the session knows no package path.
    if (!package.empty()) platform::ShowInFileManager(platform::PathFromUtf8(package));
  } else if (control == &layout::kStartButton) {
    StartRun();
  } else if (control == &layout::kShowSourceDialogButton) {
    ShowSourceChoice();
  } else if (control == &layout::kShowDestinationDialogButton) {
    ShowFolderDialog(layout::kDestinationDirectoryEdit);
  }
}

LRESULT MainWindow::OnNotify(const NMHDR& header) {
  // OnTimeArrows receives the arrows' step. A TRUE result stops the up-down from changing its own
  // position.
  if (header.code == UDN_DELTAPOS) return OnTimeArrows(header) ? TRUE : FALSE;
  // Opening and closing of the calendar are passed to dateCalendar_, and only for the layout's
  // date field.
  if (header.code == DTN_DROPDOWN || header.code == DTN_CLOSEUP) {
    if (header.hwndFrom == Control(layout::kDateDate)) {
      if (header.code == DTN_DROPDOWN) {
        dateCalendar_.Opened(header.hwndFrom);
      } else {
        dateCalendar_.Closed(header.hwndFrom);
      }
    }
    return 0;
  }
  // Links report a mouse click as NM_CLICK and keyboard activation as NM_RETURN, and both open the
  // address.
  if (header.code != NM_CLICK && header.code != NM_RETURN) return 0;
  const layout::Control* control = ControlOfId(static_cast<int>(header.idFrom));
  if (control == &layout::kLclInfoUrlLabel) {
    OpenAddress(kToolkitUrl);
  } else if (control == &layout::kCopyrightUrlLabel) {
    OpenAddress(settings::kMakerUrl);
  }
  return 0;
}

HBRUSH MainWindow::OnLabelColour(HDC dc, HWND label) {
  // Labels and links stand on the background picture: the part of it beneath
  // the label goes into the label first, and the label then draws its text
  // over it with a hollow brush.
  RECT place{};
  GetWindowRect(label, &place);
  // The screen rectangle is converted to client coordinates, so its corner tells which part of the
  // picture lies under the label.
  MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&place), 2);
  PaintBackground(dc, POINT{place.left, place.top}, place.right - place.left,
                  place.bottom - place.top);
  SetBkMode(dc, TRANSPARENT);
  // NULL_BRUSH leaves the picture that was just painted in place.
  return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

void MainWindow::PaintBackground(HDC dc, POINT origin, int width, int height) {
  RECT area{0, 0, width, height};
  // White first covers every part the picture does not reach.
  FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (backgroundDc_ == nullptr) return;
  // Unscaled from the top-left corner of the client area; white beyond it.
  const int shownWidth = std::min<int>(width, backgroundSize_.cx - origin.x);
  const int shownHeight = std::min<int>(height, backgroundSize_.cy - origin.y);
  if (shownWidth > 0 && shownHeight > 0) {
    BitBlt(dc, 0, 0, shownWidth, shownHeight, backgroundDc_, origin.x, origin.y, SRCCOPY);
  }
}

void MainWindow::ShowFolderDialog(const layout::Control& edit) {
  HWND field = Control(edit);
  // The picker opens at the field's current text. Cancelling leaves the field as it was.
  if (std::optional<std::wstring> chosen = PickFolder(window_, WindowText(field))) {
    SetWindowTextW(field, chosen->c_str());
  }
}

void MainWindow::ShowSourceChoice() {
  enum : UINT_PTR { kFolder = 1, kArchive = 2 };
  RECT button{};
  GetWindowRect(Control(layout::kShowSourceDialogButton), &button);
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, kFolder, L"&Папка…");
  AppendMenuW(menu, MF_STRING, kArchive, L"&Архив…");
  // The menu takes the keyboard only while its owner is in front.
  SetForegroundWindow(window_);
  // TPM_RETURNCMD returns the chosen item instead of posting WM_COMMAND, and returns 0 when the
  // menu is dismissed, which matches neither choice. The menu drops from the button's bottom-left
  // corner.
  const UINT_PTR choice = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN,
                                         button.left, button.bottom, 0, window_, nullptr);
  DestroyMenu(menu);
  HWND field = Control(layout::kSourceDirectoryEdit);
  std::optional<std::wstring> chosen;
  if (choice == kFolder) chosen = PickFolder(window_, WindowText(field));
  if (choice == kArchive) chosen = PickArchive(window_, WindowText(field));
  if (chosen) SetWindowTextW(field, chosen->c_str());
}

void MainWindow::ShowPackage(std::string_view logLine) {
  HWND log = Control(layout::kLogMessageDisplay);
  const std::wstring line = WideFromUtf8(logLine);
  // The caret moves to the end, so EM_REPLACESEL appends the line and EM_SCROLLCARET brings it
  // into view.
  const LRESULT end = SendMessageW(log, WM_GETTEXTLENGTH, 0, 0);
  SendMessageW(log, EM_SETSEL, end, end);
  SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
  SendMessageW(log, EM_SCROLLCARET, 0, 0);
  // The folder button becomes visible only here, once a run has left a package.
  ShowWindow(openFolderButton_, SW_SHOW);
}

void MainWindow::HidePackage() {
  // The focus moves to the start button before the folder button is hidden, so it is not left on a
  // hidden control.
  if (GetFocus() == openFolderButton_) SetFocus(Control(layout::kStartButton));
  ShowWindow(openFolderButton_, SW_HIDE);
}

void MainWindow::OpenAddress(const char* utf8Address) {
  const std::wstring address = WideFromUtf8(utf8Address);
  // The shell opens the address with its default handler; the result is not checked.
  ShellExecuteW(window_, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace kladr::win32
