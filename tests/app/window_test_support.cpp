/*
 * Helpers for the window tests: a temporary folder deleted with its contents when the object is
 * destroyed, and a timer that waits for a modal dialog and passes it to a callback.
 */
#include "tests/app/window_test_support.h"

#include <memory>

#include <QApplication>

#include "tests/support/dbf_writer.h"

namespace kladr::test {

TempFolder::TempFolder(const std::string& prefix) : path_(MakeTempDir(prefix)) {}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

QString TempFolder::qpath() const { return QString::fromStdString(path_.string()); }

void WhenModalShown(std::function<void(QWidget* dialog)> action) {
  auto* poll = new QTimer(qApp);
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, action = std::move(action)] {
    QWidget* dialog = QApplication::activeModalWidget();
    // Polls every 20 ms for up to 200 ticks, about four seconds, before reporting failure.
    if (dialog == nullptr && ++*tries < 200) return;
    poll->stop();
    poll->deleteLater();
    if (dialog == nullptr) {
      ADD_FAILURE() << "no modal dialog appeared";
      return;
    }
    action(dialog);
  });
  poll->start(20);
}

}  // namespace kladr::test
