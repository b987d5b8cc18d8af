// The release's archive in the window: the source button picks a folder or an
// archive file, and a run from an archive shows its unpacking in the current
// action and bar, completes as from the folder and leaves no temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "app/date_edit.h"
#include "app/folder_dialog.h"
#include "app/main_window.h"
#include "kladr/release_source.h"
#include "tests/app/window_test_support.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/example_release.h"
#include "tests/support/release_archive.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

// accept() as the dialog's own button calls it (protected in QFileDialog).
void Accept(QFileDialog* dialog) { static_cast<QDialog*>(dialog)->accept(); }

// What the user types into the dialog's name field.
void Type(QFileDialog* dialog, const QString& name) {
  // The name field of Qt's own file dialog; when it is absent, the assertion fails the test but
  // returns only from this helper.
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(edit, nullptr);
  edit->setText(name);
}

// Native separators make the expected strings match what the dialog and line edits show:
// backslashes on Windows, slashes elsewhere.
QString Native(const fs::path& path) { return QDir::toNativeSeparators(QString::fromStdString(path.string())); }

// Each case gives the start path, how the dialog is answered, the expected result (nullopt when
// cancelled) and the folder the dialog should open in.
TEST(SourceDialog, TakesAFolderOrAnArchiveFile) {
  TempFolder root("kladr-app-source-dialog");
  const fs::path folder = root.path() / "2010-05";
  fs::create_directory(folder);
  const fs::path archive = root.path() / "BASE.7z";
  // The two bytes are no real archive; the dialog's choice rests on the file being there, not on
  // its content.
  WriteBytes(archive, "7z");

  struct Case {
    const char* what;
    QString start;
    std::function<void(QFileDialog*)> answer;
    std::optional<QString> chosen;
    QString openedIn;
  };
  const std::vector<Case> cases = {
      {"an archive file selected", root.qpath(), [&](QFileDialog* d) { Type(d, Native(archive)); Accept(d); },
       Native(archive), root.qpath()},
      {"a folder selected", root.qpath(), [&](QFileDialog* d) { Type(d, Native(folder)); Accept(d); },
       Native(folder), root.qpath()},
      {"nothing selected: the folder shown", Native(folder), [](QFileDialog* d) { Accept(d); }, Native(folder),
       Native(folder)},
      {"opened at an archive: its folder", Native(archive), [](QFileDialog* d) { Accept(d); }, Native(archive),
       root.qpath()},
      {"a name that is neither, then cancelled", root.qpath(),
       [&](QFileDialog* d) {
         // This name is neither an existing file nor a folder, so accepting leaves the dialog
         // open, and rejecting it then makes the call return nullopt.
         Type(d, Native(root.path() / "missing.zip"));
         Accept(d);  // stays open
         EXPECT_TRUE(d->isVisible());
         d->reject();
       },
       std::nullopt, root.qpath()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString openedIn;
    // This starts at Directory, so if the callback never runs, the AnyFile check below fails.
    QFileDialog::FileMode mode = QFileDialog::Directory;
    // It is armed before the blocking call because ChooseFolderOrArchive runs the dialog's own
    // event loop, and the polling timer fires inside it.
    WhenModalShown([&](QWidget* shown) {
      auto* dialog = qobject_cast<QFileDialog*>(shown);
      ASSERT_NE(dialog, nullptr);
      // Both sides go through absolutePath and native separators, so a relative or differently
      // written start path still compares equal.
      openedIn = QDir::toNativeSeparators(QDir(dialog->directory()).absolutePath());
      mode = dialog->fileMode();
      c.answer(dialog);
    });
    EXPECT_EQ(FolderSelectionDialog::ChooseFolderOrArchive(nullptr, c.start), c.chosen);
    EXPECT_EQ(openedIn, QDir::toNativeSeparators(QDir(c.openedIn).absolutePath()));
    EXPECT_EQ(mode, QFileDialog::AnyFile);
  }
}

TEST(SourceDialog, TheSourceButtonOffersArchivesAndTheDestinationButtonFoldersOnly) {
  TempFolder root("kladr-app-source-button");
  const fs::path archive = root.path() / "base.zip";
  WriteBytes(archive, "zip");
  MainWindow window;
  for (const char* button : {"ShowSourceDialogButton", "ShowDestinationDialogButton"}) {
    SCOPED_TRACE(button);
    const bool source = std::string(button) == "ShowSourceDialogButton";
    // This starts at AnyFile, so an unseen destination dialog fails its Directory check.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    WhenModalShown([&](QWidget* shown) {
      auto* dialog = qobject_cast<QFileDialog*>(shown);
      ASSERT_NE(dialog, nullptr);
      mode = dialog->fileMode();
      // Only the source dialog is answered; the destination one is rejected, so the last check
      // shows that a cancel leaves that field empty.
      if (source) {
        Type(dialog, Native(archive));
        Accept(dialog);
      } else {
        dialog->reject();
      }
    });
    QTest::mouseClick(Find<QToolButton>(window, button), Qt::LeftButton);
    EXPECT_EQ(mode, source ? QFileDialog::AnyFile : QFileDialog::Directory);
  }
  EXPECT_EQ(Find<QLineEdit>(window, "SourceDirectoryEdit")->text(), Native(archive));
  EXPECT_TRUE(Find<QLineEdit>(window, "DestinationDirectoryEdit")->text().isEmpty());
}

