// A compiled gettext catalogue (.mo), read from bytes that live as long as it
// does: the command's own texts and their translations.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace kladr::cli {

class MessageCatalogue {
 public:
  // The catalogue in `moBytes`; none when they are not a whole .mo file.
  static std::optional<MessageCatalogue> Read(std::string_view moBytes);

  // The translation of `original`; empty when the catalogue has none.
  std::string_view Find(std::string_view original) const;
  size_t size() const { return translations_.size(); }

 private:
  std::unordered_map<std::string_view, std::string_view> translations_;
};

// The Russian catalogue built from po/ru.po into the program.
std::string_view RussianCatalogueBytes();

}  // namespace kladr::cli
