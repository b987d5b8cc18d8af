// The folder selection dialog as the window uses it: opened at a given folder,
// shown modally, reporting whether the user confirmed and which folder he chose.
#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>

class QWidget;

namespace kladr {

class FolderSelectionDialog : public QObject {
  Q_OBJECT

 public:
  // Shows a dialog opened at `start`; the chosen folder, or nothing when cancelled.
  using Chooser = std::function<std::optional<QString>(QWidget* owner, const QString& start)>;

  explicit FolderSelectionDialog(QWidget* owner);

  void SetFileName(const QString& folder) { fileName_ = folder; }
  const QString& FileName() const { return fileName_; }

  // Shows the dialog; true when the user confirmed a folder (then in FileName).
  bool Execute();

  // Replaces the system dialog (the tests confirm or cancel through it).
  void SetChooser(Chooser chooser) { chooser_ = std::move(chooser); }

  // The default chooser: Qt's folder dialog, folders only.
  static std::optional<QString> ChooseWithFileDialog(QWidget* owner, const QString& start);
  // The release's chooser: a folder or a file (the release's archive). A
  // double click enters a folder; "Выбрать" takes the selected folder or file,
  // or the folder shown when nothing is selected.
  static std::optional<QString> ChooseFolderOrArchive(QWidget* owner, const QString& start);

 private:
  QWidget* owner_;
  QString fileName_;
  Chooser chooser_;
};

}  // namespace kladr
