// kladr-pack-gui.exe driven as an operator drives it, from the keyboard only:
// the program is started, its window found by its caption, Tab leads to the
// destination and the source fields, the folders are typed in, and the start
// button is pressed. The package, the log and its colour are checked, and a
// second start must ask before the package is replaced. Also: closing during a
// run, time fields typed out of range, a package another program holds open, and
// the date taken from the calendar turned to another month.
//
// Needs a desktop to draw on (Wine on a virtual X display); see
// scripts/windows/window_test.sh.
//   KLADR_WINDOW_TEST_DIR  folder for the release and the package (as Windows sees it)
//   KLADR_WINDOW_PROGRAM   the program (default: kladr-pack-gui.exe beside tests/)
//   KLADR_WINDOW_SCREENSHOT  a .bmp file to receive the window after the first run
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app_win32/layout_metrics.h"
#include "app_win32/wide_text.h"
#include "tests/support/archive_reader.h"
#include "tests/support/release_archive.h"
#include "tests/support/release_fixture.h"
#include "ui/main_window_layout.h"

namespace kladr::win32 {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kPatience = 60s;

// Waits until `done` holds; false when it never did.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds patience = kPatience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

std::wstring EnvironmentText(const wchar_t* name) {
  wchar_t buffer[4096];
  const DWORD length = GetEnvironmentVariableW(name, buffer, 4096);
  return length > 0 && length < 4096 ? std::wstring(buffer, length) : std::wstring();
}

// The text of a control in another process (WM_GETTEXT crosses processes).
std::wstring TextOf(HWND control) {
  const auto length = SendMessageW(control, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const auto copied = SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(copied));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[128] = {};
  GetClassNameW(window, name, 128);
  return name;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND w, LPARAM data) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

RECT PlaceInParent(HWND control) {
  RECT place{};
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

void SendKeys(const std::vector<INPUT>& keys) {
  std::vector<INPUT> copy = keys;
  SendInput(static_cast<UINT>(copy.size()), copy.data(), sizeof(INPUT));
}

INPUT Key(WORD virtualKey, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

void Press(WORD virtualKey, bool shift = false) {
  std::vector<INPUT> keys;
  if (shift) keys.push_back(Key(VK_SHIFT, false));
  keys.push_back(Key(virtualKey, false));
  keys.push_back(Key(virtualKey, true));
  if (shift) keys.push_back(Key(VK_SHIFT, true));
  SendKeys(keys);
}

// Alt held while the key is pressed (Alt+Down opens a drop-down).
void PressWithAlt(WORD virtualKey) {
  SendKeys({Key(VK_MENU, false), Key(virtualKey, false), Key(virtualKey, true), Key(VK_MENU, true)});
}

void Type(const std::wstring& text) {
  for (const wchar_t ch : text) {
    INPUT down{};
    down.type = INPUT_KEYBOARD;
    down.ki.wScan = ch;
    down.ki.dwFlags = KEYEVENTF_UNICODE;
    INPUT up = down;
    up.ki.dwFlags |= KEYEVENTF_KEYUP;
    SendKeys({down, up});
  }
}

struct Colour {
  int red, green, blue;
  bool operator==(const Colour&) const = default;
};

// The control's client area as the screen shows it.
struct ScreenPixels {
  int width = 0, height = 0;
  std::vector<Colour> pixels;  // rows top-down
  const Colour& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
ScreenPixels PixelsOnScreen(HWND control) {
  RECT client{};
  GetClientRect(control, &client);
  POINT origin{0, 0};
  ClientToScreen(control, &origin);
  ScreenPixels shot;
  shot.width = client.right;
  shot.height = client.bottom;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = shot.width;
  info.bmiHeader.biHeight = -shot.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, shot.width, shot.height, screen, origin.x, origin.y, SRCCOPY);
  GdiFlush();
  const auto* bgra = static_cast<const uint8_t*>(bits);
  for (long i = 0; i < static_cast<long>(shot.width) * shot.height; ++i) {
    shot.pixels.push_back(Colour{bgra[i * 4 + 2], bgra[i * 4 + 1], bgra[i * 4]});
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return shot;
}

// The share of the control's visible pixels that have the colour, read from the screen.
double ShareOfColour(HWND control, Colour colour) {
  const ScreenPixels shot = PixelsOnScreen(control);
  if (shot.pixels.empty()) return 0.0;
  return static_cast<double>(std::count(shot.pixels.begin(), shot.pixels.end(), colour)) / shot.pixels.size();
}

// What a picture button shows inside its frame on the screen: how many pixels
// are neither its face nor white, and what share of the box around them they
// fill. A greyed icon drawn from an all-opaque mask is a filled square (share
// 1); the folder's tab leaves a corner of its box empty.
struct InnerPicture {
  long darkPixels = 0;
  double shareOfBox = 0;
};
InnerPicture PictureInsideButton(HWND button) {
  const ScreenPixels shot = PixelsOnScreen(button);
  const COLORREF faceColour = GetSysColor(COLOR_BTNFACE);
  const Colour face{GetRValue(faceColour), GetGValue(faceColour), GetBValue(faceColour)};
  constexpr int kFrame = 3;
  InnerPicture result;
  int left = shot.width, right = -1, top = shot.height, bottom = -1;
  for (int y = kFrame; y < shot.height - kFrame; ++y) {
    for (int x = kFrame; x < shot.width - kFrame; ++x) {
      const Colour& colour = shot.At(x, y);
      if (colour == face || colour == Colour{255, 255, 255}) continue;
      ++result.darkPixels;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (result.darkPixels > 0) {
    result.shareOfBox = static_cast<double>(result.darkPixels) / ((right - left + 1) * (bottom - top + 1));
  }
  return result;
}

// Whether most of the control shows the colour on the screen (once repainted).
bool ShowsColour(HWND control, Colour colour) {
  double share = 0;
  const bool shown = WaitFor([&] { return (share = ShareOfColour(control, colour)) > 0.5; }, 10s);
  if (!shown) std::printf("only %.1f %% of the log has the colour\n", share * 100);
  return shown;
}

// The window with its frame, from the screen, as a 24-bit .bmp file.
void SaveScreenshot(HWND window, const std::wstring& file) {
  RECT frame{};
  GetWindowRect(window, &frame);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as .bmp files hold it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
  GdiFlush();
  const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  const DWORD pixelBytes = stride * static_cast<DWORD>(height);
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;
  header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  header.bfSize = header.bfOffBits + pixelBytes;
  info.bmiHeader.biSizeImage = pixelBytes;
  std::ofstream out(fs::path(file), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
  out.write(static_cast<const char*>(bits), pixelBytes);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

// A release whose control values all match, with enough streets that the run
// serves the window's messages on the way.
test::ReleaseFixture GreenRelease() {
  test::ReleaseFixture r;
  r.kladr = {
      {"Москва", "г", "7700000000000", "101000", "7700", "", "45000000000", "0"},
      {"Зеленоград", "г", "7700000100000", "124460", "7735", "", "45272000000", "0"},
      {"Московская", "обл", "5000000000000", "", "5000", "", "46000000000", "0"},
      {"Балашихинский", "р-н", "5000100000000", "143900", "5001", "", "46204000000", "0"},
  };
  for (int i = 0; i < 300; ++i) {
    char code[32];
    std::snprintf(code, sizeof code, "77000000000%04d00", i + 1);
    r.street.push_back({"Улица " + std::to_string(i + 1), "ул", code, "", "", "", ""});
  }
  r.doma = {{"1", "2", "ДОМ", "5000100000000000100", "143900", "5001", "", "46204000000"}};
  r.altnames = {{"50001000000000001", "50001000001000001", "5"}};
  r.socrbase = {{"1", "г", "Город", "103"}, {"1", "обл", "Область", "102"}, {"3", "р-н", "Район", "301"}};
  return r;
}

class WindowByKeyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    std::wstring folder = EnvironmentText(L"KLADR_WINDOW_TEST_DIR");
    if (folder.empty()) {
      wchar_t temp[MAX_PATH];
      GetTempPathW(MAX_PATH, temp);
      folder = std::wstring(temp) + L"kladr-window-test";
    }
    work_ = fs::path(folder);
    fs::remove_all(work_);
    fs::create_directories(work_ / L"Пакеты");
    fs::create_directories(work_ / L"КЛАДР");
    GreenRelease().Write(work_ / L"КЛАДР");
    StartProgram();
  }

  void StartProgram() {
    std::wstring program = EnvironmentText(L"KLADR_WINDOW_PROGRAM");
    if (program.empty()) {
      wchar_t self[MAX_PATH];
      GetModuleFileNameW(nullptr, self, MAX_PATH);
      program = (fs::path(self).parent_path().parent_path() / L"kladr-pack-gui.exe").wstring();
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    std::wstring commandLine = L"\"" + program + L"\"";
    ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &process_))
        << "cannot start " << Utf8FromWide(program);
  }

  void TearDown() override {
    if (process_.hProcess == nullptr) return;
    if (window_ != nullptr) PostMessageW(window_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, 20000) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "the window did not close";
      TerminateProcess(process_.hProcess, 1);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }

  HWND FindMainWindow() {
    const std::wstring caption = WideFromUtf8(layout::kCaption);
    HWND found = nullptr;
    WaitFor([&] {
      found = FindWindowW(nullptr, caption.c_str());
      return found != nullptr && IsWindowVisible(found);
    });
    return found;
  }

  // The child of the window at the control's place in the table.
  HWND ChildAt(const layout::Control& control) {
    struct Search {
      POINT place;
      HWND found;
    } search{{control.left, control.top}, nullptr};
    EnumChildWindows(
        window_,
        [](HWND child, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          const RECT place = PlaceInParent(child);
          if (GetParent(child) == GetAncestor(child, GA_ROOT) && place.left == s->place.x &&
              place.top == s->place.y && s->found == nullptr) {
            s->found = child;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  HWND Focused() {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetWindowThreadProcessId(window_, nullptr), &info);
    return info.hwndFocus;
  }

  bool FocusMovesTo(HWND control) {
    return WaitFor([&] { return Focused() == control; }, 10s);
  }

  fs::path work_;
  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
};

// The child showing `text` (a link control shows it inside its markup).
HWND LabelShowing(HWND window, const std::wstring& text) {
  struct Search {
    std::wstring text;
    HWND found;
  } search{text, nullptr};
  EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        const std::wstring shown = TextOf(child);
        if (s->found == nullptr && (shown == s->text || shown == L"<a>" + s->text + L"</a>")) s->found = child;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Every label shows its whole text in the font the window gives it (under the
// locale the test runs in: the window test runs it under ru_RU.UTF-8, where
// Wine's dialog font is another one): the one line of text, measured in the
// label's own font, fits the label, and the labels keep their edges.
TEST_F(WindowByKeyboard, EveryLabelFitsItsText) {
  window_ = FindMainWindow();
  ASSERT_NE(window_, nullptr) << "no window with the caption " << layout::kCaption;
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  for (const layout::Control* control : layout::kControls) {
    if (control->kind != layout::ControlKind::kLabel && control->kind != layout::ControlKind::kLinkLabel) continue;
    const std::wstring text = WideFromUtf8(ControlText(*control));
    HWND label = LabelShowing(window_, text);
    ASSERT_NE(label, nullptr) << control->name << ": no label shows \"" << Utf8FromWide(text) << "\"";
    auto font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
    HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
    RECT line{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &line, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    RECT client{};
    GetClientRect(label, &client);
    EXPECT_LE(line.right, client.right) << control->name << ": the text is cut at the right";
    EXPECT_LE(line.bottom, client.bottom) << control->name << ": the text is cut at the bottom";
    const RECT place = PlaceInParent(label);
    switch (control->sizing) {
      case layout::Sizing::kToTextRightAnchored:
        EXPECT_EQ(place.right, ScaleToDpi(layout::kRightEdge, dpi)) << control->name;
        EXPECT_GE(place.left, 0) << control->name;
        break;
      case layout::Sizing::kToText:
      case layout::Sizing::kFixed:
        EXPECT_EQ(place.left, ScaleToDpi(control->left, dpi)) << control->name;
        EXPECT_LE(place.right, ScaleToDpi(layout::kClientWidth, dpi)) << control->name;
        break;
    }
  }
}

// The whole window, frame included, stands within the screen's work area at
// the session's resolution (the window test runs this also at 120 dpi on a
// 1366 x 768 screen, KLADR_WINDOW_EXPECTED_DPI=120, where the laid-out window
// is taller than the screen): what the client area lacks of its laid-out height
// the log gave up, and the copyright and toolkit lines stand below the log
// within the client area.
TEST_F(WindowByKeyboard, TheWholeWindowFitsTheScreen) {
  window_ = FindMainWindow();
  ASSERT_NE(window_, nullptr) << "no window with the caption " << layout::kCaption;
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  const std::wstring expectedDpi = EnvironmentText(L"KLADR_WINDOW_EXPECTED_DPI");
  if (!expectedDpi.empty()) {
    ASSERT_EQ(dpi, std::stoi(expectedDpi)) << "the session's resolution was not taken";
  }
  RECT frame{}, workArea{}, client{};
  GetWindowRect(window_, &frame);
  GetClientRect(window_, &client);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0));
  EXPECT_GE(frame.top, workArea.top);
  EXPECT_LE(frame.bottom, workArea.bottom) << "the window reaches below the work area";
  EXPECT_EQ(client.right, ScaleToDpi(layout::kClientWidth, dpi));
  const int given = ScaleToDpi(layout::kClientHeight, dpi) - client.bottom;
  EXPECT_GE(given, 0);
  if (dpi == 96) {
    EXPECT_EQ(given, 0) << "at 96 dpi the window is as laid out";
  }
  if (dpi >= 120 && workArea.bottom - workArea.top <= 768) {
    EXPECT_GT(given, 0) << "the log gave nothing";
  }

  HWND log = nullptr;
  EnumChildWindows(
      window_,
      [](HWND child, LPARAM found) -> BOOL {
        if ((GetWindowLongW(child, GWL_STYLE) & ES_MULTILINE) != 0 && ClassOf(child) == L"Edit")
          *reinterpret_cast<HWND*>(found) = child;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&log));
  ASSERT_NE(log, nullptr) << "no log field";
  const RECT logPlace = PlaceInParent(log);
  EXPECT_EQ(logPlace.top, ScaleToDpi(layout::kLogMessageDisplay.top, dpi));
  EXPECT_EQ(logPlace.bottom - logPlace.top, ScaleToDpi(layout::kLogMessageDisplay.height, dpi) - given);
  for (const layout::Control* line : {&layout::kCopyrightLabel, &layout::kLclInfoLabel}) {
    HWND label = LabelShowing(window_, WideFromUtf8(ControlText(*line)));
    ASSERT_NE(label, nullptr) << line->name;
    const RECT place = PlaceInParent(label);
    EXPECT_EQ(place.top, ScaleToDpi(line->top, dpi) - given) << line->name;
    EXPECT_GE(place.top, logPlace.bottom) << line->name;
    EXPECT_LE(place.bottom, client.bottom) << line->name;
  }
}

TEST_F(WindowByKeyboard, MakesThePackageAndAsksBeforeReplacingIt) {
  window_ = FindMainWindow();
  ASSERT_NE(window_, nullptr) << "no window with the caption " << layout::kCaption;
  DWORD owner = 0;
  GetWindowThreadProcessId(window_, &owner);
  EXPECT_EQ(owner, process_.dwProcessId);

  // The frame: fixed size, system menu and minimise only; the client area.
  const LONG style = GetWindowLongW(window_, GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  RECT client{};
  GetClientRect(window_, &client);
  EXPECT_EQ(client.right, layout::kClientWidth);
  EXPECT_EQ(client.bottom, layout::kClientHeight);

  // Every control that takes input stands at its place with its size.
  struct Expected {
    const layout::Control* control;
    const wchar_t* className;
    int width;  // the date field includes its calendar button
  };
  const Expected controls[] = {
      {&layout::kStartButton, L"Button", 240},
      {&layout::kShowSourceDialogButton, L"Button", 26},
      {&layout::kShowDestinationDialogButton, L"Button", 26},
      {&layout::kDestinationDirectoryEdit, L"Edit", 626},
      {&layout::kSourceDirectoryEdit, L"Edit", 626},
      {&layout::kLogMessageDisplay, L"Edit", 662},
      {&layout::kDateDate, L"SysDateTimePick32", 80 + layout::kDateButtonWidth},
      {&layout::kGlobalProgressBar, L"msctls_progress32", 662},
      {&layout::kCurrentProgressBar, L"msctls_progress32", 662},
  };
  for (const Expected& e : controls) {
    HWND child = ChildAt(*e.control);
    ASSERT_NE(child, nullptr) << "nothing at the place of " << e.control->name;
    EXPECT_EQ(ClassOf(child), e.className) << e.control->name;
    const RECT place = PlaceInParent(child);
    EXPECT_EQ(place.right - place.left, e.width) << e.control->name;
    EXPECT_EQ(place.bottom - place.top, e.control->height) << e.control->name;
  }
  HWND start = ChildAt(layout::kStartButton);
  HWND destination = ChildAt(layout::kDestinationDirectoryEdit);
  HWND source = ChildAt(layout::kSourceDirectoryEdit);
  HWND log = ChildAt(layout::kLogMessageDisplay);
  EXPECT_EQ(TextOf(start), L"Создать файлы");

  // Keyboard only, as an operator would: the start button has the focus first.
  SetForegroundWindow(window_);
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == window_; }, 10s));
  ASSERT_TRUE(FocusMovesTo(start)) << "the start button does not hold the focus first";
  const std::wstring destinationText = (work_ / L"Пакеты").wstring();
  const std::wstring sourceText = (work_ / L"КЛАДР").wstring() + L"\\";
  Press(VK_TAB);
  ASSERT_TRUE(FocusMovesTo(destination)) << "Tab does not lead to the destination field";
  Type(destinationText);
  Press(VK_TAB);
  ASSERT_TRUE(FocusMovesTo(source)) << "a second Tab does not lead to the source field";
  Type(sourceText);
  ASSERT_TRUE(WaitFor([&] { return TextOf(source) == sourceText; }, 10s)) << Utf8FromWide(TextOf(source));
  EXPECT_EQ(TextOf(destination), destinationText);
  Press(VK_TAB, true);
  Press(VK_TAB, true);
  ASSERT_TRUE(FocusMovesTo(start)) << "Shift+Tab twice does not lead back to the start button";

  // First start: the package, the log, green.
  Press(VK_SPACE);
  ASSERT_TRUE(WaitFor([&] { return TextOf(log).find(L"Время выполнения: ") != std::wstring::npos; }))
      << Utf8FromWide(TextOf(log));
  ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(start) != FALSE; }));
  const std::string firstLog = Utf8FromWide(TextOf(log));
  EXPECT_TRUE(firstLog.starts_with("Создание мастера с обновлением КЛАДР, дата обновления: ")) << firstLog;
  EXPECT_NE(firstLog.find("\r\n\r\nВсе действия выполнены.\r\n\r\nВремя выполнения: "), std::string::npos)
      << firstLog;
  EXPECT_EQ(firstLog.find("Ошибка"), std::string::npos) << firstLog;

  std::vector<fs::path> packages;
  for (const auto& entry : fs::directory_iterator(work_ / L"Пакеты")) packages.push_back(entry.path());
  ASSERT_EQ(packages.size(), 1u);
  const fs::path package = packages.front();
  const std::string name = package.filename().string();
  // Below the execution time: the package's full path, and the button that
  // opens its folder beside the start button.
  const std::string packageLine = "Пакет: " + Utf8FromWide(package.wstring()) + "\r\n";
  EXPECT_TRUE(firstLog.ends_with("\r\n\r\n" + packageLine)) << firstLog;
  HWND openFolder = LabelShowing(window_, L"Открыть папку с пакетом");
  ASSERT_NE(openFolder, nullptr) << "no button to open the package's folder";
  EXPECT_TRUE(IsWindowVisible(openFolder));
  EXPECT_EQ(ClassOf(openFolder), L"Button");
  const RECT openFolderPlace = PlaceInParent(openFolder);
  EXPECT_EQ(openFolderPlace.right, layout::kRightEdge);
  EXPECT_EQ(openFolderPlace.top, layout::kStartButton.top);
  EXPECT_EQ(openFolderPlace.right - openFolderPlace.left, layout::kStartButton.width);
  EXPECT_EQ(openFolderPlace.bottom - openFolderPlace.top, layout::kStartButton.height);
  EXPECT_TRUE(name.starts_with("zelvo-zkladr.update.") && name.ends_with(".tar.gz")) << name;
  const std::string root = "zelvo/" + name.substr(6, name.size() - 6 - 7) + "/";
  const std::vector<test::TarEntry> entries = test::ReadTarGz(package);
  for (const char* file : {"wizard.php", "source/regions.csv", "source/region_77_street.csv",
                           "source/socrbase.csv", "source/log.txt"}) {
    EXPECT_NE(test::FindEntry(entries, root + file), nullptr) << root + file;
  }
  // The package stores the log the window showed (in Windows-1251).
  if (const test::TarEntry* stored = test::FindEntry(entries, root + "source/log.txt")) {
    const std::wstring shown = TextOf(log);
    std::wstring storedText(stored->data.size(), L'\0');
    storedText.resize(static_cast<size_t>(MultiByteToWideChar(
        1251, 0, stored->data.data(), static_cast<int>(stored->data.size()), storedText.data(),
        static_cast<int>(storedText.size()))));
    // The package's line is the window's alone.
    EXPECT_EQ(Utf8FromWide(storedText) + packageLine, Utf8FromWide(shown));
  }
  if (const test::TarEntry* street = test::FindEntry(entries, root + "source/region_77_street.csv")) {
    EXPECT_EQ(std::count(street->data.begin(), street->data.end(), '\n'), 300) << street->data;
  }
  EXPECT_TRUE(ShowsColour(log, {192, 255, 191})) << "the log is not light green";
  EXPECT_TRUE(FocusMovesTo(start)) << "the start button does not get the focus back";

  const std::wstring screenshot = EnvironmentText(L"KLADR_WINDOW_SCREENSHOT");
  if (!screenshot.empty()) SaveScreenshot(window_, screenshot);

  // Second start: the same moment, the same package name: the question; No
  // leaves the package as it was and the log white and empty.
  const auto firstTime = fs::last_write_time(package);
  const auto firstSize = fs::file_size(package);
  Press(VK_SPACE);
  HWND question = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    question = FindWindowW(L"#32770", L"Предупреждение");
    return question != nullptr && IsWindowVisible(question);
  })) << "no overwrite question on the second start";
  GetWindowThreadProcessId(question, &owner);
  EXPECT_EQ(owner, process_.dwProcessId);
  EXPECT_EQ(GetWindow(question, GW_OWNER), window_);
  EXPECT_FALSE(IsWindowEnabled(start)) << "the start button takes input while the run asks";
  // The folder buttons are disabled too and show their icon greyed: the
  // folder's shape, not a filled square.
  for (const layout::Control* control : {&layout::kShowSourceDialogButton, &layout::kShowDestinationDialogButton}) {
    HWND button = ChildAt(*control);
    EXPECT_FALSE(IsWindowEnabled(button)) << control->name;
    // The question is moved off the button, which then repaints.
    RECT buttonPlace{}, questionPlace{}, overlap{};
    GetWindowRect(button, &buttonPlace);
    GetWindowRect(question, &questionPlace);
    if (IntersectRect(&overlap, &buttonPlace, &questionPlace)) {
      SetWindowPos(question, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      std::this_thread::sleep_for(300ms);
    }
    const InnerPicture shown = PictureInsideButton(button);
    EXPECT_GT(shown.darkPixels, 20) << control->name << ": the disabled button shows no icon";
    EXPECT_LT(shown.shareOfBox, 0.99) << control->name << ": the disabled icon is a filled square ("
                                     << shown.darkPixels << " pixels)";
  }
  HWND questionText = GetDlgItem(question, 0xFFFF);
  EXPECT_NE(Utf8FromWide(TextOf(questionText)).find(name), std::string::npos)
      << Utf8FromWide(TextOf(questionText));
  SetForegroundWindow(question);
  WaitFor([&] { return GetForegroundWindow() == question; }, 5s);
  Press(VK_TAB);  // Yes -> No
  Press(VK_SPACE);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }));
  ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(start) != FALSE; }));
  EXPECT_EQ(TextOf(log), L"");
  EXPECT_TRUE(ShowsColour(log, {255, 255, 255})) << "the log is not white after No";
  EXPECT_FALSE(IsWindowVisible(openFolder)) << "the folder's button stays after a run that left no package";
  EXPECT_EQ(fs::last_write_time(package), firstTime);
  EXPECT_EQ(fs::file_size(package), firstSize);

  // Third start: Yes replaces the package with a new one; green again.
  ASSERT_TRUE(FocusMovesTo(start));
  Press(VK_SPACE);
  ASSERT_TRUE(WaitFor([&] {
    question = FindWindowW(L"#32770", L"Предупреждение");
    return question != nullptr && IsWindowVisible(question);
  })) << "no overwrite question on the third start";
  SetForegroundWindow(question);
  WaitFor([&] { return GetForegroundWindow() == question; }, 5s);
  Press(VK_RETURN);  // Yes, the default answer
  ASSERT_TRUE(WaitFor([&] { return TextOf(log).find(L"Время выполнения: ") != std::wstring::npos; }));
  ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(start) != FALSE; }));
  EXPECT_TRUE(ShowsColour(log, {192, 255, 191})) << "the log is not light green after Yes";
  EXPECT_TRUE(Utf8FromWide(TextOf(log)).ends_with("\r\n\r\n" + packageLine)) << Utf8FromWide(TextOf(log));
  EXPECT_TRUE(IsWindowVisible(openFolder));
  EXPECT_EQ(test::ReadTarGz(package).size(), entries.size());
  // Nothing beside the package: no temporary file left.
  size_t filesBeside = 0;
  for (const auto& e : fs::directory_iterator(package.parent_path())) filesBeside += e.path() != package;
  EXPECT_EQ(filesBeside, 0u);

  // The folder's button opens the package's folder in the file manager: a
  // window of another program, named after the folder.
  const std::vector<HWND> before = TopLevelWindows();
  PostMessageW(openFolder, BM_CLICK, 0, 0);
  HWND fileManager = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    for (HWND w : TopLevelWindows()) {
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      if (pid != process_.dwProcessId && pid != GetCurrentProcessId() && IsWindowVisible(w) &&
          std::find(before.begin(), before.end(), w) == before.end()) {
        fileManager = w;
        return true;
      }
    }
    return false;
  })) << "no file manager window after the folder's button";
  EXPECT_EQ(TextOf(fileManager), package.parent_path().filename().wstring());
  PostMessageW(fileManager, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(fileManager); }, 20s)) << "the file manager did not close";
}

