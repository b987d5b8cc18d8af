// The window as it opens: its frame, every control's place, size and text,
// the tab order, the pictures and the link labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QUrl>

#include "app/app_resources.h"
#include "app/date_edit.h"
#include "app/main_window.h"
#include "kladr_settings.h"
#include "tests/app/window_test_support.h"

namespace kladr::test {
namespace {

// Turns a UTF-8 literal into a QString, for the Russian texts.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The window is fixed at 718x607, with its size, minimum and maximum all equal, so it cannot be
// resized. It offers minimise and close but not maximise.
TEST(MainWindowFrame, FixedWhiteClientAreaWithMinimiseButNoMaximise) {
  MainWindow window;
  EXPECT_EQ(window.size(), QSize(718, 607));
  EXPECT_EQ(window.minimumSize(), QSize(718, 607));
  EXPECT_EQ(window.maximumSize(), QSize(718, 607));
  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_TRUE(window.autoFillBackground());
  EXPECT_EQ(window.windowTitle(), U("Классификатор адресов: создание файлов с обновлением"));
}

// Allows one pixel of difference, since halving integer sizes can leave the two centres a pixel
// apart.
TEST(MainWindowFrame, CentredOnTheScreen) {
  MainWindow window;
  const QRect area = window.screen()->availableGeometry();
  EXPECT_LE(std::abs(window.geometry().center().x() - area.center().x()), 1);
  EXPECT_LE(std::abs(window.geometry().center().y() - area.center().y()), 1);
}

// An object name with its expected geometry. The label tests use only the position part.
struct Placed {
  const char* name;
  QRect geometry;
};

// The window is shown and exposed before any geometry is read. Each rectangle below is x, y, width
// and height in window coordinates.
TEST(MainWindowControls, FixedSizeControlsSitWherePlaced) {
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const std::vector<Placed> cases = {
      {"BgImage", {0, 0, 718, 608}},
      {"ShowSourceDialogButton", {664, 94, 26, 26}},
      {"ShowDestinationDialogButton", {664, 139, 26, 26}},
      {"LabelTime", {28, 176, 662, 16}},
      {"CurrentProgressLabel", {28, 231, 662, 16}},
      {"GlobalProgressLabel", {28, 282, 662, 16}},
      {"StartButton", {28, 333, 240, 25}},
      {"DestinationDirectoryEdit", {28, 142, 626, 28}},
      {"SourceDirectoryEdit", {28, 95, 626, 28}},
      {"LogMessageDisplay", {28, 371, 662, 191}},
      {"DateHour", {134, 196, 42, 28}},
      {"DateMin", {180, 196, 42, 28}},
      {"DateSec", {226, 196, 42, 28}},
      {"GlobalProgressBar", {28, 302, 662, 20}},
      {"CurrentProgressBar", {28, 252, 662, 20}},
  };
  for (const Placed& c : cases) {
    const QWidget* control = Find<QWidget>(window, c.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->geometry(), c.geometry) << c.name;
  }

  // The date field is 80 wide with its 23-pixel calendar button right of it,
  // which ends just before DateHour.
  const auto* date = Find<DateEdit>(window, "DateDate");
  ASSERT_NE(date, nullptr);
  // The inner field's top-left is mapped into window coordinates, because the field is a child of
  // the DateEdit rather than of the window.
  EXPECT_EQ(date->mapTo(&window, date->Field()->geometry().topLeft()), QPoint(28, 196));
  EXPECT_EQ(date->Field()->size(), QSize(80, 28));
  EXPECT_EQ(date->Button()->width(), 23);
  // With the field at 28 to 107 and the 23-pixel button after it, the DateEdit's last pixel column
  // must not pass x 134, where DateHour begins.
  EXPECT_LE(date->geometry().right(), 134);
  EXPECT_EQ(date->Button()->iconSize(), QSize(16, 16));
}

// Every label keeps its size hint, so its width follows its text. Right-anchored labels are
// checked by their right edge and left-anchored ones by their top-left.
TEST(MainWindowControls, LabelsSizeToTheirTextAndKeepTheirAnchoredEdge) {
  MainWindow window;
  // Right-anchored labels end at x = 690 whatever their text's length.
  const std::vector<Placed> right = {
      {"ProgramVersionLabel", {0, 8, 0, 0}}, {"KladrVersionLabel", {0, 24, 0, 0}},
      {"ModuleVersionLabel", {0, 40, 0, 0}}, {"LclInfoLabel", {0, 568, 0, 0}},
      {"LclInfoUrlLabel", {0, 584, 0, 0}},
  };
  // For right-anchored labels only y comes from the table. x is checked through x + width = 690,
  // so a label 120 pixels wide sits at x 570.
  for (const Placed& c : right) {
    const auto* label = Find<QLabel>(window, c.name);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->x() + label->width(), 690) << c.name;
    EXPECT_EQ(label->y(), c.geometry.y()) << c.name;
    EXPECT_EQ(label->size(), label->sizeHint()) << c.name;
  }
  const std::vector<Placed> left = {
      {"CopyrightLabel", {28, 568, 0, 0}}, {"CopyrightUrlLabel", {28, 584, 0, 0}},
      {"SourceFolderLabel", {28, 74, 0, 0}}, {"DestFolderLabel", {28, 123, 0, 0}},
  };
  for (const Placed& c : left) {
    const auto* label = Find<QLabel>(window, c.name);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->pos(), c.geometry.topLeft()) << c.name;
    EXPECT_EQ(label->size(), label->sizeHint()) << c.name;
  }
}

