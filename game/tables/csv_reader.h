#pragma once
// The table reader: fetches a table's text by its key (the table's full asset path) and splits text into
// lines.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillon::Framework::Utility::Readers {

class CsvReader {
 public:
  using TextCallback = std::function<void(const std::string& text)>;
  // Where texts come from: the text stored under the key, or none when there is none.
  using TextSource = std::function<std::optional<std::string>(std::string_view key)>;

  // Logs the warning "加载Csv 进入ReadCsv" and hands the text stored under key to callback. The text is
  // read through the source at once, so the callback runs inside this call; with no text it logs
  // "???????????????????? " + key on the engine's information log and never calls back.
  static void ReadCsv(std::string_view key, const TextCallback& callback);

  // The default source: a text asset of the content packages through the asset facade; in load mode
  // Develop (no bundles) the file of that path under the application folder.
  static std::optional<std::string> ReadFromContent(std::string_view key);
  // Replaces the source (none restores the default); for tools and tests.
  static void SetTextSource(TextSource source);

  // The whole file at directory + "/" + name (no "/" added when the directory ends with one), as UTF-8
  // text. Missing or unreadable files throw Engine::Exception (System.IO.FileNotFoundException,
  // System.IO.IOException).
  static std::string ReadCsvWithPath(std::string_view fileFullName, std::string_view directoryPath);
  static std::string ReadCsvWithPath(std::string_view fileFullPath);

  // The lines of text (split at "\n" only) from index deleteLineCount on. With fewer lines than that it
  // logs the error "操作失败，数据行数不足 {0} 行，请检查。 传入字符串： {1}" and gives none.
  static std::optional<std::vector<std::string>> ToListWithDeleteFirstLines(std::string_view text, int deleteLineCount);
};

}  // namespace Quillon::Framework::Utility::Readers