// Closing the window while a run goes on stops the run: the window goes, and
// the destination keeps its old package as it was, with nothing beside it. The
// run is held by its overwrite question while the test queues the answer and
// the close in the order it wants (the window's thread suspended meanwhile):
// closed while the run asks, or closed behind the answer, so that the close
// arrives at the run's first pump of messages, within its first 20 breaths of
// several hundred: never after the run, however loaded the machine.
TEST_F(WindowByKeyboard, ClosingTheWindowDuringARunStopsItAndLeavesNothing) {
  struct Case {
    const char* what;
    bool closeFirst;  // the close queued before the answer, else behind it
  };
  const Case cases[] = {{"closed while the run asks", true}, {"closed behind the answer Yes", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (process_.hProcess == nullptr) StartProgram();  // the window of the case before went with its program
    window_ = FindMainWindow();
    ASSERT_NE(window_, nullptr) << "no window with the caption " << layout::kCaption;
    fs::remove_all(work_ / L"Пакеты");
    fs::create_directories(work_ / L"Пакеты");
    HWND start = ChildAt(layout::kStartButton);
    HWND log = ChildAt(layout::kLogMessageDisplay);
    const std::wstring destinationText = (work_ / L"Пакеты").wstring();
    const std::wstring sourceText = (work_ / L"КЛАДР").wstring();
    SendMessageW(ChildAt(layout::kDestinationDirectoryEdit), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(destinationText.c_str()));
    SendMessageW(ChildAt(layout::kSourceDirectoryEdit), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(sourceText.c_str()));
    // A first run leaves the package that the second one asks about.
    PostMessageW(start, BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return TextOf(log).find(L"Время выполнения: ") != std::wstring::npos; }))
        << Utf8FromWide(TextOf(log));
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(start) != FALSE; }));
    std::vector<fs::path> packages;
    for (const auto& entry : fs::directory_iterator(work_ / L"Пакеты")) packages.push_back(entry.path());
    ASSERT_EQ(packages.size(), 1u);
    const fs::path package = packages.front();
    const auto firstTime = fs::last_write_time(package);
    const auto firstSize = fs::file_size(package);

    PostMessageW(start, BM_CLICK, 0, 0);
    HWND question = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      question = FindWindowW(L"#32770", L"Предупреждение");
      return question != nullptr && IsWindowVisible(question);
    })) << "no overwrite question";
    HWND yes = GetDlgItem(question, IDYES);
    ASSERT_NE(yes, nullptr);
    // Queued while the window's thread stands still: the queue's order is the
    // order of the posts.
    ASSERT_NE(SuspendThread(process_.hThread), static_cast<DWORD>(-1));
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    GetThreadContext(process_.hThread, &context);  // returns once the thread is stopped
    if (c.closeFirst) PostMessageW(window_, WM_CLOSE, 0, 0);
    PostMessageW(yes, BM_CLICK, 0, 0);
    if (!c.closeFirst) PostMessageW(window_, WM_CLOSE, 0, 0);
    ResumeThread(process_.hThread);
    if (WaitForSingleObject(process_.hProcess, 60000) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "the window did not close after its run";
      TerminateProcess(process_.hProcess, 1);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    process_ = {};
    window_ = nullptr;
    EXPECT_EQ(fs::last_write_time(package), firstTime) << "the package was replaced";
    EXPECT_EQ(fs::file_size(package), firstSize);
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(package.parent_path()))
      if (entry.path() != package) beside.push_back(entry.path().filename().string());
    EXPECT_TRUE(beside.empty()) << "left in the destination: " << beside.front();
  }
}

