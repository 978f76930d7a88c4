#pragma once
// PhraseTable: phrases by language and key, the languages kept in the order they were added.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Kavra::Core {

class PhraseTable {
 public:
  using Phrases = std::unordered_map<std::string, std::string>;

  // False (nothing added) when the language is there already.
  bool Add(std::string language, Phrases phrases);
  // The phrases of a language; null when it is not in the table.
  const Phrases* Find(std::string_view language) const;
  Phrases* Find(std::string_view language);
  // In the order added.
  const std::vector<std::string>& Languages() const { return languages_; }
  bool Empty() const { return languages_.empty(); }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<std::string> languages_;
  std::unordered_map<std::string, Phrases, Hash, std::equal_to<>> byLanguage_;
};

}  // namespace Kavra::Core
