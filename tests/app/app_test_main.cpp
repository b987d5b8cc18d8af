// One QApplication for all window tests, set up as the program sets up its
// own; the offscreen platform unless the environment names another one.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/qt_translations.h"

int main(int argc, char* argv[]) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // Qt's own texts in Russian, as the program loads them.
  kladr::LoadQtTranslations(application);
  return RUN_ALL_TESTS();
}