// The release straight from its archive, named in Cyrillic and picked with the
// source button from the keyboard (Tab to the button after the source field;
// Space, Enter and Alt+Down open its menu, Escape closes it; Down twice and
// Enter take "Архив…"; the file picker answered by typing): the same green run
// and package as from its folder, and the unpacked tables go with the run.
TEST_F(WindowByKeyboard, ConvertsTheReleaseFromItsArchive) {
  const fs::path archive = work_ / L"Выпуск КЛАДР.zip";
  ASSERT_TRUE(test::WriteZip(archive, test::TableMembers(work_ / L"КЛАДР", "BASE/")));
  window_ = FindMainWindow();
  ASSERT_NE(window_, nullptr) << "no window with the caption " << layout::kCaption;
  HWND start = ChildAt(layout::kStartButton);
  HWND log = ChildAt(layout::kLogMessageDisplay);
  HWND sourceButton = ChildAt(layout::kShowSourceDialogButton);
  const std::wstring destinationText = (work_ / L"Пакеты").wstring();
  SendMessageW(ChildAt(layout::kDestinationDirectoryEdit), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(destinationText.c_str()));

  SetForegroundWindow(window_);
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == window_; }, 10s));
  ASSERT_TRUE(FocusMovesTo(start));
  Press(VK_TAB);
  ASSERT_TRUE(FocusMovesTo(ChildAt(layout::kDestinationDirectoryEdit)));
  Press(VK_TAB);
  ASSERT_TRUE(FocusMovesTo(ChildAt(layout::kSourceDirectoryEdit)));
  Press(VK_TAB);
  ASSERT_TRUE(FocusMovesTo(sourceButton)) << "Tab from the source field does not lead to its button";
  HWND menu = nullptr;
  const auto menuShown = [&] {
    menu = FindWindowW(L"#32768", nullptr);
    return menu != nullptr && IsWindowVisible(menu);
  };
  struct OpeningKey {
    const char* name;
    WORD key;
  };
  for (const OpeningKey& opening : {OpeningKey{"Space", VK_SPACE}, OpeningKey{"Enter", VK_RETURN}}) {
    Press(opening.key);
    ASSERT_TRUE(WaitFor(menuShown)) << opening.name << " on the source button shows no menu";
    Press(VK_ESCAPE);
    ASSERT_TRUE(WaitFor([&] { return !menuShown(); })) << "Escape leaves the menu open";
    ASSERT_TRUE(FocusMovesTo(sourceButton)) << "the focus does not come back to the button";
  }
  PressWithAlt(VK_DOWN);
  ASSERT_TRUE(WaitFor(menuShown)) << "Alt+Down on the source button shows no menu";
  Press(VK_DOWN);  // "Папка…"
  Press(VK_DOWN);  // "Архив…"
  Press(VK_RETURN);
  HWND picker = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    picker = FindWindowW(L"#32770", L"Архив выпуска КЛАДР");
    return picker != nullptr && IsWindowVisible(picker);
  })) << "\"Архив…\" opens no archive picker";
  EXPECT_EQ(GetWindow(picker, GW_OWNER), window_);
  SetForegroundWindow(picker);
  WaitFor([&] { return GetForegroundWindow() == picker; }, 5s);
  ASSERT_TRUE(WaitFor([&] { return ClassOf(Focused()) == L"Edit"; }, 10s))
      << "the picker's focus is not in its file name field but in a " << Utf8FromWide(ClassOf(Focused()));
  Type(archive.wstring());
  Press(VK_RETURN);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(picker); })) << "the picker stays open";
  EXPECT_EQ(TextOf(ChildAt(layout::kSourceDirectoryEdit)), archive.wstring());

  PostMessageW(start, BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return TextOf(log).find(L"Время выполнения: ") != std::wstring::npos ||
                                   TextOf(log).find(L"Ошибка") != std::wstring::npos; }) &&
              WaitFor([&] { return IsWindowEnabled(start) != FALSE; }))
      << Utf8FromWide(TextOf(log));
  EXPECT_NE(TextOf(log).find(L"Все действия выполнены."), std::wstring::npos) << Utf8FromWide(TextOf(log));
  EXPECT_TRUE(ShowsColour(log, {192, 255, 191})) << "the log is not light green";
  std::vector<fs::path> packages;
  for (const auto& entry : fs::directory_iterator(work_ / L"Пакеты")) packages.push_back(entry.path());
  ASSERT_EQ(packages.size(), 1u);
  const std::string name = packages.front().filename().string();
  const std::string root = "zelvo/" + name.substr(6, name.size() - 6 - 7) + "/";
  const std::vector<test::TarEntry> entries = test::ReadTarGz(packages.front());
  const test::TarEntry* street = test::FindEntry(entries, root + "source/region_77_street.csv");
  ASSERT_NE(street, nullptr) << root;
  EXPECT_EQ(std::count(street->data.begin(), street->data.end(), '\n'), 300);
  std::vector<std::string> unpacked;
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
    if (entry.path().filename().wstring().starts_with(L"kladr-release")) unpacked.push_back(entry.path().string());
  EXPECT_TRUE(unpacked.empty()) << "the unpacked tables stayed in " << unpacked.front();
}

