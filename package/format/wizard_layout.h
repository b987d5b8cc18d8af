// The wizard's entries as the package holds them, in archive order: shared by
// the package writer and the package check.
#pragma once

namespace kladr {

enum class WizardEntryKind { kDirectory, kUtf8Text, kWindows1251Text, kPicture };

struct WizardEntry {
  const char* name;          // below the root folder; empty for the root itself
  WizardEntryKind kind;
  const char* templateName;  // embedded file the content comes from
};

// The wizard as the CMS installs it, in archive order. The Russian messages are
// stored once per template and written in both Russian folders.
inline constexpr WizardEntry kWizardEntries[] = {
    {"", WizardEntryKind::kDirectory, nullptr},
    {".description.php", WizardEntryKind::kUtf8Text, ".description.php"},
    {"wizard.php", WizardEntryKind::kUtf8Text, "wizard.php"},
    {"images", WizardEntryKind::kDirectory, nullptr},
    {"images/loading.gif", WizardEntryKind::kPicture, "images/loading.gif"},
    {"js", WizardEntryKind::kDirectory, nullptr},
    {"js/import.js", WizardEntryKind::kUtf8Text, "js/import.js"},
    {"scripts", WizardEntryKind::kDirectory, nullptr},
    {"scripts/loader.php", WizardEntryKind::kUtf8Text, "scripts/loader.php"},
    {"scripts/import.php", WizardEntryKind::kUtf8Text, "scripts/import.php"},
    {"lang/en/scripts", WizardEntryKind::kDirectory, nullptr},
    {"lang/ru-utf-8/scripts", WizardEntryKind::kDirectory, nullptr},
    {"lang/ru-windows-1251/scripts", WizardEntryKind::kDirectory, nullptr},
    {"lang/en/.description.php", WizardEntryKind::kUtf8Text, "lang/en/.description.php"},
    {"lang/ru-windows-1251/.description.php", WizardEntryKind::kWindows1251Text, "lang/ru/.description.php"},
    {"lang/ru-utf-8/.description.php", WizardEntryKind::kUtf8Text, "lang/ru/.description.php"},
    {"lang/en/wizard.php", WizardEntryKind::kUtf8Text, "lang/en/wizard.php"},
    {"lang/ru-windows-1251/wizard.php", WizardEntryKind::kWindows1251Text, "lang/ru/wizard.php"},
    {"lang/ru-utf-8/wizard.php", WizardEntryKind::kUtf8Text, "lang/ru/wizard.php"},
    {"lang/en/scripts/loader.php", WizardEntryKind::kUtf8Text, "lang/en/scripts/loader.php"},
    {"lang/ru-windows-1251/scripts/loader.php", WizardEntryKind::kWindows1251Text, "lang/ru/scripts/loader.php"},
    {"lang/ru-utf-8/scripts/loader.php", WizardEntryKind::kUtf8Text, "lang/ru/scripts/loader.php"},
    {"lang/en/scripts/import.php", WizardEntryKind::kUtf8Text, "lang/en/scripts/import.php"},
    {"lang/ru-windows-1251/scripts/import.php", WizardEntryKind::kWindows1251Text, "lang/ru/scripts/import.php"},
    {"lang/ru-utf-8/scripts/import.php", WizardEntryKind::kUtf8Text, "lang/ru/scripts/import.php"},
    {"source", WizardEntryKind::kDirectory, nullptr},
    {"upload", WizardEntryKind::kDirectory, nullptr},
};

}  // namespace kladr
