/*
 * Fetches a table's text by key and cuts text into lines. ReadCsv asks the replaceable source when
 * one is set and ReadFromContent otherwise, then passes the text on within the same call. The
 * ReadCsvWithPath overloads stand apart from that source: they read a file directly and throw
 * where ReadCsv only logs.
 */
#include "game/tables/csv_reader.h"

#include <fstream>
#include <sstream>

#include "content/asset_mgr.h"
#include "core/log.h"
#include "engine/application.h"
#include "engine/bundle_asset.h"
#include "engine/exception.h"
#include "engine/log.h"
#include "game/tables/text_split.h"

namespace Quillon::Framework::Utility::Readers {

namespace {

CsvReader::TextSource& Source() {
  static CsvReader::TextSource source;
  return source;
}

}  // namespace

void CsvReader::ReadCsv(std::string_view key, const TextCallback& callback) {
  Kavra::Core::Log::Warning("加载Csv 进入ReadCsv");
  std::optional<std::string> text = Source() ? Source()(key) : ReadFromContent(key);
  if (!text) {
    Engine::Debug::Log("???????????????????? " + std::string(key));
    return;
  }
  // An empty text still counts as found and reaches the callback; only nullopt is treated as
  // missing.
  if (callback) callback(*text);
}

std::optional<std::string> CsvReader::ReadFromContent(std::string_view key) {
  if (Kavra::Core::AssetMgr::RuntimeMode()) {
    auto* file = Kavra::Core::AssetMgr::Load<Engine::TextFile>(key);
    if (!file) return std::nullopt;
    return std::string(file->Text());
  }
  std::string folder = Engine::Application::ApplicationFolder();
  // Any ".." in the key is refused, even inside a file name such as "a..b.csv".
  if (folder.empty() || key.find("..") != std::string_view::npos) return std::nullopt;
  std::ifstream in(folder + "/" + std::string(key), std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  // An empty file sets only the string stream's fail bit, so it gives an empty string, not
  // nullopt.
  return text.str();
}

// An empty function tests false in ReadCsv, which is how the default comes back.
void CsvReader::SetTextSource(TextSource source) { Source() = std::move(source); }

std::string CsvReader::ReadCsvWithPath(std::string_view fileFullName, std::string_view directoryPath) {
  std::string directory(directoryPath);
  if (directory.empty() || directory.back() != '/') directory += '/';
  return ReadCsvWithPath(directory + std::string(fileFullName));
}

std::string CsvReader::ReadCsvWithPath(std::string_view fileFullPath) {
  const std::string path(fileFullPath);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Engine::Exception("System.IO.FileNotFoundException", "Could not find file \"" + path + "\"");
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) throw Engine::Exception("System.IO.IOException", "Could not read file \"" + path + "\"");
  return text.str();
}

std::optional<std::vector<std::string>> CsvReader::ToListWithDeleteFirstLines(std::string_view text,
                                                                              int deleteLineCount) {
  std::vector<std::string> lines = ::Framework::Customer::Split(text, '\n');
  // The size is made signed so that a negative count compares as smaller and drops nothing. For
  // "a\nb\nc", a count of 2 leaves {"c"}, 3 leaves an empty list and 4 gives nullopt.
  if (static_cast<long>(lines.size()) < deleteLineCount) {
    Kavra::Core::Log::Error("操作失败，数据行数不足 " + std::to_string(deleteLineCount) +
                            " 行，请检查。 传入字符串： " + std::string(text));
    return std::nullopt;
  }
  if (deleteLineCount > 0) lines.erase(lines.begin(), lines.begin() + deleteLineCount);
  return lines;
}

}  // namespace Quillon::Framework::Utility::Readers
