// MainWindow, the operator's window: the two folders, the update moment (GMT), the
// start button, two progress bars, the current-action label and the run log.
// It is the front end of the conversion run (a RunObserver), a view of the run
// session that both windows share (ui/run_session.h); the run itself is
// kladr::RunConversion.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "run/run_conversion.h"
#include "run/run_observer.h"
#include "ui/main_window_layout.h"
#include "ui/run_session.h"
#include "ui/run_view.h"

class QCloseEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kladr {

class DateEdit;
class FolderSelectionDialog;
class LinkLabel;
class LogDisplay;
class PictureBox;
class TimeField;
class RunProgressBar;

class MainWindow : public QWidget, public RunObserver, public ui::RunView {
  Q_OBJECT

 public:
  // Client area of the fixed-size window.
  static constexpr int kClientWidth = layout::kClientWidth;
  static constexpr int kClientHeight = layout::kClientHeight;
  // The right edge that the right-anchored labels keep.
  static constexpr int kRightEdge = layout::kRightEdge;

  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // Creation handler: texts and the proposed update moment (current GMT).
  void SetInitialValues();

  // Control handlers.
  void ChooseSourceFolder();
  void ChooseDestinationFolder();
  void OpenToolkitSite();
  void OpenMakerSite();
  // Runs the conversion from what the window shows, on this thread: the inputs
  // are off and the log starts empty and white; afterwards the log's colour
  // tells the outcome and the inputs are on again.
  void StartRun();

  // RunObserver: handed on to the run session.
  void OnLogMessage(std::string_view text, bool isError) override;
  void OnCurrentAction(std::string_view text) override;
  void OnProgressRange(ProgressBar bar, int minimum, int maximum) override;
  void OnProgressPosition(ProgressBar bar, int position) override;
  void Breathe() override;
  bool StopRequested() override { return session_.StopRequested(); }
  bool ConfirmOverwrite(std::string_view question) override;
  void OnPackageComplete(std::string_view path) override;

  // Background colours of the log display, which show how the last run ended.
  using LogColour = ui::LogColour;
  static LogColour ColourOf(RunOutcome outcome);
  // Idle (true: the idle text as the current action too) or running (false):
  // the input controls and the start button.
  void SetInputsEnabled(bool enable);
  // What the log display shows (CR LF line ends).
  std::string LogText() const;

  // ui::RunView: what the session shows.
  void SwitchInputs(bool enable) override;
  void ClearLog() override;
  void AppendLogEntry(std::string_view entry) override;
  void SetLogColour(LogColour colour) override;
  void ShowCurrentAction(std::string_view text) override;
  void ShowProgressRange(ProgressBar bar, int minimum, int maximum) override;
  void ShowProgressPosition(ProgressBar bar, int position) override;
  void ServePendingEvents() override;
  bool AskYesNo(std::string_view caption, std::string_view question) override;
  void ShowError(std::string_view caption, std::string_view message) override;
  void ShowPackage(std::string_view logLine) override;
  void HidePackage() override;
  void CloseWindow() override;

  // What the run would get if the start button were pressed now.
  RunRequest CurrentRunRequest() const;

  // Replaceable dialogs and an observer, for the tests and the screenshot tool.
  using OverwriteQuestion = std::function<bool(const QString& caption, const QString& text)>;
  using ErrorDialog = std::function<void(const QString& message)>;
  void SetOverwriteQuestion(OverwriteQuestion question);
  void SetErrorDialog(ErrorDialog dialog);
  // Called on every Breathe, before the window breathes.
  void SetBreatheObserver(std::function<void()> observer);
  // The conversion the start button runs (kladr::RunConversion).
  using Runner = std::function<RunOutcome(const RunRequest& request, RunObserver& observer)>;
  void SetRunner(Runner runner);

  // Opens a folder in the system's file manager (replaceable for the tests).
  using FolderOpener = std::function<void(const QString& folder)>;
  void SetFolderOpener(FolderOpener opener);
  // Opens the folder of the package the last run left.
  void OpenPackageFolder();

  // The default dialogs: a modal Yes/No warning box and a modal error box.
  static bool AskWithMessageBox(QWidget* owner, const QString& caption, const QString& text);
  static void ShowErrorBox(QWidget* owner, const QString& message);

 protected:
  // Closing the window during a run stops the run (it removes what it wrote)
  // and closes the window once the run has ended.
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void SetTabOrder();
  void CentreOnScreen();
  void PlaceRightAnchored(QLabel* label);
  RunProgressBar* Bar(ProgressBar bar) const;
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
  // Shown once a run has left a package, beside the start button.
  QPushButton* OpenPackageFolderButton;
  QLineEdit* DestinationDirectoryEdit;
  QLineEdit* SourceDirectoryEdit;
  LogDisplay* LogMessageDisplay;
  DateEdit* DateDate;
  TimeField* DateHour;
  TimeField* DateMin;
  TimeField* DateSec;
  RunProgressBar* GlobalProgressBar;
  RunProgressBar* CurrentProgressBar;
  FolderSelectionDialog* SelectSourceDirectoryDialog;
  FolderSelectionDialog* SelectDestinationDirectoryDialog;

  // The run's state, its pacing and what closing does meanwhile; it lives as
  // long as the window (the program's life), across runs.
  ui::RunSession session_{*this};
  // The input control that had the focus when a run started; it gets it back
  // at the end (Qt would otherwise pass the focus on to the log display).
  QPointer<QWidget> focusBeforeRun_;
  std::function<void()> breatheObserver_;
  OverwriteQuestion overwriteQuestion_;
  ErrorDialog errorDialog_;
  FolderOpener folderOpener_;
  Runner runner_;
};

// The toolkit the window is built with, as its link label names it.
QString ToolkitName();

}  // namespace kladr
