#include "app_win32/date_calendar.h"

#include <commctrl.h>

#include <algorithm>

namespace kladr::win32 {
namespace {

constexpr UINT_PTR kSubclassId = 0x4B43;  // "KC"

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool SameMonth(const SYSTEMTIME& a, const SYSTEMTIME& b) { return a.wYear == b.wYear && a.wMonth == b.wMonth; }

bool SameDay(const SYSTEMTIME& a, const SYSTEMTIME& b) { return SameMonth(a, b) && a.wDay == b.wDay; }

// Orders days: year, month and day in one number.
int DayIndex(const SYSTEMTIME& t) { return (t.wYear * 12 + t.wMonth) * 32 + t.wDay; }

SYSTEMTIME DayOnly(const SYSTEMTIME& t) {
  SYSTEMTIME day{};
  day.wYear = t.wYear;
  day.wMonth = t.wMonth;
  day.wDay = t.wDay;
  return day;
}

// Messages by which the operator turns the calendar or moves its selection.
bool IsInput(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_TIMER:  // a navigation button held down turns the months on a timer
    case WM_MOUSEWHEEL:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_COMMAND:
    case WM_NOTIFY:
      return true;
    default:
      return false;
  }
}

}  // namespace

SYSTEMTIME DayInTurnedMonth(int chosenDay, int year, int month) {
  SYSTEMTIME day{};
  day.wYear = static_cast<WORD>(year);
  day.wMonth = static_cast<WORD>(month);
  day.wDay = static_cast<WORD>(std::clamp(chosenDay, 1, DaysInMonth(year, month)));
  return day;
}

DateCalendar::~DateCalendar() { Release(); }

void DateCalendar::Opened(HWND dateField) {
  Release();
  calendar_ = reinterpret_cast<HWND>(SendMessageW(dateField, DTM_GETMONTHCAL, 0, 0));
  cancelled_ = false;
  shown_ = {};
  pageShown_ = {};
  if (calendar_ == nullptr) return;
  if (SendMessageW(calendar_, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&shown_))) chosenDay_ = shown_.wDay;
  SYSTEMTIME visible[2]{};
  SendMessageW(calendar_, MCM_GETMONTHRANGE, GMR_VISIBLE, reinterpret_cast<LPARAM>(visible));
  pageShown_ = visible[0];
  SetWindowSubclass(calendar_, CalendarProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

void DateCalendar::Closed(HWND dateField) {
  const bool take = calendar_ != nullptr && !cancelled_ && shown_.wYear != 0;
  Release();
  if (take) SendMessageW(dateField, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&shown_));
}

void DateCalendar::Release() {
  if (calendar_ != nullptr) RemoveWindowSubclass(calendar_, CalendarProc, kSubclassId);
  calendar_ = nullptr;
}

LRESULT CALLBACK DateCalendar::CalendarProc(HWND calendar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR selfData) {
  auto* self = reinterpret_cast<DateCalendar*>(selfData);
  if (message == WM_NCDESTROY) {
    self->calendar_ = nullptr;
    RemoveWindowSubclass(calendar, CalendarProc, kSubclassId);
    return DefSubclassProc(calendar, message, wParam, lParam);
  }
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE) self->cancelled_ = true;
  // Asked before the calendar handles the click, while the point still shows
  // what the operator clicked.
  const bool picksADay = self->PicksADay(message, wParam, lParam);
  const LRESULT result = DefSubclassProc(calendar, message, wParam, lParam);
  if (IsInput(message) && self->calendar_ == calendar) self->FollowInput(picksADay);
  return result;
}

bool DateCalendar::PicksADay(UINT message, WPARAM wParam, LPARAM lParam) const {
  if (message == WM_KEYDOWN) {
    switch (wParam) {
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
      case VK_HOME:
      case VK_END:
        return true;
      default:
        return false;
    }
  }
  if (message != WM_LBUTTONDOWN) return false;
  MCHITTESTINFO hit{};
  hit.cbSize = sizeof hit;
  hit.pt = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  SendMessageW(calendar_, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  // A day of the month shown or a grey one of its neighbours, or today's date.
  return (hit.uHit & MCHT_CALENDARDATE) == MCHT_CALENDARDATE || hit.uHit == MCHT_TODAYLINK;
}

void DateCalendar::FollowInput(bool pickedADay) {
  // Only the view of days has a month to follow (not the year or decade views).
  if (SendMessageW(calendar_, MCM_GETCURRENTVIEW, 0, 0) != MCMV_MONTH) return;
  SYSTEMTIME selected{};
  if (!SendMessageW(calendar_, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&selected))) return;
  SYSTEMTIME visible[2]{};
  SendMessageW(calendar_, MCM_GETMONTHRANGE, GMR_VISIBLE, reinterpret_cast<LPARAM>(visible));
  if (visible[0].wYear == 0) return;
  const bool turned = !SameMonth(visible[0], pageShown_);
  pageShown_ = visible[0];
  if (pickedADay) {
    chosenDay_ = selected.wDay;
    shown_ = selected;
    return;
  }
  if (!turned) {
    shown_ = selected;
    return;
  }
  // Turned: the calendar may have left the selection in the month it came
  // from, or moved it along by itself (shortened to a shorter month's end); it
  // goes to the kept day of the month shown, within the calendar's range.
  SYSTEMTIME target = DayInTurnedMonth(chosenDay_, visible[0].wYear, visible[0].wMonth);
  SYSTEMTIME range[2]{};
  const auto limits = SendMessageW(calendar_, MCM_GETRANGE, 0, reinterpret_cast<LPARAM>(range));
  if ((limits & GDTR_MIN) && DayIndex(target) < DayIndex(range[0])) target = DayOnly(range[0]);
  if ((limits & GDTR_MAX) && DayIndex(target) > DayIndex(range[1])) target = DayOnly(range[1]);
  if (SameDay(selected, target) || SendMessageW(calendar_, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&target))) {
    shown_ = target;
  } else {
    shown_ = selected;
  }
}

}  // namespace kladr::win32
