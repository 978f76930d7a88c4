#pragma once
// Reads the language columns of a comma-separated phrase table (game/localization/csv_text.h) into a
// PhraseTable.
//
// The header is line 0; data lines start at `firstDataLine`. Each header cell from `firstLanguageColumn`
// on names a language (lower-cased, "_" turned into "-" when asked); each data line gives the key (cell 0's
// value after `keyPrefix`) and its text in each language. What a damaged table holds is reported and
// passed over, never thrown: a line with fewer cells than the header (its missing cells are empty), a key
// given twice in a column (the first stays), a language given twice (its later column is skipped), a
// language already in the table (skipped, or merged into it when `mergeInto` is set).

#include <functional>
#include <string>
#include <string_view>

#include "game/localization/phrase_table.h"

namespace Kavra::Core {

struct PhraseTableFormat {
  size_t firstDataLine = 1;
  size_t firstLanguageColumn = 1;
  std::string keyPrefix;
  bool underscoreToDash = false;
  // Merge each column into the table's language of that code, which must exist; keys already there are
  // reported and skipped.
  bool mergeInto = false;
};

using TableErrorReport = std::function<void(const std::string& message)>;

// `name` is the table's path, for the messages.
void ReadPhraseTable(std::string_view text, std::string_view name, const PhraseTableFormat& format, PhraseTable& table,
                     const TableErrorReport& report);

}  // namespace Kavra::Core