// Hours, minutes and seconds typed out of their range, or left empty, are
// corrected in the field when the operator leaves it, and the run uses what
// the fields then show (the package is named after the moment).
TEST_F(WindowByKeyboard, TimeFieldsShowTheMomentTheRunUses) {
  window_ = FindMainWindow();
  ASSERT_NE(window_, nullptr) << "no window with the caption " << layout::kCaption;
  HWND start = ChildAt(layout::kStartButton);
  HWND hour = ChildAt(layout::kDateHour);
  HWND minute = ChildAt(layout::kDateMin);
  HWND second = ChildAt(layout::kDateSec);
  HWND log = ChildAt(layout::kLogMessageDisplay);
  ASSERT_TRUE(hour != nullptr && minute != nullptr && second != nullptr);
  const std::wstring destinationText = (work_ / L"Пакеты").wstring();
  const std::wstring sourceText = (work_ / L"КЛАДР").wstring();
  SendMessageW(ChildAt(layout::kDestinationDirectoryEdit), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(destinationText.c_str()));
  SendMessageW(ChildAt(layout::kSourceDirectoryEdit), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(sourceText.c_str()));

  SetForegroundWindow(window_);
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == window_; }, 10s));
  ASSERT_TRUE(FocusMovesTo(start));
  for (int presses = 0; presses < 12 && Focused() != hour; ++presses) {
    const HWND before = Focused();
    Press(VK_TAB);
    WaitFor([&] { return Focused() != before; }, 5s);
  }
  ASSERT_TRUE(FocusMovesTo(hour)) << "Tab does not lead to the hour field";
  const auto replaceWith = [&](HWND field, const std::wstring& text) {
    Press(VK_HOME);
    Press(VK_END, true);  // Shift+End: the whole text
    Press(VK_DELETE);
    Type(text);
    EXPECT_TRUE(WaitFor([&] { return TextOf(field) == text; }, 10s)) << Utf8FromWide(TextOf(field));
  };
  replaceWith(hour, L"99");
  Press(VK_TAB);
  ASSERT_TRUE(FocusMovesTo(minute)) << "Tab does not lead from the hours to the minutes";
  EXPECT_TRUE(WaitFor([&] { return TextOf(hour) == L"23"; }, 10s)) << "hours left as " << Utf8FromWide(TextOf(hour));
  replaceWith(minute, L"");
  Press(VK_TAB);
  ASSERT_TRUE(FocusMovesTo(second)) << "Tab does not lead from the minutes to the seconds";
  // An empty field takes the arrows' value back, in two digits.
  EXPECT_TRUE(WaitFor([&] { return TextOf(minute).size() == 2; }, 10s))
      << "minutes left as \"" << Utf8FromWide(TextOf(minute)) << "\"";
  replaceWith(second, L"7");
  // Started at once from the seconds field (Enter goes to the default button):
  // the field still being typed in is settled before the run.
  PostMessageW(start, BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return TextOf(log).find(L"Время выполнения: ") != std::wstring::npos; }))
      << Utf8FromWide(TextOf(log));
  EXPECT_EQ(TextOf(second), L"07");
  const std::wstring shownTime = TextOf(hour) + L"-" + TextOf(minute) + L"-" + TextOf(second);
  std::vector<std::wstring> packages;
  for (const auto& entry : fs::directory_iterator(work_ / L"Пакеты")) packages.push_back(entry.path().filename());
  ASSERT_EQ(packages.size(), 1u);
  EXPECT_TRUE(packages.front().ends_with(L"-" + shownTime + L".tar.gz"))
      << Utf8FromWide(packages.front()) << " for the fields showing " << Utf8FromWide(shownTime);
  EXPECT_NE(TextOf(log).find(L" 23:" + TextOf(minute) + L":07"), std::wstring::npos) << Utf8FromWide(TextOf(log));
}

