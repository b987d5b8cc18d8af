#include "app/main_window.h"

#include <QDesktopServices>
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
#include "base/platform.h"
#include "kladr_settings.h"

namespace kladr {
namespace {

// Creates a named control at its place in the client area.
template <typename Control>
Control* Place(QWidget* window, const char* name, int left, int top, int width, int height) {
  auto* control = new Control(window);
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(left, top, width, height);
  return control;
}

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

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
  BgImage = Place<PictureBox>(this, "BgImage", 0, 0, 718, 608);
  BgImage->SetPicture(BackgroundPicture());

  const QIcon folderIcon(FolderButtonPicture());
  ShowSourceDialogButton = Place<QToolButton>(this, "ShowSourceDialogButton", 664, 94, 26, 26);
  ShowDestinationDialogButton =
      Place<QToolButton>(this, "ShowDestinationDialogButton", 664, 139, 26, 26);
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

  LabelTime = Place<QLabel>(this, "LabelTime", 28, 176, 662, 16);
  CurrentProgressLabel = Place<QLabel>(this, "CurrentProgressLabel", 28, 231, 662, 16);
  GlobalProgressLabel = Place<QLabel>(this, "GlobalProgressLabel", 28, 282, 662, 16);

  ProgramVersionLabel = Place<QLabel>(this, "ProgramVersionLabel", 547, 8, 143, 21);
  ProgramVersionLabel->setLayoutDirection(Qt::RightToLeft);
  KladrVersionLabel = Place<QLabel>(this, "KladrVersionLabel", 569, 24, 121, 21);
  ModuleVersionLabel = Place<QLabel>(this, "ModuleVersionLabel", 553, 40, 137, 21);
  LclInfoLabel = Place<QLabel>(this, "LclInfoLabel", 609, 568, 81, 21);
  LclInfoUrlLabel = Place<LinkLabel>(this, "LclInfoUrlLabel", 590, 584, 100, 21);
  for (QLabel* label : {ProgramVersionLabel, KladrVersionLabel, ModuleVersionLabel, LclInfoLabel,
                        static_cast<QLabel*>(LclInfoUrlLabel)}) {
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
  }
  connect(LclInfoUrlLabel, &LinkLabel::Clicked, this, &MainWindow::OpenToolkitSite);

  CopyrightLabel = Place<QLabel>(this, "CopyrightLabel", 28, 568, 102, 21);
  CopyrightUrlLabel = Place<LinkLabel>(this, "CopyrightUrlLabel", 28, 584, 121, 21);
  connect(CopyrightUrlLabel, &LinkLabel::Clicked, this, &MainWindow::OpenMakerSite);
  SourceFolderLabel = Place<QLabel>(this, "SourceFolderLabel", 28, 74, 124, 21);
  DestFolderLabel = Place<QLabel>(this, "DestFolderLabel", 28, 123, 109, 21);

  StartButton = Place<QPushButton>(this, "StartButton", 28, 333, 240, 25);
  connect(StartButton, &QPushButton::clicked, this, &MainWindow::StartRun);
  DestinationDirectoryEdit = Place<QLineEdit>(this, "DestinationDirectoryEdit", 28, 142, 626, 28);
  SourceDirectoryEdit = Place<QLineEdit>(this, "SourceDirectoryEdit", 28, 95, 626, 28);

  LogMessageDisplay = Place<LogDisplay>(this, "LogMessageDisplay", 28, 371, 662, 191);
  // Tab leaves the log rather than typing a tab character into it.
  LogMessageDisplay->setTabChangesFocus(true);

  // The date field is 80 wide; its calendar button sits right of it.
  DateDate = Place<DateEdit>(this, "DateDate", 28, 196, 80 + DateEdit::kButtonWidth, 28);
  DateHour = Place<QSpinBox>(this, "DateHour", 134, 196, 42, 28);
  DateHour->setRange(0, 23);
  DateMin = Place<QSpinBox>(this, "DateMin", 180, 196, 42, 28);
  DateMin->setRange(0, 59);
  DateSec = Place<QSpinBox>(this, "DateSec", 226, 196, 42, 28);
  DateSec->setRange(0, 59);

