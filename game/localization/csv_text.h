#pragma once
// The comma-separated form of the phrase tables: lines, cells and cell values.
//
//   SplitLines   at a line feed, a carriage return or both; a final line break gives no empty last line
//   SplitCells   a comma separates two cells only when the rest of the line after it holds an even number
//                of double quotes, so commas inside a double-quoted cell stay in it
//   ExactValue   an empty cell is empty text; a cell that begins and ends with a double quote loses that
//                pair (a lone double quote gives empty text); then two double quotes in a row become one
//
// Linear in the text; no regular expressions.

#include <string>
#include <string_view>
#include <vector>

namespace Kavra::Core::CsvText {

std::vector<std::string_view> SplitLines(std::string_view text);
std::vector<std::string_view> SplitCells(std::string_view line);
std::string ExactValue(std::string_view cell);
// ASCII lower case; other bytes unchanged.
std::string Lower(std::string_view text);

}  // namespace Kavra::Core::CsvText
