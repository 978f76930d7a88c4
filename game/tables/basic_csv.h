#pragma once
// The base of every data table: where its text lives (Path) and how its rows are read (AnalysisCsv).
//
// Table text: lines separated by "\n" (a "\r" before it stays on the last cell), three header lines, then
// one row per line with cells separated by ","; cell 0 is the row's key. An empty last line (a final line
// feed) is no row.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Framework::Utility::CsvHelper {

class BasicCsv {
 public:
  using Action = std::function<void()>;

  virtual ~BasicCsv() = default;

  // Reads the rows of `lines` (the lines after the headers) and runs action (may be none) once they are in.
  virtual void AnalysisCsv(const std::vector<std::string>& lines, const Action& action) = 0;
  virtual const std::string& Path() const { return path_; }
  virtual void SetPath(std::string path) { path_ = std::move(path); }
  // The table's class name, the name it is registered under.
  virtual std::string_view ClassName() const = 0;

  // Fetches the text at Path through CsvReader::ReadCsv and parses it when it arrives (Parse).
  void InitCsv(const Action& action);
  // The parse of an arrived text: the header and column checks with their warnings, AnalysisCsv, and the
  // closing warnings. A row that fails ends the parse by throwing: the rows before it stay, action does
  // not run.
  void Parse(std::string_view text, const Action& action);

  // The parse's steps around AnalysisCsv, shared with the tables of game code: PrepareRows logs the
  // progress, splits and checks the text and gives the rows, or none when the text has fewer than three
  // lines; FinishRows logs the end.
  static std::optional<std::vector<std::string>> PrepareRows(std::string_view path, std::string_view text);
  static void FinishRows(std::string_view path);

 protected:
  BasicCsv() = default;
  explicit BasicCsv(std::string path) : path_(std::move(path)) {}

 private:
  std::string path_;
};

}  // namespace Framework::Utility::CsvHelper
