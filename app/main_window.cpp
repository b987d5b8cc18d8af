/*
 * Builds the fixed-size operator window from the shared layout table and wires its simple
 * handlers. Place creates each control as a named child at the table's geometry. The constructor
 * then runs CreateControls, SetTabOrder, CentreOnScreen and SetInitialValues in that order: tab
 * order finds controls by their names, centring needs the fixed size, and labels are sized only
 * once their texts are set. The folder buttons go through two FolderSelectionDialog objects that
 * start at the edits' text. The link labels and the package button open sites or folders through
 * the desktop.
 */
#include "app/main_window.h"

#include <algorithm>
#include <vector>

#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>
#include <QUrl>

#include "app/app_resources.h"
#include "app/date_edit.h"
#include "app/folder_dialog.h"
#include "app/link_label.h"
#include "app/log_display.h"
#include "app/picture_box.h"
#include "app/run_progress_bar.h"
#include "app/time_field.h"
#include "base/platform.h"
#include "kladr_settings.h"
#include "ui/main_window_layout.h"

namespace kladr {
namespace {

// Creates a named control at its place in the client area, as the window's
// layout table (shared with the Windows window) gives them.
template <typename Control>
Control* Place(QWidget* window, const layout::Control& spec) {
  // The window is the parent, so Qt deletes the control with it.
  auto* control = new Control(window);
  // The table's name becomes the object name that SetTabOrder later looks up; its length is
  // passed, so the name need not end in a NUL.
  control->setObjectName(QString::fromLatin1(spec.name.data(), static_cast<qsizetype>(spec.name.size())));
  control->setGeometry(spec.left, spec.top, spec.width, spec.height);
  return control;
}

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The text a control shows at start, from the layout table.
QString StartText(const layout::Control& control) {
  // layout::StartText is given the toolkit name, so the table's texts can name the toolkit the
  // window is built with.
  return QString::fromStdString(layout::StartText(control, ToolkitName().toStdString()));
}

// The table gives the position; the size follows the text.
void SizeToText(QLabel* label) { label->resize(label->sizeHint()); }

}  // namespace

QString ToolkitName() { return QStringLiteral("Qt " QT_VERSION_STR); }

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      overwriteQuestion_([this](const QString& caption, const QString& text) {
        return AskWithMessageBox(this, caption, text);
      }),
      errorDialog_([this](const QString& message) { ShowErrorBox(this, message); }),
      runner_(&kladr::RunConversion) {
  // Makes the embedded pictures available before the first of them is used below.
  InitAppResources();
  setObjectName(QStringLiteral("Form1"));
  // Fixed client area: no resizing; the flags above leave out the maximise button.
  setFixedSize(kClientWidth, kClientHeight);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::white);
  setPalette(colours);
  setAutoFillBackground(true);

  CreateControls();
  SetTabOrder();
  CentreOnScreen();
  SetInitialValues();
}

MainWindow::~MainWindow() = default;

