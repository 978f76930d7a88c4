// The comma-separated form of the phrase tables and the checked format of texts, as tables of cases.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/localization/csv_text.h"
#include "game/localization/text_format.h"

namespace {

using Kavra::Core::FormatChecked;
namespace CsvText = Kavra::Core::CsvText;

// Copies the views into strings so that they compare with the expected lists. The range
// constructor builds each string explicitly, which is needed because a string_view does not
// convert to a string by itself.
std::vector<std::string> Strings(const std::vector<std::string_view>& views) { return {views.begin(), views.end()}; }

TEST(CsvText, LinesEndAtLineFeedsCarriageReturnsOrBoth) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  // A line end closes a line and does not open another: "a\n" is one line, "\n" is one empty line,
  // and an empty text has none. In "a\n\r\nb" the pair after the first line feed counts as one
  // end, leaving a single empty line between.
  const Case cases[] = {
      {"a\nb", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\n", {"a"}},
      {"a\r\n", {"a"}},
      {"a\n\nb", {"a", "", "b"}},
      {"", {}},
      {"\n", {""}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\r\nb", {"a", "", "b"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Strings(CsvText::SplitLines(c.text)), c.lines) << testing::PrintToString(std::string(c.text));
}

TEST(CsvText, CommasInsideQuotedCellsStayInTheCell) {
  struct Case {
    const char* line;
    std::vector<std::string> cells;
  };
  // Splitting keeps the quotes; ExactValue removes them later. A doubled quote leaves the cell
  // open, so the comma after "hi" stays inside. Unlike lines, an empty text still gives one empty
  // cell.
  const Case cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      {"k,\"x, y\",z", {"k", "\"x, y\"", "z"}},
      {"k,\"say \"\"hi, you\"\"\",z", {"k", "\"say \"\"hi, you\"\"\"", "z"}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
      {",", {"", ""}},
      {"", {""}},
      {"你好,世界", {"你好", "世界"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Strings(CsvText::SplitCells(c.line)), c.cells) << c.line;
}

TEST(CsvText, CellValuesLoseTheirQuotesAndUndoubleInnerOnes) {
  struct Case {
    const char* cell;
    const char* value;
  };
  // The outer pair goes first, then doubled quotes become single: four quotes lose two and the
  // remaining two become one. An opening quote without its partner is kept, except when it is the
  // whole cell.
  const Case cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"\"x, y\"", "x, y"},
      {"\"say \"\"hi\"\"\"", "say \"hi\""},
      {"a\"\"b", "a\"b"},
      {"\"", ""},
      {"\"\"", ""},
      {"\"\"\"\"", "\""},
      {"\"open", "\"open"},
  };
  for (const Case& c : cases) EXPECT_EQ(CsvText::ExactValue(c.cell), c.value) << c.cell;
}

TEST(TextFormat, ArgumentsFillTheFormatAndAMisfitGivesNone) {
  const std::vector<std::string> two = {"x", "y"};
  struct Case {
    const char* format;
    std::optional<std::string> result;
  };
  // A positive width pads on the left and a negative one on the right. An index past the two
  // arguments or a malformed brace gives no result at all, not a partly filled text.
  const Case cases[] = {
      {"{0} and {1}", "x and y"}, {"{1}{0}{1}", "yxy"},    {"no items", "no items"}, {"{{0}} {0}", "{0} x"},
      {"{0,3}|", "  x|"},         {"{0,-3}|", "x  |"},     {"{0:N2}", "x"},          {"{ 1 }", "y"},
      {"{2}", std::nullopt},      {"{0", std::nullopt},    {"}", std::nullopt},      {"{a}", std::nullopt},
      {"{-1}", std::nullopt},     {"{0,x}", std::nullopt}, {"{}", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatChecked(c.format, two), c.result) << c.format;
}

}  // namespace