TEST(SourceArchiveRun, ShowsTheUnpackingAndLeavesNoTemporaryFolder) {
  if (!ReleaseSource::ArchivesSupported()) GTEST_SKIP() << "this build reads releases from folders only";
  TempFolder root("kladr-app-archive-run");
  // TMPDIR is pointed at a folder inside root so the unpacking place can be watched during the run
  // and checked for emptiness after it.
  const fs::path tables = root.path() / "tables", dest = root.path() / "dest", temporary = root.path() / "tmp";
  for (const fs::path& f : {tables, dest, temporary}) fs::create_directory(f);
  ExampleReleaseWithStreets(40).Write(tables);
  const fs::path archive = root.path() / "release.zip";
  // The tables are stored in the archive under a BASE/ prefix rather than at its top level.
  ASSERT_TRUE(WriteZip(archive, TableMembers(tables, "BASE/")));

  const QByteArray oldTemporary = qgetenv("TMPDIR");
  qputenv("TMPDIR", QByteArray::fromStdString(temporary.string()));
  MainWindow window;
  Find<QLineEdit>(window, "SourceDirectoryEdit")->setText(Native(archive));
  Find<QLineEdit>(window, "DestinationDirectoryEdit")->setText(Native(dest));
  Find<DateEdit>(window, "DateDate")->SetDate(QDate(2010, 5, 17));
  // Time 00:00:00 is what gives the package name ending in 00-00-00 that is checked below.
  for (const char* spin : {"DateHour", "DateMin", "DateSec"}) Find<QSpinBox>(window, spin)->setValue(0);
  auto* action = Find<QLabel>(window, "CurrentProgressLabel");
  auto* bar = Find<QProgressBar>(window, "CurrentProgressBar");
  std::set<std::string> unpacking;
  int lastPosition = -1;
  bool barGrows = true;
  // Runs at each breath but records only those made while the label shows an unpacking step;
  // lastPosition starts at -1, so the first such breath always passes the growth check.
  window.SetBreatheObserver([&] {
    const std::string text = action->text().toStdString();
    if (!text.starts_with("Распаковка архива")) return;
    unpacking.insert(text);
    barGrows = barGrows && bar->value() >= lastPosition && bar->maximum() > 0;
    lastPosition = bar->value();
    EXPECT_FALSE(fs::is_empty(temporary));  // the tables are unpacked there
  });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The click returns only once the run has ended, so TMPDIR is put back after all unpacking.
  QTest::mouseClick(Find<QPushButton>(window, "StartButton"), Qt::LeftButton);
  qputenv("TMPDIR", oldTemporary);

  const std::string log = Find<QPlainTextEdit>(window, "LogMessageDisplay")->toPlainText().toStdString();
  EXPECT_NE(log.find("Все действия выполнены."), std::string::npos) << log;
  EXPECT_EQ(log.find("Ошибка"), std::string::npos) << log;
  // A set keeps one entry per label shown, so the check does not depend on how many breaths each
  // table's unpacking took.
  EXPECT_EQ(unpacking, (std::set<std::string>{"Распаковка архива \"release.zip\": ALTNAMES.DBF",
                                              "Распаковка архива \"release.zip\": DOMA.DBF",
                                              "Распаковка архива \"release.zip\": KLADR.DBF",
                                              "Распаковка архива \"release.zip\": SOCRBASE.DBF",
                                              "Распаковка архива \"release.zip\": STREET.DBF"}));
  EXPECT_TRUE(barGrows);
  EXPECT_EQ(action->text(), QStringLiteral("Текущее действие"));
  EXPECT_TRUE(fs::exists(dest / "zelvo-zkladr.update.2010-05-17-00-00-00.tar.gz"));
  // The tables unpacked into TMPDIR must be gone once the run is over.
  EXPECT_TRUE(fs::is_empty(temporary));
}

}  // namespace
}  // namespace kladr::test
