// Helpers of the window tests: the window's controls found by name, a
// temporary folder and small classifier releases.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include <QString>
#include <QTimer>
#include <QWidget>

#include "app/main_window.h"
#include "tests/support/example_release.h"

// Readable failure messages for Qt texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace kladr::test {

// The control of that name (objectName); fails the test when there is none.
template <typename Control>
Control* Find(const QObject& window, const char* name) {
  auto* control = window.findChild<Control*>(QString::fromLatin1(name));
  EXPECT_NE(control, nullptr) << "no control named " << name;
  return control;
}

// A fresh temporary folder, removed with its content at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  QString qpath() const;

 private:
  std::filesystem::path path_;
};


// Runs `action` once the next modal dialog is up (the tests answer dialogs
// through it); gives up after a few seconds.
void WhenModalShown(std::function<void(QWidget* dialog)> action);

}  // namespace kladr::test
