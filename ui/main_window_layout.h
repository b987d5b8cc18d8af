// The operator's window as both front ends build it (the Qt window on Linux and
// the native Windows window): every control with its objectName, kind, place and
// size in the client area (pixels at 96 dpi), the text it shows at start and its
// place in the tab order. A change here lands in both windows.
#pragma once

#include <string>
#include <string_view>

#include "kladr_settings.h"

namespace kladr::layout {

enum class ControlKind {
  kPicture,        // the background picture
  kPictureButton,  // a small button showing a 16 x 16 picture (folder pickers)
  kLabel,
  kLinkLabel,      // opens a web address
  kPushButton,
  kLineEdit,
  kLogEdit,        // the multi-line run log
  kDateEdit,       // picked from a calendar, no typing
  kSpinEdit,
  kProgressBar,
};

// Fixed labels keep their left edge and size themselves to their text; the
// right-anchored ones keep their right edge at kRightEdge whatever their text;
// fixed-size ones keep the size given.
enum class Sizing { kFixed, kToText, kToTextRightAnchored };

// Where a text that is not written out in the table comes from.
enum class TextSource {
  kTable,           // `text` as it stands (nullptr: no text)
  kProgramVersion,  // `text` followed by the program's version
  kKladrVersion,    // `text` followed by the classifier version the program reads
  kModuleVersions,  // `text` followed by the module versions the package suits
  kMakerCopyright,  // the maker's copyright line (a build setting)
  kMakerUrl,        // the maker's web address (a build setting)
  kToolkitName,     // the name of the toolkit the window is built with
};

struct Control {
  std::string_view name;  // objectName
  ControlKind kind;
  int left, top, width, height;
  int tabIndex;  // -1: not in the tab order
  Sizing sizing;
  TextSource textSource;
  const char* text;  // UTF-8
  int minimum = 0, maximum = 0;  // spin edits and progress bars
};

inline constexpr int kClientWidth = 718;
inline constexpr int kClientHeight = 607;
// The right edge that the right-anchored labels keep (28 pixels from the window's).
inline constexpr int kRightEdge = 690;
inline constexpr const char* kCaption = "Классификатор адресов: создание файлов с обновлением";
// The current-action label's text whenever no run is going on.
inline constexpr const char* kIdleActionText = "Текущее действие";

using enum ControlKind;
using enum Sizing;
using enum TextSource;

inline constexpr Control kBgImage{"BgImage", kPicture, 0, 0, 718, 608, -1, kFixed, kTable, nullptr};
inline constexpr Control kShowSourceDialogButton{
    "ShowSourceDialogButton", kPictureButton, 664, 94, 26, 26, -1, kFixed, kTable, nullptr};
inline constexpr Control kShowDestinationDialogButton{
    "ShowDestinationDialogButton", kPictureButton, 664, 139, 26, 26, -1, kFixed, kTable, nullptr};
inline constexpr Control kLabelTime{
    "LabelTime", kLabel, 28, 176, 662, 16, -1, kFixed, kTable,
    "Время GMT (по Гринвичу) обновления - используется для определения необходимости обновления"};
inline constexpr Control kCurrentProgressLabel{
    "CurrentProgressLabel", kLabel, 28, 231, 662, 16, -1, kFixed, kTable, kIdleActionText};
inline constexpr Control kGlobalProgressLabel{
    "GlobalProgressLabel", kLabel, 28, 282, 662, 16, -1, kFixed, kTable, "Общий ход выполнения"};
inline constexpr Control kProgramVersionLabel{
    "ProgramVersionLabel", kLabel, 547, 8, 143, 21, -1, kToTextRightAnchored, kProgramVersion,
    "Версия программы: "};
inline constexpr Control kKladrVersionLabel{
    "KladrVersionLabel", kLabel, 569, 24, 121, 21, -1, kToTextRightAnchored, kKladrVersion,
    "Поддерживаемая версия КЛАДР: "};
inline constexpr Control kModuleVersionLabel{
    "ModuleVersionLabel", kLabel, 553, 40, 137, 21, -1, kToTextRightAnchored, kModuleVersions,
    "Поддерживаемая версия модуля php: "};
inline constexpr Control kLclInfoLabel{
    "LclInfoLabel", kLabel, 609, 568, 81, 21, -1, kToTextRightAnchored, kTable,
    "Эта программа скомпилирована с "};
inline constexpr Control kLclInfoUrlLabel{
    "LclInfoUrlLabel", kLinkLabel, 590, 584, 100, 21, -1, kToTextRightAnchored, kToolkitName,
    nullptr};
inline constexpr Control kCopyrightLabel{
    "CopyrightLabel", kLabel, 28, 568, 102, 21, -1, kToText, kMakerCopyright, nullptr};
inline constexpr Control kCopyrightUrlLabel{
    "CopyrightUrlLabel", kLinkLabel, 28, 584, 121, 21, -1, kToText, kMakerUrl, nullptr};
inline constexpr Control kSourceFolderLabel{
    "SourceFolderLabel", kLabel, 28, 74, 124, 21, -1, kToText, kTable,
    "Путь к папке с исходными файлами КЛАДР"};
inline constexpr Control kDestFolderLabel{
    "DestFolderLabel", kLabel, 28, 123, 109, 21, -1, kToText, kTable,
    "Путь к папке с целевыми файлами"};
inline constexpr Control kStartButton{
    "StartButton", kPushButton, 28, 333, 240, 25, 0, kFixed, kTable, "Создать файлы"};
inline constexpr Control kDestinationDirectoryEdit{
    "DestinationDirectoryEdit", kLineEdit, 28, 142, 626, 28, 1, kFixed, kTable, nullptr};
inline constexpr Control kSourceDirectoryEdit{
    "SourceDirectoryEdit", kLineEdit, 28, 95, 626, 28, 2, kFixed, kTable, nullptr};
inline constexpr Control kLogMessageDisplay{
    "LogMessageDisplay", kLogEdit, 28, 371, 662, 191, 3, kFixed, kTable, nullptr};
// The date field is 80 wide; its calendar button (kDateButtonWidth) sits right of it.
inline constexpr Control kDateDate{"DateDate", kDateEdit, 28, 196, 80, 28, 4, kFixed, kTable, nullptr};
inline constexpr Control kDateHour{
    "DateHour", kSpinEdit, 134, 196, 42, 28, 5, kFixed, kTable, nullptr, 0, 23};
inline constexpr Control kDateMin{
    "DateMin", kSpinEdit, 180, 196, 42, 28, 6, kFixed, kTable, nullptr, 0, 59};
inline constexpr Control kDateSec{
    "DateSec", kSpinEdit, 226, 196, 42, 28, 7, kFixed, kTable, nullptr, 0, 59};
inline constexpr Control kGlobalProgressBar{
    "GlobalProgressBar", kProgressBar, 28, 302, 662, 20, 8, kFixed, kTable, nullptr, 0, 100};
inline constexpr Control kCurrentProgressBar{
    "CurrentProgressBar", kProgressBar, 28, 252, 662, 20, 9, kFixed, kTable, nullptr, 0, 100};

inline constexpr int kDateButtonWidth = 23;
inline constexpr int kButtonPictureSize = 16;
// The log's font height in pixels.
inline constexpr int kLogFontHeight = 12;

// Every control in creation order: the background picture first, beneath the rest.
inline constexpr const Control* kControls[] = {
    &kBgImage, &kShowSourceDialogButton, &kShowDestinationDialogButton, &kLabelTime,
    &kCurrentProgressLabel, &kGlobalProgressLabel, &kProgramVersionLabel, &kKladrVersionLabel,
    &kModuleVersionLabel, &kLclInfoLabel, &kLclInfoUrlLabel, &kCopyrightLabel,
    &kCopyrightUrlLabel, &kSourceFolderLabel, &kDestFolderLabel, &kStartButton,
    &kDestinationDirectoryEdit, &kSourceDirectoryEdit, &kLogMessageDisplay, &kDateDate,
    &kDateHour, &kDateMin, &kDateSec, &kGlobalProgressBar, &kCurrentProgressBar};

// The controls that take input, in the order the window switches them off for a
// run and back on after it. The log, the bars, the labels and the links stay live.
inline constexpr const Control* kInputControls[] = {
    &kStartButton, &kShowSourceDialogButton, &kShowDestinationDialogButton,
    &kSourceDirectoryEdit, &kDestinationDirectoryEdit, &kDateDate, &kDateHour, &kDateMin,
    &kDateSec};

// The left edge of a right-anchored control of the given width.
constexpr int RightAnchoredLeft(int width) { return kRightEdge - width; }

// The text a control shows at start (UTF-8; empty for none). `toolkitName`
// names the toolkit the window is built with.
inline std::string StartText(const Control& control, std::string_view toolkitName) {
  std::string text = control.text != nullptr ? control.text : "";
  switch (control.textSource) {
    case kTable:
      break;
    case kProgramVersion:
      text += settings::kProgramVersion;
      break;
    case kKladrVersion:
      text += settings::kKladrVersion;
      break;
    case kModuleVersions:
      text += settings::kModuleVersions;
      break;
    case kMakerCopyright:
      text = settings::kMakerCopyright;
      break;
    case kMakerUrl:
      text = settings::kMakerUrl;
      break;
    case kToolkitName:
      text = toolkitName;
      break;
  }
  return text;
}

}  // namespace kladr::layout
