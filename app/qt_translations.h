// Qt's own texts (standard dialog buttons, the folder dialog, the calendar's
// month and day names) in the window's language, Russian.
#pragma once

class QCoreApplication;

namespace kladr {

// Makes Russian the default locale of the widgets and installs Qt's Russian
// translations (Debian: qt6-translations-l10n). Returns false when those are
// not installed; Qt's texts then stay English.
bool LoadQtTranslations(QCoreApplication& application);

}  // namespace kladr
