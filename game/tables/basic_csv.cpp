/*
 * Fetches a table's text, checks its shape and hands the rows to the table's own AnalysisCsv.
 * Parse runs PrepareRows, AnalysisCsv and FinishRows in that order.
 */
#include "game/tables/basic_csv.h"

#include <algorithm>

#include "core/log.h"
#include "game/tables/csv_reader.h"

namespace Framework::Utility::CsvHelper {

using Kavra::Core::Log;
using Quillon::Framework::Utility::Readers::CsvReader;

void BasicCsv::InitCsv(const Action& action) {
  // Captures this, so the table must live until the text has arrived.
  CsvReader::ReadCsv(Path(), [this, action](const std::string& text) { Parse(text, action); });
}

void BasicCsv::Parse(std::string_view text, const Action& action) {
  const std::string path = Path();
  auto rows = PrepareRows(path, text);
  // Text that is too short ends here: action does not run and the closing warnings are not logged.
  if (!rows) return;
  AnalysisCsv(*rows, action);
  FinishRows(path);
}

std::optional<std::vector<std::string>> BasicCsv::PrepareRows(std::string_view path, std::string_view text) {
  const std::string at(path);
  Log::Warning("Path " + at + "  加载完成 1 ");
  auto lines = CsvReader::ToListWithDeleteFirstLines(text, 3);
  if (!lines) return std::nullopt;
  // A final line feed leaves an empty last line, which is no row.
  if (!lines->empty() && lines->back().empty()) lines->pop_back();
  Log::Warning("Path " + at + "  加载完成 2 ");
  if (!lines->empty()) {
    auto cells = [](const std::string& line) { return std::count(line.begin(), line.end(), ',') + 1; };
    // The first row sets the expected count; "1,a,b" has two commas and so three cells. Rows that
    // differ only cause a warning and are kept.
    const auto reference = cells(lines->front());
    for (const std::string& line : *lines)
      if (cells(line) != reference) Log::Warning("数据长度不一致, 崩了");
  }
  Log::Warning("Path " + at + "  加载完成 3 长度验证完毕 ");
  Log::Warning("Path 处理 " + at + " 生成数据 start False");
  return lines;
}

void BasicCsv::FinishRows(std::string_view path) {
  const std::string at(path);
  Log::Warning("Path 处理 " + at + " 生成数据 end");
  Log::Warning("Path " + at + "  加载完成 4 ");
}

}  // namespace Framework::Utility::CsvHelper
