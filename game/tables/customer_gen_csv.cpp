/*
 * Converts the text of table cells to numbers, arrays, vectors and grids. The array converters
 * split the cell and run a single-item parser on each piece, and the automatic grid is built on
 * the plain one. Bad input is treated differently by kind: ToInt and the grid cells fall back to
 * 0, while the other numeric and boolean parsers let the exception through.
 */
#include "game/tables/customer_gen_csv.h"

#include <algorithm>

#include "core/log.h"
#include "engine/exception.h"
#include "game/tables/cell_number.h"
#include "game/tables/text_split.h"

namespace Framework::Customer {

void ThrowIndexOutOfRange() {
  throw Engine::Exception("System.IndexOutOfRangeException", "Index was outside the bounds of the array.");
}

namespace {

// One item that fails to parse abandons the whole array, as parse's exception is not caught here.
template <typename T, typename Parse>
std::vector<T> ParseItems(std::string_view text, Parse parse) {
  std::vector<T> out;
  if (text.empty()) return out;
  for (std::string_view item : SplitViews(text, '|')) out.push_back(parse(item));
  return out;
}

}  // namespace

int32_t CustomerGenCsv::ToInt(std::string_view text) {
  // Blank cells are answered before parsing so that they give 0 without an error in the log.
  if (IsBlank(text)) return 0;
  try {
    return ParseInt32(text);
  } catch (const Engine::Exception& e) {
    Kavra::Core::Log::Error("Parse string error: " + std::string(text) + " - Exception : " + e.Describe());
    return 0;
  }
}

float CustomerGenCsv::ToFloat(std::string_view text) {
  // Only a cell with no characters is 0 here; white space goes on to ParseSingle, unlike in ToInt.
  if (text.empty()) return 0;
  return ParseSingle(text);
}

std::vector<int32_t> CustomerGenCsv::ToIntArray(std::string_view text) { return ParseItems<int32_t>(text, ParseInt32); }

std::vector<float> CustomerGenCsv::ToFloatArray(std::string_view text) { return ParseItems<float>(text, ParseSingle); }

std::vector<bool> CustomerGenCsv::ToBoolArray(std::string_view text) {
  std::vector<bool> out;
  if (text.empty()) return out;
  for (std::string_view item : SplitViews(text, '|')) out.push_back(ParseBoolean(item));
  return out;
}

std::vector<std::string> CustomerGenCsv::ToStringArray(std::string_view text) {
  if (text.empty()) return {};
  return Split(text, '|');
}

Engine::Vector2 CustomerGenCsv::ToVector2(std::string_view text) {
  if (text.empty()) return {0, 0};
  auto parts = SplitViews(text, '_');
  // Only too few parts are an error; further ones are ignored, so "1_2_3" gives (1, 2).
  if (parts.size() < 2) ThrowIndexOutOfRange();
  return {ParseSingle(parts[0]), ParseSingle(parts[1])};
}

std::vector<Engine::Vector2> CustomerGenCsv::ToVector2Array(std::string_view text) {
  return ParseItems<Engine::Vector2>(text, ToVector2);
}

IntGrid CustomerGenCsv::ToInt2Array(std::string_view text) {
  if (text.empty()) return {};
  auto rows = SplitViews(text, '|');
  const auto columns = static_cast<int32_t>(SplitViews(rows[0], '_').size());
  IntGrid grid(static_cast<int32_t>(rows.size()), columns);
  for (int32_t i = 0; i < grid.rows; ++i) {
    auto parts = SplitViews(rows[i], '_');
    for (int32_t j = 0; j < static_cast<int32_t>(parts.size()); ++j) {
      // At does not check bounds: in a two-column grid, writing column 2 of row 0 would land in
      // the first cell of row 1. Shorter rows need no code, because the grid starts out filled
      // with 0.
      if (j >= columns) ThrowIndexOutOfRange();
      grid.At(i, j) = TryParseInt32(parts[j]).value_or(0);
    }
  }
  return grid;
}

IntGrid CustomerGenCsv::ToAutoInt2Array(std::string_view text) {
  IntGrid grid = ToInt2Array(text);
  std::vector<int32_t> sorted;
  for (int32_t v : grid.cells)
    if (v != 0) sorted.push_back(v);
  std::sort(sorted.begin(), sorted.end());
  // Ranks come from the separate sorted copy, so overwriting cells does not disturb later lookups.
  // Duplicates leave gaps: "3_3|7_0" sorts to {3, 3, 7} and becomes 1_1|3_0. Negative values are
  // ranked too, ahead of the positive ones.
  for (int32_t& v : grid.cells) {
    if (v == 0) continue;
    v = 1 + static_cast<int32_t>(std::lower_bound(sorted.begin(), sorted.end(), v) - sorted.begin());
  }
  return grid;
}

}  // namespace Framework::Customer
