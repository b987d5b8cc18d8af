// The window as the run's front end: the log, the bars and the label, the
// idle/running switch, the message pump and the overwrite question.
#include <exception>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "app/date_edit.h"
#include "app/log_display.h"
#include "app/main_window.h"
#include "app/run_progress_bar.h"

namespace kladr {
namespace {

QColor ColourOf(LogColour colour) {
  switch (colour) {
    case LogColour::kLightRed:
      return QColor(255, 203, 191);
    case LogColour::kLightGreen:
      return QColor(192, 255, 191);
    case LogColour::kLightYellow:
      return QColor(255, 250, 191);
    case LogColour::kWhite:
      break;
  }
  return QColor(255, 255, 255);
}

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

RunInput TForm1::CurrentRunInput() const {
  RunInput input;
  input.sourceFolder = SourceDirectoryEdit->text().toStdString();
  input.destinationFolder = DestinationDirectoryEdit->text().toStdString();
  const QDate date = DateDate->Date();
  input.year = date.year();
  input.month = date.month();
  input.day = date.day();
  input.hour = DateHour->value();
  input.minute = DateMin->value();
  input.second = DateSec->value();
  return input;
}

void TForm1::StartButtonClick() {
  const RunInput input = CurrentRunInput();
  try {
    runner_(*this, input);
  } catch (const std::exception& error) {
    // The run reports its own errors in the log; anything that still gets out
    // is shown here.
    errorDialog_(QString::fromUtf8(error.what()));
  } catch (...) {
    errorDialog_(QString::fromUtf8("непредвиденная ошибка"));
  }
  // However the run ended, the window is idle afterwards, so that a new run can
  // be started (a run that failed to report its end leaves the controls off).
  EnableDisableControls(true);
}

void TForm1::ClearLog() { LogMessageDisplay->clear(); }

void TForm1::AppendLogText(std::string_view text) { LogMessageDisplay->AppendText(text); }

std::string TForm1::LogText() const { return LogMessageDisplay->Text(); }

void TForm1::SetLogColour(LogColour colour) {
  LogMessageDisplay->SetBackgroundColour(ColourOf(colour));
}

void TForm1::SetCurrentAction(std::string_view text) {
  CurrentProgressLabel->setText(FromUtf8(text));
}

RunProgressBar* TForm1::Bar(ProgressBarId bar) const {
  return bar == ProgressBarId::kGlobal ? GlobalProgressBar : CurrentProgressBar;
}

void TForm1::SetProgressRange(ProgressBarId bar, int minimum, int maximum) {
  Bar(bar)->SetRange(minimum, maximum);
}

void TForm1::SetProgressPosition(ProgressBarId bar, int position) {
  Bar(bar)->SetPosition(position);
}

void TForm1::RepaintProgress(ProgressBarId bar) { Bar(bar)->repaint(); }

QList<QWidget*> TForm1::InputControls() const {
  return {StartButton, ShowSourceDialogButton, ShowDestinationDialogButton, SourceDirectoryEdit,
          DestinationDirectoryEdit, DateDate, DateHour, DateMin, DateSec};
}

void TForm1::EnableDisableControls(bool enable) {
  const QList<QWidget*> inputs = InputControls();
  if (!enable) {
    // Qt hands the focus of a control being disabled on to the next enabled
    // one, which would be the log display: keys pressed during the run would
    // land in the log. The window keeps the focus instead.
    QWidget* focused = focusWidget();
    for (QWidget* input : inputs) {
      if (focused != nullptr && (focused == input || input->isAncestorOf(focused))) {
        focusBeforeRun_ = input;
        setFocus(Qt::OtherFocusReason);
        break;
      }
    }
  }
  // The log, the bars, the labels and the link labels stay usable throughout.
  for (QWidget* input : inputs) input->setEnabled(enable);
  if (enable) {
    CurrentProgressLabel->setText(QString::fromUtf8("Текущее действие"));
    const QWidget* focused = focusWidget();
    if (focusBeforeRun_ && (focused == nullptr || focused == this)) {
      focusBeforeRun_->setFocus(Qt::OtherFocusReason);
    }
    focusBeforeRun_ = nullptr;
  }
}

void TForm1::CycleProcessMessages() {
  if (cycleObserver_) cycleObserver_();
  // Serving the event queue costs a few microseconds; every 20th call keeps the
  // window live without slowing the record loops.
  if (processMessagesCounter_ == 20) {
    QCoreApplication::processEvents();
    processMessagesCounter_ = 0;
  }
  ++processMessagesCounter_;
}

bool TForm1::AskOverwrite(const std::string& caption, const std::string& text) {
  return overwriteQuestion_(FromUtf8(caption), FromUtf8(text));
}

void TForm1::SetOverwriteQuestion(OverwriteQuestion question) {
  overwriteQuestion_ = std::move(question);
}

void TForm1::SetErrorDialog(ErrorDialog dialog) { errorDialog_ = std::move(dialog); }

void TForm1::SetRunner(Runner runner) { runner_ = std::move(runner); }

void TForm1::SetCycleObserver(std::function<void()> observer) {
  cycleObserver_ = std::move(observer);
}

bool TForm1::AskWithMessageBox(QWidget* owner, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
  return box.exec() == QMessageBox::Yes;
}

void TForm1::ShowErrorBox(QWidget* owner, const QString& message) {
  QMessageBox::critical(owner, QString::fromUtf8("Ошибка"), message);
}

}  // namespace kladr
