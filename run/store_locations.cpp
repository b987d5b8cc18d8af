/*
 * Writes the two store-location import files and supplies the Russian-to-Latin transliteration
 * they need. WriteStoreLocations calls WriteLocationsFile twice on the shared run.dataFile: first
 * with short type names, then with full names found among the socrbase entries. It then sets the
 * closing stages' current bar to its last step. Each region line carries its name twice, in
 * Russian and as TransliterateToLatin renders it.
 */
#include "run/store_locations.h"

#include <string>

#include "package/format/data_files.h"
#include "package/format/log_lines.h"

namespace kladr {
namespace {

// Latin strings of а..я (U+0430..U+044F) and of ё (U+0451); capitals take the
// same string with its first letter raised.
constexpr const char* kLatinOfSmall[32] = {"a", "b", "v", "g",  "d",  "e",   "g", "z", "i", "y",  "k",
                                           "l", "m", "n", "o",  "p",  "r",   "s", "t", "u", "f",  "h",
                                           "c", "ch", "sh", "sch", "", "i", "", "e", "yu", "ya"};

// Appends one letter's Latin string. An empty string (ъ, ь) appends nothing, and a capital raises
// only the first ASCII letter, so Ч gives "Ch".
void AppendLatin(const char* latin, bool capital, std::string& out) {
  if (!*latin) return;
  out += capital ? static_cast<char>(latin[0] - 'a' + 'A') : latin[0];
  out += latin + 1;
}

// Each message ends with the note that states the file's size.
constexpr const char* kLocationsMessage =
    "Создан файл для импорта страндартных местоположений интернет-магазина Битрикс с сокращенными "
    "наименованиями типов объектов";
constexpr const char* kFullLocationsMessage =
    "Создан файл для импорта страндартных местоположений интернет-магазина Битрикс с полными "
    "наименованиями типов объектов";

void WriteLocationsFile(const std::vector<Region>& regions, const std::vector<SocrBaseEntry>& socrBase,
                        RunContext& run, const char* fileName, const char* message, bool fullTypes) {
  // Open, the line calls and Store run in this order on the one data file, and the size Store
  // returns goes into the log note.
  DataFile& dest = run.dataFile;
  dest.Open(fileName);
  dest.StartLine();
  dest.AddField("en");
  dest.EndLine();
  dest.StartLine();
  // The first line holds the language code alone; the second holds the country as an "S" line with
  // its English and Russian names.
  for (const char* field : {"S", "en", "Russia", "ru", "Россия"}) dest.AddField(field);
  dest.EndLine();
  for (const Region& region : regions) {
    // The full type comes from FullTypeName over the socrbase entries; the short one is the
    // region's own socr. For name "Москва" and socr "г", the Russian field is "Москва г" and the
    // Latin one is "Moskva g".
    const std::string type = fullTypes ? FullTypeName(socrBase, region.socr) : region.socr;
    const std::string russianName = region.name + " " + type;
    dest.StartLine();
    dest.AddField("T");
    dest.AddField("en");
    dest.AddField(TransliterateToLatin(russianName));
    dest.AddField("ru");
    dest.AddField(russianName);
    dest.EndLine();
    run.observer.Breathe();
  }
  const int32_t bytes = dest.Store();
  run.log.Add(std::string(message) + " " + ListFileLogNote(fileName, std::nullopt, static_cast<uint64_t>(bytes)));
}

}  // namespace

std::string TransliterateToLatin(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Only two-byte UTF-8 sequences led by 0xD0 or 0xD1 are decoded. Any other byte, including a
    // lead byte at the very end, is copied as it stands, so other characters pass through
    // unchanged.
    if ((lead == 0xD0 || lead == 0xD1) && i + 1 < text.size()) {
      // Five payload bits of the lead byte and six of the next byte form the code point. Ж (D0 96)
      // gives (0x10 << 6) | 0x16 = 0x416, which is index 6 and is written "G".
      const unsigned cp = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      const bool continuation = (static_cast<unsigned char>(text[i + 1]) & 0xC0u) == 0x80u;
      if (continuation) {
        // Capitals index the same 32-entry table as the small letters, offset from 0x410 instead
        // of 0x430.
        if (cp >= 0x410 && cp <= 0x42F) {  // А..Я
          AppendLatin(kLatinOfSmall[cp - 0x410], true, out);
          ++i;
          continue;
        }
        if (cp >= 0x430 && cp <= 0x44F) {  // а..я
          AppendLatin(kLatinOfSmall[cp - 0x430], false, out);
          ++i;
          continue;
        }
        // Ё and ё lie outside both ranges, so they are handled apart.
        if (cp == 0x401 || cp == 0x451) {  // Ё, ё
          out += cp == 0x401 ? 'E' : 'e';
          ++i;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

void WriteStoreLocations(const std::vector<Region>& regions, const std::vector<SocrBaseEntry>& socrBase,
                         RunContext& run) {
  // The short-type file is written first, then the full-type one; both reuse run.dataFile.
  WriteLocationsFile(regions, socrBase, run, kLocationsFile, kLocationsMessage, false);
  WriteLocationsFile(regions, socrBase, run, kFullLocationsFile, kFullLocationsMessage, true);
  // The fourth and last step of the closing stages.
  run.observer.OnProgressPosition(ProgressBar::kCurrent, 4);
  run.AdvanceOverall();
}

}  // namespace kladr