// Memory in the window's process, for the date field's messages, which carry
// pointers (another process's pointer means nothing to the window).
class MemoryInProcess {
 public:
  MemoryInProcess(HANDLE process, size_t size)
      : process_(process), address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}
  ~MemoryInProcess() {
    if (address_ != nullptr) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
  }
  MemoryInProcess(const MemoryInProcess&) = delete;
  MemoryInProcess& operator=(const MemoryInProcess&) = delete;
  LPARAM Address() const { return reinterpret_cast<LPARAM>(address_); }
  template <typename T>
  bool Write(const T& value) {
    return WriteProcessMemory(process_, address_, &value, sizeof value, nullptr) != FALSE;
  }
  template <typename T>
  bool Read(T* value) const {
    return ReadProcessMemory(process_, address_, value, sizeof *value, nullptr) != FALSE;
  }

 private:
  HANDLE process_;
  void* address_;
};

std::string DateOf(int year, int month, int day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}
std::string DateOf(const SYSTEMTIME& t) { return DateOf(t.wYear, t.wMonth, t.wDay); }

// The date field offers only the dates a package can carry: its range runs from
// 2008-01-10 (update time 1200000000, 21:20:00 GMT, falls on it) to 2038-01-19,
// a date beyond either end is not taken, and on the end days the run holds the
// moment to the second: 21:19:59 and 03:14:08 are refused, 21:20:00 and
// 03:14:07 give a package (the latter yellow: far ahead of the clock).
TEST_F(WindowByKeyboard, TheDateFieldOffersOnlyTheDatesAPackageCanCarry) {
  window_ = FindMainWindow();
  ASSERT_NE(window_, nullptr) << "no window with the caption " << layout::kCaption;
  HWND date = ChildAt(layout::kDateDate);
  HWND start = ChildAt(layout::kStartButton);
  HWND log = ChildAt(layout::kLogMessageDisplay);
  ASSERT_NE(date, nullptr);
  MemoryInProcess remote(process_.hProcess, sizeof(SYSTEMTIME) * 2);
  ASSERT_NE(remote.Address(), 0);

  SYSTEMTIME range[2]{};
  EXPECT_EQ(SendMessageW(date, DTM_GETRANGE, 0, remote.Address()), GDTR_MIN | GDTR_MAX);
  ASSERT_TRUE(remote.Read(&range));
  EXPECT_EQ(DateOf(range[0]), "2008-01-10");
  EXPECT_EQ(DateOf(range[1]), "2038-01-19");

  const auto setDate = [&](WORD year, WORD month, WORD day) {
    SYSTEMTIME wanted{};
    wanted.wYear = year, wanted.wMonth = month, wanted.wDay = day;
    remote.Write(wanted);
    SendMessageW(date, DTM_SETSYSTEMTIME, GDT_VALID, remote.Address());
  };
  const auto shownDate = [&] {
    SYSTEMTIME shown{};
    SendMessageW(date, DTM_GETSYSTEMTIME, 0, remote.Address());
    remote.Read(&shown);
    return DateOf(shown);
  };
  setDate(2010, 5, 17);
  setDate(2008, 1, 9);
  EXPECT_EQ(shownDate(), "2010-05-17") << "a date before the range was taken";
  setDate(2038, 1, 20);
  EXPECT_EQ(shownDate(), "2010-05-17") << "a date after the range was taken";

  const std::wstring destinationText = (work_ / L"Пакеты").wstring();
  const std::wstring sourceText = (work_ / L"КЛАДР").wstring();
  SendMessageW(ChildAt(layout::kDestinationDirectoryEdit), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(destinationText.c_str()));
  SendMessageW(ChildAt(layout::kSourceDirectoryEdit), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(sourceText.c_str()));
  const struct Case {
    WORD year, month, day;
    const wchar_t *hour, *minute, *second;
    const wchar_t* package;  // nullptr: refused
  } cases[] = {
      {2008, 1, 10, L"21", L"19", L"59", nullptr},
      {2008, 1, 10, L"21", L"20", L"00", L"zelvo-zkladr.update.2008-01-10-21-20-00.tar.gz"},
      {2038, 1, 19, L"03", L"14", L"07", L"zelvo-zkladr.update.2038-01-19-03-14-07.tar.gz"},
      {2038, 1, 19, L"03", L"14", L"08", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8FromWide(std::wstring(c.hour) + L":" + c.minute + L":" + c.second));
    fs::remove_all(work_ / L"Пакеты");
    fs::create_directories(work_ / L"Пакеты");
    setDate(c.year, c.month, c.day);
    ASSERT_EQ(shownDate(), DateOf(c.year, c.month, c.day));
    SendMessageW(ChildAt(layout::kDateHour), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.hour));
    SendMessageW(ChildAt(layout::kDateMin), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.minute));
    SendMessageW(ChildAt(layout::kDateSec), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.second));
    SendMessageW(log, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    PostMessageW(start, BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return TextOf(log).find(L"Время выполнения: ") != std::wstring::npos ||
                                     TextOf(log).find(L"Ошибка") != std::wstring::npos; }) &&
                WaitFor([&] { return IsWindowEnabled(start) != FALSE; }))
        << Utf8FromWide(TextOf(log));
    std::vector<std::wstring> packages;
    for (const auto& entry : fs::directory_iterator(work_ / L"Пакеты")) packages.push_back(entry.path().filename());
    if (c.package == nullptr) {
      EXPECT_EQ(Utf8FromWide(TextOf(log)),
                "Ошибка: дата обновления должна лежать в пределах от 2008-01-10 21:20:00 до 2038-01-19 03:14:07 "
                "GMT\r\n\r\n");
      EXPECT_TRUE(packages.empty());
      EXPECT_TRUE(ShowsColour(log, {255, 203, 191})) << "the log is not light red";
    } else {
      EXPECT_EQ(packages, std::vector<std::wstring>{c.package});
      EXPECT_EQ(TextOf(log).find(L"Ошибка"), std::wstring::npos) << Utf8FromWide(TextOf(log));
    }
  }
}

