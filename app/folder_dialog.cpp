/*
 * FolderSelectionDialog keeps a path between uses: Execute hands it to the replaceable chooser as
 * the starting place and overwrites it only when a choice comes back. ChooseWithFileDialog is a
 * folders-only QFileDialog. ChooseFolderOrArchive uses FolderOrFileDialog, whose accept takes any
 * existing folder or file, so one dialog serves both a release's folder and its archive.
 */
#include "app/folder_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <QWidget>

namespace kladr {
namespace {

// Qt's own dialog takes either folders or files; this one takes both.
class FolderOrFileDialog : public QFileDialog {
 public:
  explicit FolderOrFileDialog(QWidget* owner) : QFileDialog(owner) {}
  const QString& Chosen() const { return chosen_; }

  void accept() override {
    const QStringList selected = selectedFiles();
    // With nothing selected, the folder being shown is the choice.
    const QFileInfo info(selected.isEmpty() ? directory().absolutePath() : selected.first());
    if (!info.exists()) return;  // a name typed that is neither
    chosen_ = QDir::toNativeSeparators(info.absoluteFilePath());
    // QDialog::accept is called directly, skipping QFileDialog's own accept handling.
    QDialog::accept();
  }

 private:
  QString chosen_;
};

}  // namespace

FolderSelectionDialog::FolderSelectionDialog(QWidget* owner)
    : QObject(owner), owner_(owner), chooser_(&FolderSelectionDialog::ChooseWithFileDialog) {}

bool FolderSelectionDialog::Execute() {
  // On cancel fileName_ keeps its old value.
  const std::optional<QString> chosen = chooser_(owner_, fileName_);
  if (!chosen) return false;
  fileName_ = *chosen;
  return true;
}

std::optional<QString> FolderSelectionDialog::ChooseWithFileDialog(QWidget* owner,
                                                                   const QString& start) {
  QFileDialog dialog(owner);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  if (!start.isEmpty()) dialog.setDirectory(start);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(chosen.first());
}

std::optional<QString> FolderSelectionDialog::ChooseFolderOrArchive(QWidget* owner, const QString& start) {
  FolderOrFileDialog dialog(owner);
  dialog.setWindowTitle(QStringLiteral("Папка или архив выпуска КЛАДР"));
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Выбрать"));
  dialog.setNameFilters({QStringLiteral("Папки и архивы КЛАДР (*.7z *.zip *.rar *.7Z *.ZIP *.RAR)"),
                         QStringLiteral("Все файлы (*)")});
  if (!start.isEmpty()) {
    const QFileInfo info(start);
    // A file as the start opens its folder with the file preselected; anything else is taken as a
    // folder.
    if (info.isFile()) {
      dialog.setDirectory(info.absolutePath());
      dialog.selectFile(info.fileName());
    } else {
      dialog.setDirectory(start);
    }
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // Chosen() holds the native-separator path that accept stored.
  return dialog.Chosen();
}

}  // namespace kladr
