#include "app/folder_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>
#include <QWidget>

namespace kladr {

FolderSelectionDialog::FolderSelectionDialog(QWidget* owner)
    : QObject(owner), owner_(owner), chooser_(&FolderSelectionDialog::ChooseWithFileDialog) {}

bool FolderSelectionDialog::Execute() {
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

}  // namespace kladr
