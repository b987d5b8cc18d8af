/*
 * Implements DateEdit, a read-only field with a calendar button. Every date goes through SetDate,
 * which drops invalid dates, clamps the rest to FirstDate..LastDate and signals only a real
 * change. The button click and the field's Alt+Down or F4, caught by eventFilter, both reach
 * ShowCalendar. ShowCalendar asks the replaceable picker_ and passes its answer back to SetDate.
 * The default picker builds a modal calendar whose page turns carry the chosen day along.
 */
#include "app/date_edit.h"

#include <algorithm>
#include <memory>

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_resources.h"
#include "base/platform.h"
#include "run/update_moment.h"

namespace kladr {

QString ShortDateText(QDate date) {
  DateTimeParts parts;
  parts.year = date.year();
  parts.month = date.month();
  parts.day = date.day();
  // The same regional format as the dates that the run writes into the log.
  return QString::fromStdString(platform::FormatShortDate(parts));
}

// date_ starts as a null QDate, so the field stays empty until the first SetDate.
DateEdit::DateEdit(QWidget* parent)
    : QWidget(parent),
      field_(new QLineEdit(this)),
      button_(new QToolButton(this)),
      picker_(&DateEdit::PickFromCalendar) {
  // Read-only, so only SetDate changes the text; the event filter lets eventFilter see the field's
  // keys.
  field_->setReadOnly(true);
  field_->installEventFilter(this);
  setFocusProxy(field_);

  button_->setIcon(QIcon(CalendarButtonPicture()));
  button_->setIconSize(QSize(16, 16));
  button_->setFocusPolicy(Qt::NoFocus);
  button_->setCursor(Qt::ArrowCursor);
  connect(button_, &QToolButton::clicked, this, &DateEdit::ShowCalendar);
}

QDate DateEdit::FirstDate() {
  const DateTimeParts first = FirstMomentDate();
  return QDate(first.year, first.month, first.day);
}

QDate DateEdit::LastDate() {
  const DateTimeParts last = LastMomentDate();
  return QDate(last.year, last.month, last.day);
}

void DateEdit::SetDate(QDate date) {
  if (!date.isValid()) return;
  // For example, a date one day past LastDate() is stored and signalled as LastDate().
  date = qBound(FirstDate(), date, LastDate());
  // The text is rewritten even when the date is unchanged; only the signal depends on a change.
  const bool changed = date != date_;
  date_ = date;
  field_->setText(ShortDateText(date));
  if (changed) emit DateChanged(date);
}

void DateEdit::ShowCalendar() {
  if (!isEnabled()) return;
  const std::optional<QDate> picked = picker_(this, date_);
  if (picked) SetDate(*picked);
}

void DateEdit::MoveSelectionWithPage(QCalendarWidget* calendar) {
  // The day the user chose (by mouse or keyboard), kept while the months go
  // by: the 31st shows as the 30th in April and is the 31st again in May.
  struct Choice {
    int day;
    bool moving = false;
  };
  // Both handlers share one Choice; the shared_ptr keeps it alive while either connection lives.
  auto choice = std::make_shared<Choice>(Choice{calendar->selectedDate().day()});
  QObject::connect(calendar, &QCalendarWidget::selectionChanged, calendar, [calendar, choice] {
    // The page handler's own setSelectedDate fires this signal too; the flag stops a shortened day
    // (30 in April) from replacing the remembered 31.
    if (!choice->moving) choice->day = calendar->selectedDate().day();
  });
  QObject::connect(calendar, &QCalendarWidget::currentPageChanged, calendar,
                   [calendar, choice](int year, int month) {
                     const QDate selected = calendar->selectedDate();
                     if (selected.year() == year && selected.month() == month) return;
                     const QDate first(year, month, 1);
                     if (!first.isValid()) return;
                     choice->moving = true;
                     // With 31 remembered and the page turned to April, min(31, 30) gives April
                     // 30; turned on to May, min(31, 31) gives May 31.
                     calendar->setSelectedDate(QDate(year, month, std::min(choice->day, first.daysInMonth())));
                     choice->moving = false;
                   });
}

std::optional<QDate> DateEdit::PickFromCalendar(QWidget* owner, QDate current) {
  QDialog dialog(owner);
  auto* calendar = new QCalendarWidget(&dialog);
  calendar->setGridVisible(true);
  calendar->setNavigationBarVisible(true);
  calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
  calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar->setDateRange(FirstDate(), LastDate());
  if (current.isValid()) calendar->setSelectedDate(current);
  // Called after setSelectedDate, so the remembered day starts as the current date's day.
  MoveSelectionWithPage(calendar);

  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // A double click (or Enter) on a day picks it at once.
  QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);

  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(calendar);
  layout->addWidget(buttons);

  // Cancel, Escape or closing the dialog give no date; the calendar is read while the stack
  // dialog, its parent, still exists.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return calendar->selectedDate();
}

void DateEdit::resizeEvent(QResizeEvent*) {
  // The field takes the width less the button; the button sits at its right.
  const int fieldWidth = qMax(0, width() - kButtonWidth);
  // Example: a width of 123 gives the field x 0..99 and the button x 100..122.
  field_->setGeometry(0, 0, fieldWidth, height());
  button_->setGeometry(fieldWidth, 0, kButtonWidth, height());
}

bool DateEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // A bit test, so Alt+Down still counts with Shift or Ctrl held as well.
    const bool altDown = key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier);
    if (altDown || key->key() == Qt::Key_F4) {
      ShowCalendar();
      // Returning true swallows the key so the field never handles it.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kladr
