// One CSV line of a data file from arbitrary field bytes. The input's first
// byte is the byte that splits the rest into fields. Checked: the line is the
// fields converted to Windows-1251 one by one, each quoted exactly when it
// holds ';', '"', LF or CR (quotes inside doubled), joined by ';' and ended by
// LF; the conversion never invents, loses or reorders ASCII bytes and never
// grows the text; and the CP866 fast path gives the bytes of the slow one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "kladr/cp866.h"
#include "output/cp1251.h"
#include "output/csv_file.h"
#include "run/csv_cp866_line.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

class CapturingSink : public kladr::DataFileSink {
 public:
  void StoreDataFile(const std::string& fileName, std::string_view bytes) override {
    name = fileName;
    stored.assign(bytes);
  }
  std::string name, stored;
};

bool HasQuoteTrigger(std::string_view field) {
  for (const char c : field)
    if (c == ';' || c == '"' || c == '\n' || c == '\r') return true;
  return false;
}

std::string AsciiOf(std::string_view text) {
  std::string ascii;
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x80) ascii += c;
  return ascii;
}

// A field as the line must show it, from its converted bytes.
std::string ExpectedField(std::string_view original, std::string_view converted) {
  if (!HasQuoteTrigger(original)) return std::string(converted);
  std::string out = "\"";
  for (const char c : converted) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

void CheckConversion(std::string_view utf8) {
  const std::string converted = kladr::Utf8ToWindows1251(utf8);
  if (converted.size() > utf8.size()) Fail("conversion grew the text");
  if (AsciiOf(converted) != AsciiOf(utf8)) Fail("conversion changed the ASCII bytes");

  // Appending after existing text and converting in place give the same bytes.
  std::string appended = "prefix\xD0";
  kladr::AppendUtf8AsWindows1251(utf8, appended);
  if (appended != "prefix\xD0" + converted) Fail("append differs from the conversion");
  std::string inPlace = "head" + std::string(utf8);
  kladr::ConvertToWindows1251InPlace(inPlace, 4);
  if (inPlace != "head" + converted) Fail("in-place conversion differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char separator = static_cast<char>(data[0]);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string> fields;
  for (size_t start = 0;;) {
    const size_t end = rest.find(separator, start);
    fields.emplace_back(rest.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }

  CapturingSink sink;
  kladr::DataFile file(sink);
  file.Open("region_00_kladr.csv");
  file.StartLine();
  for (const std::string& field : fields) file.AddField(field);
  file.EndLine();
  const int32_t storedSize = file.Store();
  const std::string& line = sink.stored;
  if (sink.name != "region_00_kladr.csv" || storedSize != static_cast<int32_t>(line.size()))
    Fail("stored file differs from what was built");

  std::string expected;
  size_t bound = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string& field = fields[i];
    CheckConversion(field);
    if (kladr::CsvFieldNeedsQuotes(field) != HasQuoteTrigger(field)) Fail("quoting decision");
    if (i > 0) expected += ';';
    expected += ExpectedField(field, kladr::Utf8ToWindows1251(field));
    bound += field.size() + (i > 0 ? 1 : 0);
    if (HasQuoteTrigger(field)) {
      bound += 2;
      for (const char c : field) bound += c == '"' ? 1 : 0;
    }

    // The same bytes read as CP866: straight to Windows-1251 as through UTF-8.
    std::string fast;
    kladr::AppendCp866CsvField(field, fast);
    kladr::DataFile slowFile(sink);
    slowFile.Open("x");
    slowFile.StartLine();
    slowFile.AddField(kladr::Cp866ToUtf8(field));
    slowFile.EndLine();
    std::string slow = slowFile.Bytes();
    slow.pop_back();  // LF
    if (fast != slow) Fail("CP866 fast path differs from the UTF-8 path");
  }
  expected += '\n';
  bound += 1;
  if (line != expected) Fail("line differs from its fields");
  if (line.size() > bound) Fail("line longer than its fields, quotes and separators");
  return 0;
}