  GlobalProgressBar = Place<RunProgressBar>(this, "GlobalProgressBar", 28, 302, 662, 20);
  CurrentProgressBar = Place<RunProgressBar>(this, "CurrentProgressBar", 28, 252, 662, 20);

  SelectSourceDirectoryDialog = new FolderSelectionDialog(this);
  SelectSourceDirectoryDialog->setObjectName(QStringLiteral("SelectSourceDirectoryDialog"));
  SelectDestinationDirectoryDialog = new FolderSelectionDialog(this);
  SelectDestinationDirectoryDialog->setObjectName(
      QStringLiteral("SelectDestinationDirectoryDialog"));
}

void MainWindow::SetTabOrder() {
  const QList<QWidget*> order = {StartButton, DestinationDirectoryEdit, SourceDirectoryEdit,
                                 LogMessageDisplay, DateDate, DateHour, DateMin, DateSec};
  for (qsizetype i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
}

void MainWindow::CentreOnScreen() {
  if (const QScreen* display = screen()) {
    const QRect area = display->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

void MainWindow::PlaceRightAnchored(QLabel* label) {
  SizeToText(label);
  label->move(kRightEdge - label->width(), label->y());
}

void MainWindow::SetInitialValues() {
  // The proposed update moment is the current GMT moment, whatever the local
  // time zone; the milliseconds are dropped.
  const DateTimeParts now = platform::UtcNow();
  DateDate->SetDate(QDate(now.year, now.month, now.day));
  DateHour->setValue(now.hour);
  DateMin->setValue(now.minute);
  DateSec->setValue(now.second);

  // Double buffering needs no switch: Qt paints every widget through a back
  // buffer, so the window, the bars and the log never flicker.

  setWindowTitle(Text("Классификатор адресов: создание файлов с обновлением"));

  SourceFolderLabel->setText(Text("Путь к папке с исходными файлами КЛАДР"));
  SizeToText(SourceFolderLabel);
  DestFolderLabel->setText(Text("Путь к папке с целевыми файлами"));
  SizeToText(DestFolderLabel);
  LabelTime->setText(Text(
      "Время GMT (по Гринвичу) обновления - используется для определения необходимости "
      "обновления"));
  GlobalProgressLabel->setText(Text("Общий ход выполнения"));
  CurrentProgressLabel->setText(Text("Текущее действие"));
  ProgramVersionLabel->setText(Text("Версия программы: ") + Text(settings::kProgramVersion));
  PlaceRightAnchored(ProgramVersionLabel);
  KladrVersionLabel->setText(Text("Поддерживаемая версия КЛАДР: ") + Text(settings::kKladrVersion));
  PlaceRightAnchored(KladrVersionLabel);
  ModuleVersionLabel->setText(Text("Поддерживаемая версия модуля php: ") +
                              Text(settings::kModuleVersions));
  PlaceRightAnchored(ModuleVersionLabel);
  LclInfoLabel->setText(Text("Эта программа скомпилирована с "));
  PlaceRightAnchored(LclInfoLabel);
  LclInfoUrlLabel->setText(ToolkitName());
  PlaceRightAnchored(LclInfoUrlLabel);
  CopyrightLabel->setText(Text(settings::kMakerCopyright));
  SizeToText(CopyrightLabel);
  CopyrightUrlLabel->setText(Text(settings::kMakerUrl));
  SizeToText(CopyrightUrlLabel);
  StartButton->setText(Text("Создать файлы"));
}

void MainWindow::ChooseSourceFolder() {
  SelectSourceDirectoryDialog->SetFileName(SourceDirectoryEdit->text());
  if (SelectSourceDirectoryDialog->Execute()) {
    SourceDirectoryEdit->setText(SelectSourceDirectoryDialog->FileName());
  }
}

void MainWindow::ChooseDestinationFolder() {
  SelectDestinationDirectoryDialog->SetFileName(DestinationDirectoryEdit->text());
  if (SelectDestinationDirectoryDialog->Execute()) {
    DestinationDirectoryEdit->setText(SelectDestinationDirectoryDialog->FileName());
  }
}

void MainWindow::OpenToolkitSite() {
  QDesktopServices::openUrl(QUrl(Text(settings::kToolkitUrl)));
}

void MainWindow::OpenMakerSite() {
  QDesktopServices::openUrl(QUrl(Text(settings::kMakerUrl)));
}

}  // namespace kladr
