// A date field that is set only through its calendar: the date is shown in the
// system's short date format in a field that takes no typing, and the button
// beside it (or Alt+Down / F4 in the field) opens a calendar with OK and Cancel.
#pragma once

#include <functional>
#include <optional>

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

namespace kladr {

class DateEdit : public QWidget {
  Q_OBJECT

 public:
  // Asks the user for a date starting at `current`; nothing when cancelled.
  using DatePicker = std::function<std::optional<QDate>(QWidget* owner, QDate current)>;

  static constexpr int kButtonWidth = 23;

  explicit DateEdit(QWidget* parent = nullptr);

  // The dates a package can carry: from the first the sites' wizard accepts
  // to the last the 32-bit timestamp holds. Nothing outside is offered.
  static QDate FirstDate();
  static QDate LastDate();

  QDate Date() const { return date_; }
  // A date outside FirstDate..LastDate becomes the nearer of the two.
  void SetDate(QDate date);

  QLineEdit* Field() const { return field_; }
  QToolButton* Button() const { return button_; }

  // Replaces the calendar dialog (the tests pick or cancel through it).
  void SetDatePicker(DatePicker picker) { picker_ = std::move(picker); }
  // The default picker: a modal calendar with headings, day names, OK and Cancel.
  static std::optional<QDate> PickFromCalendar(QWidget* owner, QDate current);
  // Turning the calendar to another month or year takes the selected day
  // along (the last day of a shorter month), so OK takes the date shown.
  static void MoveSelectionWithPage(QCalendarWidget* calendar);

 public slots:
  void ShowCalendar();

 signals:
  void DateChanged(QDate date);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* field_;
  QToolButton* button_;
  QDate date_;
  DatePicker picker_;
};

// The system's short date text of a date.
QString ShortDateText(QDate date);

}  // namespace kladr
