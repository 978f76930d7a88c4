/*
 * Finds the bracketed entries of a log text and fills a table keyed by their first field.
 * PackageLogScanner yields each entry as a view, SplitFields cuts it at "|", and Build copies the
 * fields into owned strings, so the finished table does not depend on the text. The three readers
 * share ReadInto and differ in whether they keep dependencies and record the key order.
 */
#include "content/package_log.h"

#include <cstring>

#include "content/content_errors.h"
#include "content/log_text.h"

namespace Vessa {

namespace {
constexpr size_t kNone = std::string_view::npos;

// Searches from up to but not including to; an empty or reversed range finds nothing, where the
// subtraction would otherwise wrap.
size_t Find(std::string_view text, char c, size_t from, size_t to) {
  if (from >= to) return kNone;
  const void* hit = std::memchr(text.data() + from, c, to - from);
  return hit ? static_cast<size_t>(static_cast<const char*>(hit) - text.data()) : kNone;
}
}  // namespace

bool PackageLogScanner::Next(std::string_view& entry) {
  const size_t size = text_.size();
  while (pos_ < size) {
    const size_t open = Find(text_, '<', pos_, size);
    if (open == kNone || open + 2 >= size) break;  // no room for a character and a ">" after it
    if (text_[open + 1] == '\n') {                 // the lazy run needs at least one character
      pos_ = open + 2;
      continue;
    }
    // The search starts at open + 2 because the first character may itself be ">": "<>>" gives the
    // entry ">". A ">" still ahead is reused, which spares a rescan for each "<".
    if (nextClose_ != kNone && nextClose_ < open + 2) nextClose_ = Find(text_, '>', open + 2, size);
    if (nextClose_ == kNone) break;  // no ">" left: no later "<" can match either
    const size_t close = nextClose_;
    const size_t lineEnd = Find(text_, '\n', open + 2, close);
    // In "<a\nb><c>" the break at 2 moves the scan to 3, and the next entry found is "c".
    if (lineEnd != kNone) {  // every "<" before this line break fails the same way
      pos_ = lineEnd + 1;
      continue;
    }
    entry = text_.substr(open + 1, close - open - 1);
    pos_ = close + 1;
    return true;
  }
  pos_ = size;
  return false;
}

namespace {

void Build(const std::vector<std::string_view>& fields, bool keepDepends, PackageLogEntry& out) {
  if (fields.size() < 2) throw IndexError();
  out.FilePath.assign(fields[0]);
  out.BundleName.assign(fields[1]);
  // Cleared even when dependencies are dropped, so a reused entry keeps none of its old ones.
  out.DependFileName.clear();
  if (keepDepends) out.DependFileName.assign(fields.begin() + 2, fields.end());
}

template <typename OnAdded>
void ReadInto(std::string_view text, PackageLogTable& table, bool keepDepends, OnAdded onAdded) {
  PackageLogScanner scanner(text);
  std::vector<std::string_view> fields;
  std::string_view entryText;
  while (scanner.Next(entryText)) {
    SplitFields(entryText, '|', fields);
    // Checked before the insertion, so a short entry leaves no empty row in the table.
    if (fields.size() < 2) throw IndexError();
    // A repeated key inserts nothing and leaves the earlier entry as it was.
    auto [it, added] = table.try_emplace(std::string(fields[0]));
    if (!added) throw DuplicateKeyError(fields[0]);
    Build(fields, keepDepends, it->second);
    onAdded(it->first);
  }
}

}  // namespace

PackageLogEntry ParsePackageLogEntry(std::string_view entryText, bool keepDepends) {
  std::vector<std::string_view> fields;
  SplitFields(entryText, '|', fields);
  PackageLogEntry entry;
  Build(fields, keepDepends, entry);
  return entry;
}

void ReadFileLogs(std::string_view text, PackageLogTable& table) {
  ReadInto(text, table, true, [](const std::string&) {});
}

void ReadDependLogs(std::string_view text, PackageLogTable& table) {
  ReadInto(text, table, false, [](const std::string&) {});
}

// keys is appended to, not cleared, so several logs can be read into the same list.
void ReadGroupLogs(std::string_view text, PackageLogTable& table, std::vector<std::string>& keys) {
  ReadInto(text, table, true, [&](const std::string& key) { keys.push_back(key); });
}

}  // namespace Vessa
