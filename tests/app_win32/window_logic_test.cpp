// The Windows window's logic that needs no screen: texts between UTF-8 and
// UTF-16, the log's entries and colours, the moment fields, the message pacing
// and the layout in pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_win32/date_calendar.h"
#include "app_win32/layout_metrics.h"
#include "app_win32/log_text.h"
#include "app_win32/message_pacer.h"
#include "app_win32/pictures.h"
#include "app_win32/run_request_fields.h"
#include "app_win32/wide_text.h"
#include "kladr_settings.h"

namespace kladr::win32 {
namespace {

TEST(WindowTexts, Utf8AndUtf16RoundTrip) {
  const std::string texts[] = {"", "Z:\\tmp\\Пакеты обновления\\", "Ошибка: файл «KLADR.DBF»",
                               "emoji \xF0\x9F\x93\xA6 outside the basic plane"};
  for (const std::string& text : texts) {
    EXPECT_EQ(Utf8FromWide(WideFromUtf8(text)), text);
  }
  EXPECT_EQ(WideFromUtf8("Ж"), std::wstring(1, L'\x0416'));
  EXPECT_EQ(WideFromUtf8("\xF0\x9F\x93\xA6").size(), 2u);  // one surrogate pair
}

TEST(WindowLog, EveryMessageIsFollowedByAnEmptyLine) {
  struct Case {
    const char* message;
    const wchar_t* shown;
  };
  const Case cases[] = {
      {"Все действия выполнены.", L"Все действия выполнены.\r\n\r\n"},
      {"", L"\r\n\r\n"},
      {"Ошибка: нет файла", L"Ошибка: нет файла\r\n\r\n"},
      {"KLADR: 4\r\nSTREET: 1", L"KLADR: 4\r\nSTREET: 1\r\n\r\n"},
      // The edit control breaks lines only at CR LF: lone ones are completed.
      {"a\nb\rc", L"a\r\nb\r\nc\r\n\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LogEntryText(c.message), c.shown) << c.message;
  }
}

TEST(WindowLog, ColourTellsHowTheRunEnded) {
  EXPECT_EQ(LogColourAfter(RunOutcome::kCompleted), (Rgb{192, 255, 191}));
  EXPECT_EQ(LogColourAfter(RunOutcome::kCompletedWithMismatch), (Rgb{255, 250, 191}));
  EXPECT_EQ(LogColourAfter(RunOutcome::kCompletedAheadOfClock), (Rgb{255, 250, 191}));
  EXPECT_EQ(LogColourAfter(RunOutcome::kStopped), (Rgb{255, 203, 191}));
  EXPECT_EQ(LogColourAfter(RunOutcome::kDeclined), (Rgb{255, 255, 255}));
}

TEST(WindowMoment, SpinFieldsHoldTheirValueToTheRange) {
  struct Case {
    const wchar_t* text;
    int expected;
  };
  // Hours: 0 to 23; the arrows' position (7) stands in for a field without a number.
  const Case cases[] = {{L"0", 0},   {L"9", 9},    {L"09", 9},  {L"23", 23},
                        {L"24", 23}, {L"99999999999999", 23},    {L"", 7},
                        {L" 5 ", 5}, {L"-3", 7},   {L"1a", 7}};
  for (const Case& c : cases) {
    EXPECT_EQ(SpinFieldValue(c.text, 0, 23, 7), c.expected) << Utf8FromWide(c.text);
  }
  EXPECT_EQ(SpinFieldValue(L"", 0, 59, 75), 59);  // a fallback outside the range too
}

TEST(WindowMoment, SpinFieldsShowTwoDigits) {
  EXPECT_EQ(SpinFieldText(0), L"00");
  EXPECT_EQ(SpinFieldText(9), L"09");
  EXPECT_EQ(SpinFieldText(23), L"23");
  EXPECT_EQ(SpinFieldText(59), L"59");
}

TEST(WindowMoment, RequestCarriesTheFoldersAsTypedAndTheMoment) {
  const RunRequest request = MakeRunRequest(L"Z:\\данные\\КЛАДР\\", L"D:\\out",
                                            MomentFields{2010, 5, 17, 9, 5, 0});
  EXPECT_EQ(request.sourceFolder, "Z:\\данные\\КЛАДР\\");
  EXPECT_EQ(request.destinationFolder, "D:\\out");
  EXPECT_EQ(std::vector<int>({request.year, request.month, request.day, request.hour,
                              request.minute, request.second}),
            std::vector<int>({2010, 5, 17, 9, 5, 0}));
}

// Paths pasted into the fields: blanks, quotes and file:// addresses are taken
// off before the run sees them (the rule's cases: tests/run/pasted_path_test.cpp).
// Turning the calendar takes the chosen day along; a shorter month gives its
// last day, and the chosen day comes back in a longer one.
TEST(WindowMoment, TheCalendarsSelectionKeepsTheChosenDayInAnyMonth) {
  const struct {
    int day, year, month;
    int expectedDay;
  } cases[] = {
      {15, 2024, 6, 15}, {31, 2024, 4, 30}, {31, 2024, 5, 31}, {31, 2024, 2, 29},
      {30, 2023, 2, 28}, {29, 2100, 2, 28}, {29, 2000, 2, 29}, {31, 2037, 12, 31},
  };
  for (const auto& c : cases) {
    const SYSTEMTIME day = DayInTurnedMonth(c.day, c.year, c.month);
    EXPECT_EQ(day.wYear, c.year);
    EXPECT_EQ(day.wMonth, c.month);
    EXPECT_EQ(day.wDay, c.expectedDay) << c.day << " in " << c.month << "." << c.year;
  }
}

TEST(RunRequestFields, PastedPathsAreTakenAsThePathsTheyName) {
  const RunRequest request = MakeRunRequest(L"  \"Z:\\данные\\КЛАДР\\BASE.7z\"\r\n",
                                            L"file:///D:/%D0%9F%D0%B0%D0%BA%D0%B5%D1%82%D1%8B ",
                                            MomentFields{2010, 5, 17, 9, 5, 0});
  EXPECT_EQ(request.sourceFolder, "Z:\\данные\\КЛАДР\\BASE.7z");
  EXPECT_EQ(request.destinationFolder, "D:\\Пакеты");
}

TEST(WindowPump, PendingMessagesAreServedOnEvery20thCallFromThe21st) {
  MessagePacer pacer;
  std::vector<int> pumped;
  for (int call = 1; call <= 81; ++call) {
    if (pacer.Tick()) pumped.push_back(call);
  }
  EXPECT_EQ(pumped, std::vector<int>({21, 41, 61, 81}));
}

TEST(WindowLayout, PixelsFollowTheScreenResolution) {
  EXPECT_EQ(ControlRect(layout::kStartButton, 96), (PixelRect{28, 333, 240, 25}));
  EXPECT_EQ(ControlRect(layout::kStartButton, 144), (PixelRect{42, 500, 360, 38}));
  EXPECT_EQ(ScaleToDpi(layout::kClientWidth, 120), 898);
  EXPECT_EQ(ScaleToDpi(layout::kClientHeight, 120), 759);
}

TEST(WindowLayout, LabelsSizedToTextKeepTheirAnchoredEdge) {
  // Right-anchored: the right edge stays at 690 (scaled), whatever the text's width.
  EXPECT_EQ(SizedToText(layout::kProgramVersionLabel, 150, 15, 96), (PixelRect{540, 8, 150, 15}));
  EXPECT_EQ(SizedToText(layout::kLclInfoUrlLabel, 60, 15, 192), (PixelRect{1320, 1168, 60, 15}));
  // Left-anchored ones keep their left edge; fixed ones keep their size.
  EXPECT_EQ(SizedToText(layout::kSourceFolderLabel, 250, 15, 96), (PixelRect{28, 74, 250, 15}));
  EXPECT_EQ(SizedToText(layout::kLabelTime, 900, 15, 96), (PixelRect{28, 176, 662, 16}));
}

// On a screen too low for the window, the log gives way by the overflow and
// what stands below it moves up: the window, frame included, then fits the
// work area. 96 dpi on a 1366 x 768 laptop (work area 728 high) keeps the
// layout as it is; at 125 % (120 dpi, caption and borders 39 high) the window
// would be 798 high; the log never shrinks below its least height.
TEST(WindowLayout, TheLogGivesWayOnALowScreen) {
  struct Case {
    int dpi, frameHeight, workAreaHeight, expectedShrink;
  };
  const layout::Control& log = layout::kLogMessageDisplay;
  for (const Case& c : {Case{96, 31, 728, 0}, Case{120, 39, 728, 70}, Case{120, 39, 798, 0},
                        Case{120, 39, 797, 1}, Case{120, 39, 1040, 0}, Case{144, 45, 728, 287 - 144}}) {
    SCOPED_TRACE(testing::Message() << c.dpi << " dpi, work area " << c.workAreaHeight);
    const int shrink = LogShrinkToFit(c.dpi, c.frameHeight, c.workAreaHeight);
    EXPECT_EQ(shrink, c.expectedShrink);
    const int windowHeight = ScaleToDpi(layout::kClientHeight, c.dpi) - shrink + c.frameHeight;
    if (shrink < 287 - 144) {
      EXPECT_LE(windowHeight, c.workAreaHeight);
    }
    const PixelRect logPlace = ControlRect(log, c.dpi, shrink);
    EXPECT_EQ(logPlace.height, ScaleToDpi(log.height, c.dpi) - shrink);
    EXPECT_GE(logPlace.height, ScaleToDpi(kLeastLogHeight, c.dpi));
    int below = 0;
    for (const layout::Control* control : layout::kControls) {
      if (control == &log) continue;
      PixelRect expected = ControlRect(*control, c.dpi);
      if (control->top >= log.top + log.height) {
        expected.top -= shrink;
        ++below;
        // The gap between the log and what stands below it stays as laid out.
        EXPECT_GE(expected.top, logPlace.top + logPlace.height) << control->name;
        EXPECT_LE(expected.top + expected.height, windowHeight - c.frameHeight) << control->name;
      }
      EXPECT_EQ(ControlRect(*control, c.dpi, shrink), expected) << control->name;
      EXPECT_EQ(SizedToText(*control, 40, 15, c.dpi, shrink).top, expected.top) << control->name;
    }
    EXPECT_EQ(below, 4);  // the copyright and toolkit lines
  }
}

TEST(WindowLayout, StartTextsComeFromTheTableAndTheSettings) {
  EXPECT_EQ(ControlText(layout::kStartButton), "Создать файлы");
  EXPECT_EQ(ControlText(layout::kProgramVersionLabel),
            std::string("Версия программы: ") + settings::kProgramVersion);
  EXPECT_EQ(ControlText(layout::kModuleVersionLabel),
            std::string("Поддерживаемая версия модуля php: ") + settings::kModuleVersions);
  EXPECT_EQ(ControlText(layout::kCopyrightUrlLabel), settings::kMakerUrl);
  EXPECT_EQ(ControlText(layout::kLclInfoUrlLabel), kToolkitName);
  EXPECT_EQ(ControlText(layout::kDestinationDirectoryEdit), "");
}

TEST(WindowPictures, PicturesAreLaidOverWhite) {
  Picture picture;
  picture.width = 4;
  picture.height = 1;
  picture.bgra = {10, 20, 30, 255,  // opaque: unchanged
                  10, 20, 30, 0,    // transparent: white
                  0, 0, 0, 128,     // half black: mid grey
                  255, 0, 0, 51};   // a fifth of blue over white
  CompositeOnWhite(picture);
  EXPECT_EQ(picture.bgra, (std::vector<uint8_t>{10, 20, 30, 255, 255, 255, 255, 255, 127, 127, 127,
                                                255, 255, 204, 204, 255}));
}

TEST(WindowPictures, IconMaskFollowsTheAlphaRowByRow) {
  // 17 pixels wide: each row of the mask takes two 16-bit words.
  Picture picture;
  picture.width = 17;
  picture.height = 2;
  picture.bgra.assign(17 * 2 * 4, 0);  // all transparent...
  const auto setAlpha = [&](int x, int y, uint8_t alpha) { picture.bgra[(y * 17 + x) * 4 + 3] = alpha; };
  setAlpha(0, 0, 255);   // ...but the first pixel,
  setAlpha(9, 0, 128);   // one just at half,
  setAlpha(16, 1, 200);  // and the last one of the second row
  setAlpha(3, 1, 127);   // (just below half stays transparent)
  EXPECT_EQ(IconMaskBits(picture), (std::vector<uint8_t>{0x7F, 0xBF, 0x80, 0x00,  //
                                                         0xFF, 0xFF, 0x00, 0x00}));
}

}  // namespace
}  // namespace kladr::win32
