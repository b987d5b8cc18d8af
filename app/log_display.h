// The run log display: a multi-line edit whose text is the log. Text goes in
// and comes back in UTF-8 with CR LF line breaks, byte for byte, so that the
// text read at the end of a run can be stored as log.txt.
#pragma once

#include <string>
#include <string_view>

#include <QColor>
#include <QPlainTextEdit>

namespace kladr {

class LogDisplay : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit LogDisplay(QWidget* parent = nullptr);

  // Adds the text at the very end, as is, and scrolls to it unless the reader
  // has scrolled away from the end.
  void AppendText(std::string_view utf8);
  // The whole text; every line break comes back as CR LF.
  std::string Text() const;

  void SetBackgroundColour(const QColor& colour);
  QColor BackgroundColour() const;
};

}  // namespace kladr