void MainWindow::CreateControls() {
  BgImage = Place<PictureBox>(this, layout::kBgImage);
  BgImage->SetPicture(BackgroundPicture());

  const QIcon folderIcon(FolderButtonPicture());
  ShowSourceDialogButton = Place<QToolButton>(this, layout::kShowSourceDialogButton);
  ShowDestinationDialogButton =
      Place<QToolButton>(this, layout::kShowDestinationDialogButton);
  for (QToolButton* button : {ShowSourceDialogButton, ShowDestinationDialogButton}) {
    button->setIcon(folderIcon);
    button->setIconSize(QSize(16, 16));
    // Picture buttons take no keyboard focus; the edits beside them do.
    button->setFocusPolicy(Qt::NoFocus);
  }
  connect(ShowSourceDialogButton, &QToolButton::clicked, this,
          &MainWindow::ChooseSourceFolder);
  connect(ShowDestinationDialogButton, &QToolButton::clicked, this,
          &MainWindow::ChooseDestinationFolder);

  LabelTime = Place<QLabel>(this, layout::kLabelTime);
  CurrentProgressLabel = Place<QLabel>(this, layout::kCurrentProgressLabel);
  GlobalProgressLabel = Place<QLabel>(this, layout::kGlobalProgressLabel);

  ProgramVersionLabel = Place<QLabel>(this, layout::kProgramVersionLabel);
  ProgramVersionLabel->setLayoutDirection(Qt::RightToLeft);
  KladrVersionLabel = Place<QLabel>(this, layout::kKladrVersionLabel);
  ModuleVersionLabel = Place<QLabel>(this, layout::kModuleVersionLabel);
  LclInfoLabel = Place<QLabel>(this, layout::kLclInfoLabel);
  LclInfoUrlLabel = Place<LinkLabel>(this, layout::kLclInfoUrlLabel);
  // AlignAbsolute keeps Right meaning the right side even in the program version label's
  // right-to-left direction.
  for (QLabel* label : {ProgramVersionLabel, KladrVersionLabel, ModuleVersionLabel, LclInfoLabel,
                        static_cast<QLabel*>(LclInfoUrlLabel)}) {
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
  }
  connect(LclInfoUrlLabel, &LinkLabel::Clicked, this, &MainWindow::OpenToolkitSite);

  CopyrightLabel = Place<QLabel>(this, layout::kCopyrightLabel);
  CopyrightUrlLabel = Place<LinkLabel>(this, layout::kCopyrightUrlLabel);
  connect(CopyrightUrlLabel, &LinkLabel::Clicked, this, &MainWindow::OpenMakerSite);
  SourceFolderLabel = Place<QLabel>(this, layout::kSourceFolderLabel);
  DestFolderLabel = Place<QLabel>(this, layout::kDestFolderLabel);

  StartButton = Place<QPushButton>(this, layout::kStartButton);
  connect(StartButton, &QPushButton::clicked, this, &MainWindow::StartRun);
  OpenPackageFolderButton = new QPushButton(QString::fromUtf8("Открыть папку с пакетом"), this);
  OpenPackageFolderButton->setObjectName(QStringLiteral("OpenPackageFolderButton"));
  // Placed by hand rather than through Place: the start button's row and size, with its right edge
  // on kRightEdge.
  OpenPackageFolderButton->setGeometry(layout::kRightEdge - layout::kStartButton.width, layout::kStartButton.top,
                                       layout::kStartButton.width, layout::kStartButton.height);
  OpenPackageFolderButton->hide();
  connect(OpenPackageFolderButton, &QPushButton::clicked, this, &MainWindow::OpenPackageFolder);
  DestinationDirectoryEdit = Place<QLineEdit>(this, layout::kDestinationDirectoryEdit);
  SourceDirectoryEdit = Place<QLineEdit>(this, layout::kSourceDirectoryEdit);

  LogMessageDisplay = Place<LogDisplay>(this, layout::kLogMessageDisplay);
  // Tab leaves the log rather than typing a tab character into it.
  LogMessageDisplay->setTabChangesFocus(true);

  // The date field is as wide as the table says; its calendar button sits right of it.
  DateDate = Place<DateEdit>(this, layout::kDateDate);
  // The widget is widened by the button, so its resizeEvent leaves the field exactly the table
  // width: a table width of 100 gives a 123-wide widget and a 100-wide field.
  DateDate->resize(layout::kDateDate.width + DateEdit::kButtonWidth, layout::kDateDate.height);
  DateHour = Place<TimeField>(this, layout::kDateHour);
  DateHour->setRange(layout::kDateHour.minimum, layout::kDateHour.maximum);
  DateMin = Place<TimeField>(this, layout::kDateMin);
  DateMin->setRange(layout::kDateMin.minimum, layout::kDateMin.maximum);
  DateSec = Place<TimeField>(this, layout::kDateSec);
  DateSec->setRange(layout::kDateSec.minimum, layout::kDateSec.maximum);

  GlobalProgressBar = Place<RunProgressBar>(this, layout::kGlobalProgressBar);
  CurrentProgressBar = Place<RunProgressBar>(this, layout::kCurrentProgressBar);

  SelectSourceDirectoryDialog = new FolderSelectionDialog(this);
  SelectSourceDirectoryDialog->setObjectName(QStringLiteral("SelectSourceDirectoryDialog"));
  // The release may be its folder or its archive.
  SelectSourceDirectoryDialog->SetChooser(&FolderSelectionDialog::ChooseFolderOrArchive);
  SelectDestinationDirectoryDialog = new FolderSelectionDialog(this);
  SelectDestinationDirectoryDialog->setObjectName(
      QStringLiteral("SelectDestinationDirectoryDialog"));
}

void MainWindow::SetTabOrder() {
  std::vector<const layout::Control*> order;
  for (const layout::Control* control : layout::kControls) {
    // Controls with a negative tab index, and every progress bar, stay out of the chain.
    if (control->tabIndex >= 0 && control->kind != layout::ControlKind::kProgressBar) {
      order.push_back(control);
    }
  }
  std::sort(order.begin(), order.end(), [](const layout::Control* a, const layout::Control* b) {
    return a->tabIndex < b->tabIndex;
  });
  QWidget* previous = nullptr;
  for (const layout::Control* control : order) {
    auto* widget = findChild<QWidget*>(
        QString::fromLatin1(control->name.data(), static_cast<qsizetype>(control->name.size())));
    // A name with no child is skipped and the chain goes on from the last control found: with
    // indexes 0, 1 and 2 and no child for 1, control 0 is chained straight to 2.
    if (previous != nullptr && widget != nullptr) setTabOrder(previous, widget);
    if (widget != nullptr) previous = widget;
  }
}