// A click of the left mouse button at a point of a control, posted to the
// control itself: both messages are queued before either is handled, so the
// button-up arrives before any timer the button-down starts (the calendar's
// arrows turn on by themselves while held), and neither the input queue nor
// the foreground window plays a part.
void PostClick(HWND control, POINT at) {
  const LPARAM where = MAKELPARAM(at.x, at.y);
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, where);
  PostMessageW(control, WM_LBUTTONUP, 0, where);
}

// The date field's drop-down calendar, driven by the messages its clicks and
// keys become. The field shows 2024-12-31; the calendar opened by the field's
// button and turned on a month shows 2025-01-31 selected, another month
// 2025-02-28 (the last day of the shorter month, in the next year), and turned
// back 2025-01-31 (the chosen day comes back). Closed by the button, the field
// takes the date shown; turned on again and left with Escape, the field keeps
// it.
TEST_F(WindowByKeyboard, TheCalendarTurnedToAnotherMonthGivesTheDateItShows) {
  window_ = FindMainWindow();
  ASSERT_NE(window_, nullptr) << "no window with the caption " << layout::kCaption;
  HWND date = ChildAt(layout::kDateDate);
  ASSERT_NE(date, nullptr);
  MemoryInProcess remote(process_.hProcess, 4096);
  ASSERT_NE(remote.Address(), 0);
  SetForegroundWindow(window_);
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == window_; }, 10s));

  SYSTEMTIME chosen{};
  chosen.wYear = 2024, chosen.wMonth = 12, chosen.wDay = 31;
  ASSERT_TRUE(remote.Write(chosen));
  ASSERT_TRUE(SendMessageW(date, DTM_SETSYSTEMTIME, GDT_VALID, remote.Address()));
  const auto fieldDate = [&] {
    SYSTEMTIME shown{};
    SendMessageW(date, DTM_GETSYSTEMTIME, 0, remote.Address());
    remote.Read(&shown);
    return DateOf(shown);
  };
  ASSERT_EQ(fieldDate(), "2024-12-31");

  HWND calendar = nullptr;
  const auto calendarShown = [&] {
    calendar = reinterpret_cast<HWND>(SendMessageW(date, DTM_GETMONTHCAL, 0, 0));
    return calendar != nullptr && IsWindowVisible(calendar) != FALSE;
  };
  // The button at the field's right end opens the calendar, and closes it when
  // it is open.
  const auto clickFieldButton = [&] {
    RECT field{};
    GetClientRect(date, &field);
    PostClick(date, POINT{field.right - 8, (field.top + field.bottom) / 2});
  };
  const auto openCalendar = [&] {
    clickFieldButton();
    return WaitFor(calendarShown, 20s);
  };
  const auto closeCalendar = [&] {
    clickFieldButton();
    return WaitFor([&] { return !calendarShown(); }, 20s);
  };
  // The month shown and the day selected, as the calendar tells them.
  const auto calendarState = [&] {
    SYSTEMTIME months[2]{};
    SendMessageW(calendar, MCM_GETMONTHRANGE, GMR_VISIBLE, remote.Address());
    remote.Read(&months);
    SYSTEMTIME selected{};
    SendMessageW(calendar, MCM_GETCURSEL, 0, remote.Address());
    remote.Read(&selected);
    return DateOf(months[0].wYear, months[0].wMonth, 1).substr(0, 7) + " " + DateOf(selected);
  };
  // A click on the calendar's arrow (next or previous month); the calendar has
  // turned once it shows `expected` ("month selected-day").
  // The calendar tells what lies at a point of it; the arrow is found by asking
  // along the title, from the arrow's own end.
  const auto arrowPoint = [&](UINT arrow, POINT* at) {
    RECT place{};
    GetClientRect(calendar, &place);
    for (int y = 0; y < place.bottom / 3; y += 2) {
      for (int step = 0; step < place.right; step += 2) {
        MCHITTESTINFO hit{};
        hit.cbSize = sizeof hit;
        hit.pt = POINT{arrow == MCHT_TITLEBTNNEXT ? place.right - 1 - step : step, y};
        remote.Write(hit);
        SendMessageW(calendar, MCM_HITTEST, 0, remote.Address());
        remote.Read(&hit);
        if (hit.uHit == arrow) {
          *at = hit.pt;
          return true;
        }
      }
    }
    return false;
  };
  const auto turn = [&](UINT arrow, const std::string& expected) {
    POINT at{};
    if (!arrowPoint(arrow, &at)) {
      ADD_FAILURE() << "the calendar shows no arrow";
      return false;
    }
    PostClick(calendar, at);
    std::string state;
    const bool turned = WaitFor([&] { return (state = calendarState()) == expected; }, 20s);
    EXPECT_TRUE(turned) << "the calendar shows " << state << ", not " << expected;
    return turned;
  };

  ASSERT_TRUE(openCalendar()) << "the field's button does not open the calendar";
  ASSERT_EQ(calendarState(), "2024-12 2024-12-31");
  ASSERT_TRUE(turn(MCHT_TITLEBTNNEXT, "2025-01 2025-01-31"));
  ASSERT_TRUE(turn(MCHT_TITLEBTNNEXT, "2025-02 2025-02-28"));
  ASSERT_TRUE(turn(MCHT_TITLEBTNPREV, "2025-01 2025-01-31"));
  ASSERT_TRUE(closeCalendar()) << "the field's button does not close the calendar";
  EXPECT_EQ(fieldDate(), "2025-01-31");

  // Escape (sent: handled before the answer comes back) leaves the old date,
  // whether the calendar closes on it or is then closed by the button.
  ASSERT_TRUE(openCalendar()) << "the field's button does not open the calendar again";
  ASSERT_EQ(calendarState(), "2025-01 2025-01-31");
  ASSERT_TRUE(turn(MCHT_TITLEBTNNEXT, "2025-02 2025-02-28"));
  SendMessageW(calendar, WM_KEYDOWN, VK_ESCAPE, 0);
  SendMessageW(calendar, WM_KEYUP, VK_ESCAPE, 0);
  if (calendarShown()) {
    ASSERT_TRUE(closeCalendar()) << "the field's button does not close the calendar";
  }
  EXPECT_EQ(fieldDate(), "2025-01-31");
}