// Every label's text and the button caption as the window is built, with both folder edits and the
// log empty.
TEST(MainWindowControls, TextsAtCreation) {
  MainWindow window;
  const std::vector<std::pair<const char*, QString>> labels = {
      {"SourceFolderLabel", U("Путь к папке с исходными файлами КЛАДР")},
      {"DestFolderLabel", U("Путь к папке с целевыми файлами")},
      {"LabelTime", U("Время GMT (по Гринвичу) обновления - используется для определения "
                      "необходимости обновления")},
      {"GlobalProgressLabel", U("Общий ход выполнения")},
      {"CurrentProgressLabel", U("Текущее действие")},
      {"ProgramVersionLabel", U("Версия программы: 1.0.2")},
      {"KladrVersionLabel", U("Поддерживаемая версия КЛАДР: 4.0")},
      {"ModuleVersionLabel", U("Поддерживаемая версия модуля php: 1.0.0 - 1.9.9")},
      {"LclInfoLabel", U("Эта программа скомпилирована с ")},
      // The toolkit the window is really built with.
      {"LclInfoUrlLabel", U("Qt ") + QString::fromLatin1(QT_VERSION_STR)},
      {"CopyrightLabel", U(settings::kMakerCopyright)},
      {"CopyrightUrlLabel", U(settings::kMakerUrl)},
  };
  for (const auto& [name, text] : labels) {
    const auto* label = Find<QLabel>(window, name);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), text) << name;
  }
  EXPECT_EQ(Find<QPushButton>(window, "StartButton")->text(), U("Создать файлы"));
  EXPECT_TRUE(Find<QLineEdit>(window, "SourceDirectoryEdit")->text().isEmpty());
  EXPECT_TRUE(Find<QLineEdit>(window, "DestinationDirectoryEdit")->text().isEmpty());
  EXPECT_TRUE(Find<QPlainTextEdit>(window, "LogMessageDisplay")->toPlainText().isEmpty());
}

// Each spin box covers a full clock field, from 0 to 23 or 0 to 59. Both bars start empty on 0 to
// 100, and the log stays editable with its vertical bar always shown.
TEST(MainWindowControls, SettingsOfTheInputsAndTheLog) {
  MainWindow window;
  const std::vector<std::pair<const char*, int>> spins = {
      {"DateHour", 23}, {"DateMin", 59}, {"DateSec", 59}};
  for (const auto& [name, maximum] : spins) {
    const auto* spin = Find<QSpinBox>(window, name);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum(), 0) << name;
    EXPECT_EQ(spin->maximum(), maximum) << name;
  }
  for (const char* name : {"GlobalProgressBar", "CurrentProgressBar"}) {
    const auto* bar = Find<QProgressBar>(window, name);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimum(), 0) << name;
    EXPECT_EQ(bar->maximum(), 100) << name;
    EXPECT_EQ(bar->value(), 0) << name;
  }
  const auto* log = Find<QPlainTextEdit>(window, "LogMessageDisplay");
  EXPECT_FALSE(log->isReadOnly());
  EXPECT_EQ(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(log->font().pixelSize(), 12);
  // The background picture lies beneath every other control.
  const QWidget* firstChild = nullptr;
  // children() lists the children in stacking order, with the first one lowest. Taking the first
  // widget found gives the control painted beneath all the others.
  for (QObject* child : window.children()) {
    if ((firstChild = qobject_cast<QWidget*>(child)) != nullptr) break;
  }
  ASSERT_NE(firstChild, nullptr);
  EXPECT_EQ(firstChild->objectName(), U("BgImage"));
}

