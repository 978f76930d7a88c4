/*
 * Cuts phrase-table text into lines, lines into cells, and turns a raw cell into its value.
 * SplitLines and SplitCells return views into the caller's text, which must outlive them;
 * ExactValue and Lower return new strings. Cells keep their quotes until ExactValue, because
 * SplitCells has to count them.
 */
#include "game/localization/csv_text.h"

#include <cstddef>

#include "engine/ascii_text.h"

namespace Kavra::Core::CsvText {

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    // Steps over the line feed of a CR LF pair, so "a\r\nb" gives two lines and no empty one
    // between them.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string_view> SplitCells(std::string_view line) {
  // Walking from the end, `quotes` is the number of double quotes after position i.
  std::vector<size_t> separators;
  size_t quotes = 0;
  // For a,"b,c",d the last comma has 0 quotes after it and separates, the middle one has 1 and
  // does not, and the first has 2 and separates.
  for (size_t i = line.size(); i-- > 0;) {
    if (line[i] == '"')
      ++quotes;
    else if (line[i] == ',' && quotes % 2 == 0)
      separators.push_back(i);
  }
  std::vector<std::string_view> cells;
  cells.reserve(separators.size() + 1);
  size_t start = 0;
  // The separators were collected from right to left, so reading them backwards gives the cells in
  // line order.
  for (size_t k = separators.size(); k-- > 0;) {
    cells.push_back(line.substr(start, separators[k] - start));
    start = separators[k] + 1;
  }
  cells.push_back(line.substr(start));
  return cells;
}

std::string ExactValue(std::string_view cell) {
  if (cell.empty()) return {};
  if (cell.front() == '"' && cell.back() == '"')
    cell = cell.size() >= 2 ? cell.substr(1, cell.size() - 2) : std::string_view();
  std::string value;
  value.reserve(cell.size());
  for (size_t i = 0; i < cell.size(); ++i) {
    value.push_back(cell[i]);
    // Skips the second quote of a pair: "a""b" has lost its outer quotes by now and becomes a"b.
    if (cell[i] == '"' && i + 1 < cell.size() && cell[i + 1] == '"') ++i;
  }
  return value;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = Engine::AsciiLower(c);
  return lower;
}

}  // namespace Kavra::Core::CsvText