void MainWindow::CentreOnScreen() {
  // Without a screen the window keeps its position.
  if (const QScreen* display = screen()) {
    const QRect area = display->availableGeometry();
    // Example: an 800 x 600 window on an available area of 1920 x 1040 at the origin: the centre
    // (959, 519) less (400, 300) puts the top-left at (559, 219).
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

void MainWindow::PlaceRightAnchored(QLabel* label) {
  SizeToText(label);
  // Example: a label 120 wide moves to x = kRightEdge - 120; its y stays the table's.
  label->move(kRightEdge - label->width(), label->y());
}

void MainWindow::SetInitialValues() {
  // The proposed update moment is the current GMT moment, whatever the local
  // time zone; the milliseconds are dropped.
  const DateTimeParts now = platform::UtcNow();
  // Goes through SetDate, so the date is clamped to the field's range, and DateChanged fires
  // because date_ was still null.
  DateDate->SetDate(QDate(now.year, now.month, now.day));
  DateHour->setValue(now.hour);
  DateMin->setValue(now.minute);
  DateSec->setValue(now.second);

  // Double buffering needs no switch: Qt paints every widget through a back
  // buffer, so the window, the bars and the log never flicker.

  setWindowTitle(Text(layout::kCaption));

  // Each label is sized only after its text is set, since the size comes from the text.
  SourceFolderLabel->setText(StartText(layout::kSourceFolderLabel));
  SizeToText(SourceFolderLabel);
  DestFolderLabel->setText(StartText(layout::kDestFolderLabel));
  SizeToText(DestFolderLabel);
  LabelTime->setText(StartText(layout::kLabelTime));
  GlobalProgressLabel->setText(StartText(layout::kGlobalProgressLabel));
  CurrentProgressLabel->setText(StartText(layout::kCurrentProgressLabel));
  // The right-anchored labels move left as their text grows.
  ProgramVersionLabel->setText(StartText(layout::kProgramVersionLabel));
  PlaceRightAnchored(ProgramVersionLabel);
  KladrVersionLabel->setText(StartText(layout::kKladrVersionLabel));
  PlaceRightAnchored(KladrVersionLabel);
  ModuleVersionLabel->setText(StartText(layout::kModuleVersionLabel));
  PlaceRightAnchored(ModuleVersionLabel);
  LclInfoLabel->setText(StartText(layout::kLclInfoLabel));
  PlaceRightAnchored(LclInfoLabel);
  LclInfoUrlLabel->setText(StartText(layout::kLclInfoUrlLabel));
  PlaceRightAnchored(LclInfoUrlLabel);
  CopyrightLabel->setText(StartText(layout::kCopyrightLabel));
  SizeToText(CopyrightLabel);
  CopyrightUrlLabel->setText(StartText(layout::kCopyrightUrlLabel));
  SizeToText(CopyrightUrlLabel);
  StartButton->setText(StartText(layout::kStartButton));
}

void MainWindow::ChooseSourceFolder() {
  // The edit's current text, typed or chosen, is where the dialog starts.
  SelectSourceDirectoryDialog->SetFileName(SourceDirectoryEdit->text());
  if (SelectSourceDirectoryDialog->Execute()) {
    // Cancelling leaves the edit as it was.
    SourceDirectoryEdit->setText(SelectSourceDirectoryDialog->FileName());
  }
}

void MainWindow::ChooseDestinationFolder() {
  SelectDestinationDirectoryDialog->SetFileName(DestinationDirectoryEdit->text());
  if (SelectDestinationDirectoryDialog->Execute()) {
    DestinationDirectoryEdit->setText(SelectDestinationDirectoryDialog->FileName());
  }
}

void MainWindow::SetFolderOpener(FolderOpener opener) { folderOpener_ = std::move(opener); }

void MainWindow::OpenPackageFolder() {
  const std::string& package = session_.PackagePath();
  // An empty package path does nothing.
  if (package.empty()) return;
  // The package path names a file; the folder holding it is opened.
  const QString folder = QFileInfo(QString::fromStdString(package)).absolutePath();
  // With no opener set, the system's handler for a local folder URL opens it.
  if (folderOpener_) {
    folderOpener_(folder);
  } else {
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
  }
}

void MainWindow::OpenToolkitSite() {
  // The address comes from the settings header.
  QDesktopServices::openUrl(QUrl(Text(settings::kToolkitUrl)));
}

void MainWindow::OpenMakerSite() {
  QDesktopServices::openUrl(QUrl(Text(settings::kMakerUrl)));
}

}  // namespace kladr