// Tabbing from StartButton must visit the controls in this order and then wrap around. The loop
// goes round the list twice, so the step from DateSec back to StartButton is checked too.
TEST(MainWindowControls, TabOrder) {
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const std::vector<const char*> expected = {"StartButton", "DestinationDirectoryEdit",
                                             "SourceDirectoryEdit", "LogMessageDisplay",
                                             "DateDate", "DateHour", "DateMin", "DateSec"};
  Find<QWidget>(window, "StartButton")->setFocus();
  // The focused control is the named one or lies inside it (the date field).
  auto focusedControl = [&]() -> QString {
    // Walks up from the focused widget towards the window, because focus may rest on a child such
    // as the DateEdit's inner field. Anything outside the list reports "(other)".
    for (QWidget* w = QApplication::focusWidget(); w != nullptr && w != &window; w = w->parentWidget()) {
      for (const char* name : expected) {
        if (w->objectName() == QLatin1String(name)) return w->objectName();
      }
    }
    return QStringLiteral("(other)");
  };
  for (size_t i = 0; i < expected.size() * 2; ++i) {
    EXPECT_EQ(focusedControl(), QString::fromLatin1(expected[i % expected.size()])) << "step " << i;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
}

// Stands in for the system's URL opener: QDesktopServices hands it each URL through the slot named
// "Open", and the slot only records it. Q_OBJECT makes the slot callable by name, which needs the
// .moc included at the file's end.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;

 public slots:
  void Open(const QUrl& url) { opened.append(url); }
};

TEST(MainWindowControls, LinkLabelsOpenTheirSites) {
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  UrlCatcher catcher;
  // Handlers for both schemes catch either kind of link. They are removed before the check so that
  // later tests open URLs normally.
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "Open");

  // Each link label must look like a link, underlined with a pointing-hand cursor, and a click
  // must open its site. catcher.opened follows the order of this loop.
  for (const char* name : {"LclInfoUrlLabel", "CopyrightUrlLabel"}) {
    auto* label = Find<QLabel>(window, name);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->font().underline()) << name;
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor) << name;
    QTest::mouseClick(label, Qt::LeftButton);
  }
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  EXPECT_EQ(catcher.opened,
            (QList<QUrl>{QUrl(U(settings::kToolkitUrl)), QUrl(U(settings::kMakerUrl))}));
}

TEST(MainWindowPictures, PicturesHaveTheirSizes) {
  const QPixmap background = BackgroundPicture();
  EXPECT_EQ(background.size(), QSize(1024, 643));
  EXPECT_TRUE(background.hasAlphaChannel());
  EXPECT_EQ(FolderButtonPicture().size(), QSize(16, 16));
  EXPECT_EQ(CalendarButtonPicture().size(), QSize(16, 16));
  // availableSizes lists the sizes the icon holds images for, and each standard square size here
  // must be present.
  const QList<QSize> iconSizes = ProgramIcon().availableSizes();
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    EXPECT_TRUE(iconSizes.contains(QSize(size, size))) << size;
  }
}

// Paints the 1024x643 picture over a white 718x607 image, cropping it as the window does. It then
// samples every 5th column from x 28 to 689 and every 7th row from y 60, requiring a gray level of
// at least 200 out of 255.
TEST(MainWindowPictures, BackgroundLeavesTheControlAreaLight) {
  // Dark label text must stay readable: where the labels sit, the picture
  // over the white window is close to white.
  QImage shown(718, 607, QImage::Format_RGB32);
  shown.fill(Qt::white);
  {
    QPainter painter(&shown);
    painter.drawPixmap(0, 0, BackgroundPicture());
  }
  for (int y = 60; y < 607; y += 7) {
    for (int x = 28; x < 690; x += 5) {
      EXPECT_GE(qGray(shown.pixel(x, y)), 200) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace kladr::test

#include "main_window_layout_test.moc"
