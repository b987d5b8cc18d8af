// The date field's drop-down calendar, made to behave as the operator expects:
// turning it to another month or year takes the selected day along (the last
// day of a shorter month), and closing it gives the field the date it shows,
// unless it was closed with Escape. The date is still only picked, never typed.
#pragma once

#include <windows.h>

namespace kladr::win32 {

// The day the selection moves to when the calendar turns to `month` of `year`:
// the chosen day, or the month's last day when the month is shorter.
SYSTEMTIME DayInTurnedMonth(int chosenDay, int year, int month);

class DateCalendar {
 public:
  DateCalendar() = default;
  DateCalendar(const DateCalendar&) = delete;
  DateCalendar& operator=(const DateCalendar&) = delete;
  ~DateCalendar();

  // DTN_DROPDOWN of the date field: watches the calendar it has just opened.
  void Opened(HWND dateField);
  // DTN_CLOSEUP of the date field: the field takes the date the calendar showed.
  void Closed(HWND dateField);

 private:
  static LRESULT CALLBACK CalendarProc(HWND calendar, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);
  // Whether the message picks a day (a click on a day or on today's date, a
  // key that moves the selection by days) rather than turning the calendar.
  bool PicksADay(UINT message, WPARAM wParam, LPARAM lParam) const;
  // After the operator's input: a day picked becomes the day to keep; a turn
  // to another month moves the selection to the kept day of the month shown.
  void FollowInput(bool pickedADay);
  void Release();

  HWND calendar_ = nullptr;
  int chosenDay_ = 1;         // the day the operator chose, kept across months
  SYSTEMTIME pageShown_{};    // the first month shown, as last seen
  SYSTEMTIME shown_{};        // the selected date as last seen
  bool cancelled_ = false;    // closed with Escape
};

}  // namespace kladr::win32
