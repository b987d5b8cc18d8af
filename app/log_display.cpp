#include "app/log_display.h"

#include <QPalette>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace kladr {

LogDisplay::LogDisplay(QWidget* parent) : QPlainTextEdit(parent) {
  QFont logFont = font();
  logFont.setPixelSize(12);
  setFont(logFont);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void LogDisplay::AppendText(std::string_view utf8) {
  // The display follows the end unless the reader has scrolled up to read.
  QScrollBar* bar = verticalScrollBar();
  const bool following = bar->value() == bar->maximum();
  const int readingAt = bar->value();
  // Inserting turns each CR LF (or lone CR or LF) into one paragraph break.
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.insertText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
  bar->setValue(following ? bar->maximum() : readingAt);
}

std::string LogDisplay::Text() const {
  // The raw text keeps every character as stored (a no-break space stays one,
  // unlike toPlainText) and marks each paragraph break with U+2029.
  const QString raw = document()->toRawText();
  QString text;
  text.reserve(raw.size() + raw.size() / 8);
  for (const QChar ch : raw) {
    if (ch == QChar::ParagraphSeparator) {
      text += QLatin1String("\r\n");
    } else {
      text += ch;
    }
  }
  return text.toStdString();
}

void LogDisplay::SetBackgroundColour(const QColor& colour) {
  QPalette colours = palette();
  colours.setColor(QPalette::Base, colour);
  setPalette(colours);
}

QColor LogDisplay::BackgroundColour() const { return palette().color(QPalette::Base); }

}  // namespace kladr
