// Takes a picture of the window after one run, for the documentation:
//   kladr-pack-gui-screenshot --source DIR --dest DIR --output FILE.png
//                             [--moment "YYYY-MM-DD HH:MM:SS"]
// The run is started through the start button, as the operator would; an
// existing package of the same name is replaced.
#include <cstdio>

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QSpinBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include "app/app_resources.h"
#include "app/date_edit.h"
#include "app/main_window.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setWindowIcon(kladr::ProgramIcon());

  QCommandLineParser options;
  options.addOption({"source", "Folder with the KLADR tables.", "folder"});
  options.addOption({"dest", "Destination folder of the package.", "folder"});
  options.addOption({"output", "PNG file to write.", "file"});
  options.addOption({"moment", "Update moment (GMT) instead of the current one.", "moment"});
  options.process(application);
  if (!options.isSet("source") || !options.isSet("dest") || !options.isSet("output")) {
    std::fprintf(stderr, "usage: kladr-pack-gui-screenshot --source DIR --dest DIR --output FILE.png\n");
    return 2;
  }

  kladr::MainWindow window;
  window.SetOverwriteQuestion([](const QString&, const QString&) { return true; });
  window.findChild<QLineEdit*>("SourceDirectoryEdit")->setText(options.value("source"));
  window.findChild<QLineEdit*>("DestinationDirectoryEdit")->setText(options.value("dest"));
  if (options.isSet("moment")) {
    const QDateTime moment = QDateTime::fromString(options.value("moment"), "yyyy-MM-dd HH:mm:ss");
    if (!moment.isValid()) {
      std::fprintf(stderr, "the moment must read YYYY-MM-DD HH:MM:SS\n");
      return 2;
    }
    window.findChild<kladr::DateEdit*>("DateDate")->SetDate(moment.date());
    window.findChild<QSpinBox*>("DateHour")->setValue(moment.time().hour());
    window.findChild<QSpinBox*>("DateMin")->setValue(moment.time().minute());
    window.findChild<QSpinBox*>("DateSec")->setValue(moment.time().second());
  }
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) {
    std::fprintf(stderr, "the window was not shown\n");
    return 1;
  }

  window.findChild<QPushButton*>("StartButton")->click();
  QTest::qWait(200);  // lets the last repaints land

  const QString output = options.value("output");
  if (!window.grab().save(output, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
    return 1;
  }
  std::printf("%s\n", qPrintable(output));
  return 0;
}
