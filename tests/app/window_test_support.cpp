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

ReleaseFixture ConsistentRelease(int streets) {
  ReleaseFixture r;
  r.kladr = {
      {"Москва", "г", "7700000000000", "101000", "7700", "", "45000000000", "0"},
      {"Зеленоград", "г", "7700000100000", "124460", "7735", "", "45272000000", "0"},
      {"Московская", "обл", "5000000000000", "", "5000", "", "46000000000", "0"},
      {"Балашихинский", "р-н", "5000100000000", "143900", "5001", "", "46204000000", "0"},
  };
  for (int i = 0; i < streets; ++i) {
    char code[32];
    std::snprintf(code, sizeof code, "77000000000%04d00", i + 1);
    r.street.push_back({"Улица " + std::to_string(i + 1), "ул", code, "", "", "", ""});
  }
  r.doma = {{"1", "2", "ДОМ", "5000100000000000100", "143900", "5001", "", "46204000000"}};
  r.altnames = {{"50001000000000001", "50001000001000001", "5"}};
  r.socrbase = {{"1", "г", "Город", "103"}, {"1", "обл", "Область", "102"}, {"3", "р-н", "Район", "301"}};
  return r;
}

void WhenModalShown(std::function<void(QWidget* dialog)> action) {
  auto* poll = new QTimer(qApp);
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, action = std::move(action)] {
    QWidget* dialog = QApplication::activeModalWidget();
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
