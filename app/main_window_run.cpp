// The window as the run's front end: the log, the bars and the label, the
// idle/running switch, the message pump and the overwrite question.
#include <exception>

#include <QCloseEvent>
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
#include "app/time_field.h"
#include "run/pasted_path.h"

namespace kladr {
namespace {

QColor ColourFor(MainWindow::LogColour colour) {
  switch (colour) {
    case MainWindow::LogColour::kLightRed:
      return QColor(255, 203, 191);
    case MainWindow::LogColour::kLightGreen:
      return QColor(192, 255, 191);
    case MainWindow::LogColour::kLightYellow:
      return QColor(255, 250, 191);
    case MainWindow::LogColour::kWhite:
      break;
  }
  return QColor(255, 255, 255);
}

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

RunRequest MainWindow::CurrentRunRequest() const {
  RunRequest input;
  input.sourceFolder = PathFromPastedText(SourceDirectoryEdit->text().toStdString(), kNativePathStyle);
  input.destinationFolder = PathFromPastedText(DestinationDirectoryEdit->text().toStdString(), kNativePathStyle);
  const QDate date = DateDate->Date();
  input.year = date.year();
  input.month = date.month();
  input.day = date.day();
  input.hour = DateHour->value();
  input.minute = DateMin->value();
  input.second = DateSec->value();
  return input;
}

void MainWindow::StartRun() {
  // A field still being typed in shows the value the run will use.
  for (TimeField* field : {DateHour, DateMin, DateSec}) field->Settle();
  // So do the folder fields: a pasted path shows without its quotes or address.
  for (QLineEdit* field : {SourceDirectoryEdit, DestinationDirectoryEdit}) {
    const std::string path = PathFromPastedText(field->text().toStdString(), kNativePathStyle);
    if (path != field->text().toStdString()) field->setText(FromUtf8(path));
  }
  const RunRequest request = CurrentRunRequest();
  ClearLog();
  SetLogColour(LogColour::kWhite);
  SetInputsEnabled(false);
  packagePath_.clear();
  OpenPackageFolderButton->hide();
  running_ = true;
  stopRequested_ = false;
  try {
    const RunOutcome outcome = runner_(request, *this);
    SetLogColour(ColourOf(outcome));
    if (!LeftPackage(outcome)) packagePath_.clear();
    // Where the package lies, below the log (log.txt is stored already), and
    // the way to its folder.
    if (!packagePath_.empty()) {
      LogMessageDisplay->AppendText("Пакет: " + packagePath_ + "\r\n");
      OpenPackageFolderButton->show();
    }
  } catch (const std::exception& error) {
    // The run reports its own errors in the log; anything that still gets out
    // is shown here.
    SetLogColour(LogColour::kLightRed);
    errorDialog_(QString::fromUtf8(error.what()));
  } catch (...) {
    SetLogColour(LogColour::kLightRed);
    errorDialog_(QString::fromUtf8("непредвиденная ошибка"));
  }
  // However the run ended, the window is idle afterwards, so that a new run can
  // be started.
  SetInputsEnabled(true);
  running_ = false;
  if (closeAfterRun_) {
    closeAfterRun_ = false;
    close();
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!running_) {
    event->accept();
    return;
  }
  // The run is on this thread, below the event loop that delivered the
  // close: it stops at its next breath, and the window closes after it.
  stopRequested_ = true;
  closeAfterRun_ = true;
  event->ignore();
}

MainWindow::LogColour MainWindow::ColourOf(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kCompleted: return LogColour::kLightGreen;
    case RunOutcome::kCompletedWithMismatch:
    case RunOutcome::kCompletedAheadOfClock: return LogColour::kLightYellow;
    case RunOutcome::kStopped: return LogColour::kLightRed;
    case RunOutcome::kDeclined: break;
  }
  return LogColour::kWhite;
}

void MainWindow::OnLogMessage(std::string_view text, bool isError) {
  // Every message is followed by an empty line.
  std::string paragraph(text);
  paragraph += "\r\n\r\n";
  LogMessageDisplay->AppendText(paragraph);
  if (isError) SetLogColour(LogColour::kLightRed);
}

void MainWindow::OnPackageComplete(std::string_view path) { packagePath_ = path; }

std::string MainWindow::LogText() const { return LogMessageDisplay->Text(); }

void MainWindow::ClearLog() { LogMessageDisplay->clear(); }

void MainWindow::SetLogColour(LogColour colour) { LogMessageDisplay->SetBackgroundColour(ColourFor(colour)); }

void MainWindow::OnCurrentAction(std::string_view text) { CurrentProgressLabel->setText(FromUtf8(text)); }

RunProgressBar* MainWindow::Bar(ProgressBar bar) const {
  return bar == ProgressBar::kOverall ? GlobalProgressBar : CurrentProgressBar;
}

void MainWindow::OnProgressRange(ProgressBar bar, int minimum, int maximum) { Bar(bar)->SetRange(minimum, maximum); }

void MainWindow::OnProgressPosition(ProgressBar bar, int position) {
  Bar(bar)->SetPosition(position);
  Bar(bar)->repaint();
}

QList<QWidget*> MainWindow::InputControls() const {
  return {StartButton, ShowSourceDialogButton, ShowDestinationDialogButton, SourceDirectoryEdit,
          DestinationDirectoryEdit, DateDate, DateHour, DateMin, DateSec};
}

void MainWindow::SetInputsEnabled(bool enable) {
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

void MainWindow::Breathe() {
  if (breatheObserver_) breatheObserver_();
  // Serving the event queue costs a few microseconds; every 20th call keeps the
  // window live without slowing the record loops.
  if (processMessagesCounter_ == 20) {
    QCoreApplication::processEvents();
    processMessagesCounter_ = 0;
  }
  ++processMessagesCounter_;
}

bool MainWindow::ConfirmOverwrite(std::string_view question) {
  return overwriteQuestion_(QString::fromUtf8("Предупреждение"), FromUtf8(question));
}

void MainWindow::SetOverwriteQuestion(OverwriteQuestion question) {
  overwriteQuestion_ = std::move(question);
}

void MainWindow::SetErrorDialog(ErrorDialog dialog) { errorDialog_ = std::move(dialog); }

void MainWindow::SetRunner(Runner runner) { runner_ = std::move(runner); }

void MainWindow::SetBreatheObserver(std::function<void()> observer) {
  breatheObserver_ = std::move(observer);
}

bool MainWindow::AskWithMessageBox(QWidget* owner, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
  return box.exec() == QMessageBox::Yes;
}

void MainWindow::ShowErrorBox(QWidget* owner, const QString& message) {
  QMessageBox::critical(owner, QString::fromUtf8("Ошибка"), message);
}

}  // namespace kladr
