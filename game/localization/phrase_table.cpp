/*
 * Stores phrases per language in a hash map, with a separate list of codes because the map keeps
 * no order.
 */
#include "game/localization/phrase_table.h"

namespace Kavra::Core {

bool PhraseTable::Add(std::string language, Phrases phrases) {
  if (byLanguage_.contains(language)) return false;
  // Copied into the list first, since the next line moves the string away.
  languages_.push_back(language);
  byLanguage_.emplace(std::move(language), std::move(phrases));
  return true;
}

const PhraseTable::Phrases* PhraseTable::Find(std::string_view language) const {
  auto it = byLanguage_.find(language);
  return it != byLanguage_.end() ? &it->second : nullptr;
}

PhraseTable::Phrases* PhraseTable::Find(std::string_view language) {
  auto it = byLanguage_.find(language);
  return it != byLanguage_.end() ? &it->second : nullptr;
}

}  // namespace Kavra::Core