// A package that another program holds open cannot be replaced: after "Да"
// the run says so at once, before converting anything, the old package stays
// as it was and nothing is left beside it; once it is let go, "Да" replaces it.
TEST_F(WindowByKeyboard, APackageHeldOpenIsReportedBeforeTheConversion) {
  window_ = FindMainWindow();
  ASSERT_NE(window_, nullptr) << "no window with the caption " << layout::kCaption;
  HWND start = ChildAt(layout::kStartButton);
  HWND log = ChildAt(layout::kLogMessageDisplay);
  const std::wstring destinationText = (work_ / L"Пакеты").wstring();
  const std::wstring sourceText = (work_ / L"КЛАДР").wstring();
  SendMessageW(ChildAt(layout::kDestinationDirectoryEdit), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(destinationText.c_str()));
  SendMessageW(ChildAt(layout::kSourceDirectoryEdit), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(sourceText.c_str()));
  const auto runEnded = [&] {
    return WaitFor([&] { return TextOf(log).find(L"Время выполнения: ") != std::wstring::npos ||
                                TextOf(log).find(L"Ошибка") != std::wstring::npos; }) &&
           WaitFor([&] { return IsWindowEnabled(start) != FALSE; });
  };
  const auto answerYes = [&] {
    HWND question = nullptr;
    if (!WaitFor([&] {
          question = FindWindowW(L"#32770", L"Предупреждение");
          return question != nullptr && IsWindowVisible(question);
        })) {
      return false;
    }
    SetForegroundWindow(question);
    WaitFor([&] { return GetForegroundWindow() == question; }, 5s);
    Press(VK_RETURN);  // Yes, the default answer
    return WaitFor([&] { return !IsWindow(question); });
  };

  PostMessageW(start, BM_CLICK, 0, 0);
  ASSERT_TRUE(runEnded()) << Utf8FromWide(TextOf(log));
  std::vector<fs::path> packages;
  for (const auto& entry : fs::directory_iterator(work_ / L"Пакеты")) packages.push_back(entry.path());
  ASSERT_EQ(packages.size(), 1u);
  const fs::path package = packages.front();
  const auto firstTime = fs::last_write_time(package);
  const std::vector<test::TarEntry> entries = test::ReadTarGz(package);

  // Held open for reading, as an upload tool or a virus scanner would.
  HANDLE held = CreateFileW(package.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  PostMessageW(start, BM_CLICK, 0, 0);
  ASSERT_TRUE(answerYes()) << "no overwrite question while the package is held";
  ASSERT_TRUE(runEnded()) << Utf8FromWide(TextOf(log));
  const std::string refused = Utf8FromWide(TextOf(log));
  EXPECT_NE(refused.find("файл используется другой программой"), std::string::npos) << refused;
  EXPECT_NE(refused.find(package.filename().string()), std::string::npos) << refused;
  EXPECT_EQ(refused.find("Все действия выполнены."), std::string::npos) << refused;
  EXPECT_EQ(refused.find("Контрольные значения"), std::string::npos) << "converted first: " << refused;
  EXPECT_TRUE(ShowsColour(log, {255, 203, 191})) << "the log is not light red";
  CloseHandle(held);
  EXPECT_EQ(fs::last_write_time(package), firstTime);
  EXPECT_EQ(test::ReadTarGz(package).size(), entries.size());
  size_t filesBeside = 0;
  for (const auto& e : fs::directory_iterator(package.parent_path())) filesBeside += e.path() != package;
  EXPECT_EQ(filesBeside, 0u);

  PostMessageW(start, BM_CLICK, 0, 0);
  ASSERT_TRUE(answerYes()) << "no overwrite question once the package is let go";
  ASSERT_TRUE(runEnded()) << Utf8FromWide(TextOf(log));
  EXPECT_NE(TextOf(log).find(L"Все действия выполнены."), std::wstring::npos) << Utf8FromWide(TextOf(log));
  EXPECT_TRUE(ShowsColour(log, {192, 255, 191})) << "the log is not light green after the package was let go";
}

}  // namespace
}  // namespace kladr::win32
