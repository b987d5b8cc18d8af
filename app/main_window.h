// TForm1, the operator's window: the two folders, the update moment (GMT), the
// start button, two progress bars, the current-action label and the run log.
// It is the front end of the conversion run (RunView); the run itself is
// kladr::StartButtonClick.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "run/run_driver.h"
#include "run/run_view.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace kladr {

class DateEdit;
class FolderSelectionDialog;
class LinkLabel;
class LogDisplay;
class PictureBox;
class RunProgressBar;

class TForm1 : public QWidget, public RunView {
  Q_OBJECT

 public:
  // Client area of the fixed-size window.
  static constexpr int kClientWidth = 718;
  static constexpr int kClientHeight = 607;
  // The right edge that the right-anchored labels keep.
  static constexpr int kRightEdge = 690;

  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // Creation handler: texts and the proposed update moment (current GMT).
  void FormCreate();

  // Control handlers.
  void ShowSourceDialogButtonClick();
  void ShowDestinationDialogButtonClick();
  void LclInfoUrlLabelClick();
  void CopyrightUrlLabelClick();
  // Runs the conversion from what the window shows, on this thread.
  void StartButtonClick();

  // RunView.
  void ClearLog() override;
  void AppendLogText(std::string_view text) override;
  std::string LogText() const override;
  void SetLogColour(LogColour colour) override;
  void SetCurrentAction(std::string_view text) override;
  void SetProgressRange(ProgressBarId bar, int minimum, int maximum) override;
  void SetProgressPosition(ProgressBarId bar, int position) override;
  void RepaintProgress(ProgressBarId bar) override;
  void EnableDisableControls(bool enable) override;
  void CycleProcessMessages() override;
  bool AskOverwrite(const std::string& caption, const std::string& text) override;

  // What the run would get if the start button were pressed now.
  RunInput CurrentRunInput() const;

  // Replaceable dialogs and an observer, for the tests and the screenshot tool.
  using OverwriteQuestion = std::function<bool(const QString& caption, const QString& text)>;
  using ErrorDialog = std::function<void(const QString& message)>;
  void SetOverwriteQuestion(OverwriteQuestion question);
  void SetErrorDialog(ErrorDialog dialog);
  // Called on every CycleProcessMessages, before the window breathes.
  void SetCycleObserver(std::function<void()> observer);
  // The conversion the start button runs (kladr::StartButtonClick).
  using Runner = std::function<RunOutcome(RunView& view, const RunInput& input)>;
  void SetRunner(Runner runner);

  // The default dialogs: a modal Yes/No warning box and a modal error box.
  static bool AskWithMessageBox(QWidget* owner, const QString& caption, const QString& text);
  static void ShowErrorBox(QWidget* owner, const QString& message);

 private:
  void CreateControls();
  void SetTabOrder();
  void CentreOnScreen();
  void PlaceRightAnchored(QLabel* label);
  RunProgressBar* Bar(ProgressBarId bar) const;
  QList<QWidget*> InputControls() const;

  // Controls, in creation order (the background picture lies beneath the rest).
  PictureBox* BgImage;
  QToolButton* ShowSourceDialogButton;
  QToolButton* ShowDestinationDialogButton;
  QLabel* LabelTime;
  QLabel* CurrentProgressLabel;
  QLabel* GlobalProgressLabel;
  QLabel* ProgramVersionLabel;
  QLabel* KladrVersionLabel;
  QLabel* ModuleVersionLabel;
  QLabel* LclInfoLabel;
  LinkLabel* LclInfoUrlLabel;
  QLabel* CopyrightLabel;
  LinkLabel* CopyrightUrlLabel;
  QLabel* SourceFolderLabel;
  QLabel* DestFolderLabel;
  QPushButton* StartButton;
  QLineEdit* DestinationDirectoryEdit;
  QLineEdit* SourceDirectoryEdit;
  LogDisplay* LogMessageDisplay;
  DateEdit* DateDate;
  QSpinBox* DateHour;
  QSpinBox* DateMin;
  QSpinBox* DateSec;
  RunProgressBar* GlobalProgressBar;
  RunProgressBar* CurrentProgressBar;
  FolderSelectionDialog* SelectSourceDirectoryDialog;
  FolderSelectionDialog* SelectDestinationDirectoryDialog;

  // Counts CycleProcessMessages calls for the whole life of the window (the
  // program's life), across runs.
  int processMessagesCounter_ = 0;
  // The input control that had the focus when a run started; it gets it back
  // at the end (Qt would otherwise pass the focus on to the log display).
  QPointer<QWidget> focusBeforeRun_;
  std::function<void()> cycleObserver_;
  OverwriteQuestion overwriteQuestion_;
  ErrorDialog errorDialog_;
  Runner runner_;
};

// The toolkit the window is built with, as its link label names it.
QString ToolkitName();

}  // namespace kladr
