/*
 * Checks a data file's CSV structure while its bytes arrive in pieces split anywhere. Every bit of
 * parser state lives in members: inside quotes, a quote pending inside quotes, at field start, and
 * after a closing quote. Feed can therefore stop and resume mid-field. EndRecord compares each
 * record's field count with the shape's count for that line. Finish turns what was seen into
 * problem lines. Only the first wrong line, first quote fault and first 0x98 byte are located,
 * while wrong lines are also counted.
 */
#include "package/check/data_file_scan.h"

#include <array>
#include <vector>

namespace kladr {
namespace {

constexpr unsigned char kUndefinedInWindows1251 = 0x98;

// The bytes that end the plain run of a field.
constexpr std::array<bool, 256> SpecialBytes() {
  // The fast skip in Feed's default case stops on these bytes. 0x98 is among them so that its
  // offset is still found outside quotes.
  std::array<bool, 256> table{};
  table[static_cast<unsigned char>(';')] = true;
  table[static_cast<unsigned char>('"')] = true;
  table[static_cast<unsigned char>('\n')] = true;
  table[static_cast<unsigned char>('\r')] = true;
  table[kUndefinedInWindows1251] = true;
  return table;
}
constexpr std::array<bool, 256> kSpecial = SpecialBytes();

}  // namespace

void DataFileScan::EndRecord() {
  const int expected = shape_.FieldsOfLine(records_);
  if (fields_ != expected) {
    if (wrongLines_++ == 0) {
      firstWrongLine_ = records_ + 1;
      firstWrongFields_ = fields_;
    }
  }
  ++records_;
  fields_ = 1;
  fieldStart_ = true;
  afterClosingQuote_ = false;
}

void DataFileScan::Feed(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  auto badQuote = [this] {
    if (badQuoteLine_ == 0) badQuoteLine_ = records_ + 1;
  };
  while (i < n) {
    const unsigned char c = p[i];
    // UINT64_MAX marks that none has been seen. The test comes before the quote handling, so a
    // 0x98 inside a quoted field is located too.
    if (c == kUndefinedInWindows1251 && badByteOffset_ == UINT64_MAX) {
      badByteOffset_ = bytes_ + i;
      badByteLine_ = records_ + 1;
    }
    if (inQuotes_) {
      // A quote inside quotes is judged by the byte after it. A second quote makes one literal
      // quote, and anything else means the field was closed. The flag is a member, so a pair split
      // between two Feed calls is read the same way.
      if (quoteInQuotes_) {
        quoteInQuotes_ = false;
        if (c == '"') {  // a doubled quote stands for one
          ++i;
          continue;
        }
        // `i` is not advanced, so the byte after the closing quote reaches the switch. In "a";b
        // the ';' ends the field normally, while in "a"b the 'b' is a quote fault.
        inQuotes_ = false;  // the quote closed the field; c is read below
        afterClosingQuote_ = true;
      } else {
        if (c == '"') quoteInQuotes_ = true;
        ++i;
        continue;
      }
    }
    switch (c) {
      case ';':
        ++fields_;
        fieldStart_ = true;
        afterClosingQuote_ = false;
        ++i;
        break;
      case '\n':
        EndRecord();
        ++i;
        break;
      case '"':
        // A quote opens a quoted field only as the field's first byte. In a"b it is a fault.
        if (fieldStart_) {
          inQuotes_ = true;
          fieldStart_ = false;
        } else {
          badQuote();
        }
        ++i;
        break;
      case '\r':  // the writer quotes a field with CR; a bare one is a changed line end
        badQuote();
        ++i;
        break;
      default: {
        // A plain byte right after a closing quote, as the b in "a"b.
        if (afterClosingQuote_) badQuote();
        fieldStart_ = false;
        ++i;
        while (i < n && !kSpecial[p[i]]) ++i;
        break;
      }
    }
  }
  bytes_ += n;
}

std::vector<std::string> DataFileScan::Finish() {
  std::vector<std::string> problems;
  // A file whose last byte is a quote inside quotes has closed its quoted field with that quote.
  if (inQuotes_ && quoteInQuotes_) {
    inQuotes_ = false;
    afterClosingQuote_ = true;
  }
  if (inQuotes_) {
    problems.push_back("файл обрывается внутри поля в кавычках");
  } else if (bytes_ > 0 && !(fields_ == 1 && fieldStart_ && !afterClosingQuote_)) {
    problems.push_back("последняя строка не заканчивается переводом строки");
  }
  if (wrongLines_ > 0) {
    std::string text = "строка " + std::to_string(firstWrongLine_) + ": полей " +
                       std::to_string(firstWrongFields_) + " вместо " +
                       std::to_string(shape_.FieldsOfLine(firstWrongLine_ - 1));
    if (wrongLines_ > 1) text += " (всего таких строк " + std::to_string(wrongLines_) + ")";
    problems.push_back(text);
  }
  if (badQuoteLine_ > 0)
    problems.push_back("строка " + std::to_string(badQuoteLine_) +
                       ": кавычки или символ CR не по правилам файлов данных");
  if (badByteOffset_ != UINT64_MAX)
    problems.push_back("строка " + std::to_string(badByteLine_) + ", байт " + std::to_string(badByteOffset_) +
                       ": 0x98 — не символ кодировки Windows-1251");
  return problems;
}

}  // namespace kladr
