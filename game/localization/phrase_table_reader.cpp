/*
 * Turns the text of a comma-separated table into phrases per language. It first splits the data
 * lines and builds their keys once, then walks the header column by column, either filling a new
 * language or merging into an existing one. Problems go to the report callback and reading
 * continues with the next line, column or key.
 */
#include "game/localization/phrase_table_reader.h"

#include <algorithm>
#include <vector>

#include "game/localization/csv_text.h"

namespace Kavra::Core {

namespace {

// With the dash option, "zh_CN" becomes "zh-cn", the form in which lookups ask for it.
std::string LanguageCode(std::string_view cell, bool underscoreToDash) {
  std::string code = CsvText::Lower(CsvText::ExactValue(cell));
  if (underscoreToDash)
    for (char& c : code)
      if (c == '_') c = '-';
  return code;
}

}  // namespace

void ReadPhraseTable(std::string_view text, std::string_view name, const PhraseTableFormat& format, PhraseTable& table,
                     const TableErrorReport& report) {
  const std::string where(name);
  const std::vector<std::string_view> lines = CsvText::SplitLines(text);
  if (lines.empty()) {
    report(where + " has no header line");
    return;
  }
  const std::vector<std::string_view> header = CsvText::SplitCells(lines[0]);
  std::vector<std::vector<std::string_view>> rows;
  std::vector<std::string> keys;  // each row's key, the same for every language
  // If the file ends before firstDataLine there are no rows, yet its languages are still added,
  // without phrases.
  for (size_t n = format.firstDataLine; n < lines.size(); ++n) {
    rows.push_back(CsvText::SplitCells(lines[n]));
    keys.push_back(format.keyPrefix + CsvText::ExactValue(rows.back()[0]));
    if (rows.back().size() < header.size())
      report(where + ": line " + std::to_string(n + 1) + " has " + std::to_string(rows.back().size()) +
             " cells, the header " + std::to_string(header.size()) + "; the missing ones are empty");
  }
  // Codes met in this file, kept apart from the table's own: when merging, a language is expected
  // to be in the table, so only this list reveals a repeated column.
  std::vector<std::string> seen;
  for (size_t column = format.firstLanguageColumn; column < header.size(); ++column) {
    std::string language = LanguageCode(header[column], format.underscoreToDash);
    if (std::find(seen.begin(), seen.end(), language) != seen.end()) {
      report(where + ": the language " + language + " is given twice; column " + std::to_string(column + 1) +
             " is skipped");
      continue;
    }
    seen.push_back(language);
    PhraseTable::Phrases* target = nullptr;
    PhraseTable::Phrases own;
    if (format.mergeInto) {
      target = table.Find(language);
      if (target == nullptr) {
        report(where + ": the language " + language + " is not in the interface table; column " +
               std::to_string(column + 1) + " is skipped");
        continue;
      }
    } else if (table.Find(language) != nullptr) {
      report(where + ": the language " + language + " is in the table already; column " + std::to_string(column + 1) +
             " is skipped");
      continue;
    }
    PhraseTable::Phrases& phrases = target != nullptr ? *target : own;
    for (size_t r = 0; r < rows.size(); ++r) {
      const std::vector<std::string_view>& cells = rows[r];
      // A missing cell is stored as an empty text, so its key is still found and answers with
      // nothing instead of counting as missing.
      std::string value = column < cells.size() ? CsvText::ExactValue(cells[column]) : std::string();
      if (!phrases.try_emplace(keys[r], std::move(value)).second)
        report(where + ": the key " + keys[r] + " is given twice (line " +
               std::to_string(r + format.firstDataLine + 1) + ", " + language + "); the first stays");
    }
    // A merged column was written straight into the table; only a new language has to be added.
    if (target == nullptr) table.Add(std::move(language), std::move(own));
  }
}

}  // namespace Kavra::Core
