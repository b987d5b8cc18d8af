// The window as the run's front end: the request from the fields, and the
// Qt side of what the run session shows (the log, the bars and the label, the
// inputs, the event pump, the questions and the package's button).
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

QColor ColourFor(ui::LogColour colour) {
  const ui::Rgb rgb = ui::RgbOf(colour);
  return QColor(rgb.red, rgb.green, rgb.blue);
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
  // The runner reports to the window, which hands every event on to the
  // session (the breath observer sees each breath on the way).
  session_.Run(CurrentRunRequest(),
               [this](const RunRequest& request, RunObserver&) { return runner_(request, *this); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (session_.RequestClose() == ui::CloseAnswer::kCloseNow) {
    event->accept();
  } else {
    event->ignore();
  }
}

void MainWindow::CloseWindow() { close(); }

MainWindow::LogColour MainWindow::ColourOf(RunOutcome outcome) { return ui::LogColourAfter(outcome); }

void MainWindow::OnLogMessage(std::string_view text, bool isError) { session_.OnLogMessage(text, isError); }

void MainWindow::AppendLogEntry(std::string_view entry) { LogMessageDisplay->AppendText(entry); }

void MainWindow::OnPackageComplete(std::string_view path) { session_.OnPackageComplete(path); }

void MainWindow::ShowPackage(std::string_view logLine) {
  LogMessageDisplay->AppendText(logLine);
  OpenPackageFolderButton->show();
}

void MainWindow::HidePackage() {
  // The button is about to go: its focus passes to the start button, which
  // keeps it through the run, rather than on along the tab order.
  if (OpenPackageFolderButton->hasFocus()) StartButton->setFocus(Qt::OtherFocusReason);
  OpenPackageFolderButton->hide();
}

std::string MainWindow::LogText() const { return LogMessageDisplay->Text(); }

void MainWindow::ClearLog() { LogMessageDisplay->clear(); }

void MainWindow::SetLogColour(LogColour colour) { LogMessageDisplay->SetBackgroundColour(ColourFor(colour)); }

void MainWindow::OnCurrentAction(std::string_view text) { session_.OnCurrentAction(text); }

void MainWindow::ShowCurrentAction(std::string_view text) { CurrentProgressLabel->setText(FromUtf8(text)); }

RunProgressBar* MainWindow::Bar(ProgressBar bar) const {
  return bar == ProgressBar::kOverall ? GlobalProgressBar : CurrentProgressBar;
}

void MainWindow::OnProgressRange(ProgressBar bar, int minimum, int maximum) {
  session_.OnProgressRange(bar, minimum, maximum);
}

void MainWindow::ShowProgressRange(ProgressBar bar, int minimum, int maximum) { Bar(bar)->SetRange(minimum, maximum); }

void MainWindow::OnProgressPosition(ProgressBar bar, int position) { session_.OnProgressPosition(bar, position); }

void MainWindow::ShowProgressPosition(ProgressBar bar, int position) {
  Bar(bar)->SetPosition(position);
  Bar(bar)->repaint();
}

QList<QWidget*> MainWindow::InputControls() const {
  return {StartButton, ShowSourceDialogButton, ShowDestinationDialogButton, SourceDirectoryEdit,
          DestinationDirectoryEdit, DateDate, DateHour, DateMin, DateSec};
}

void MainWindow::SetInputsEnabled(bool enable) {
  if (enable) {
    session_.ShowIdle();
  } else {
    SwitchInputs(false);
  }
}

void MainWindow::SwitchInputs(bool enable) {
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
    const QWidget* focused = focusWidget();
    if (focusBeforeRun_ && (focused == nullptr || focused == this)) {
      focusBeforeRun_->setFocus(Qt::OtherFocusReason);
    }
    focusBeforeRun_ = nullptr;
  }
}

void MainWindow::Breathe() {
  if (breatheObserver_) breatheObserver_();
  session_.Breathe();
}

void MainWindow::ServePendingEvents() { QCoreApplication::processEvents(); }

bool MainWindow::ConfirmOverwrite(std::string_view question) { return session_.ConfirmOverwrite(question); }

bool MainWindow::AskYesNo(std::string_view caption, std::string_view question) {
  return overwriteQuestion_(FromUtf8(caption), FromUtf8(question));
}

void MainWindow::ShowError(std::string_view, std::string_view message) { errorDialog_(FromUtf8(message)); }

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
  QMessageBox::critical(owner, QString::fromUtf8(ui::kErrorCaption), message);
}

}  // namespace kladr
