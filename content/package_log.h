#pragma once
// The three load logs of a content package: "FileLogs.txt" (asset path -> bundle and dependency keys),
// "DependLogs.txt" (dependency key -> bundle) and "GroupLogs.txt" (group key -> bundle and dependency keys).
//
// Format: every "<", followed by the shortest run of one or more characters other than "\n" and the first ">"
// after it, is one entry; everything outside entries is ignored. So an entry stays on one line, its first
// character may itself be "<" or ">", and no later field may contain ">". The entry text is split at every "|"
// with empty fields kept: field 1 is the key, field 2 the bundle file name, fields 3 to n dependency keys.

#include <string>
#include <string_view>
#include <vector>

#include "content/string_hash.h"

namespace Vessa {

// One parsed entry.
struct PackageLogEntry {
  std::string FilePath;                     // field 1: the entry's key
  std::string BundleName;                   // field 2: bundle file name relative to the package folder, as listed
  std::vector<std::string> DependFileName;  // fields 3 to n; always empty for the dependency log
};

using PackageLogTable = StringMap<PackageLogEntry>;

// Walks the entries of a log text in order without allocating.
class PackageLogScanner {
 public:
  explicit PackageLogScanner(std::string_view text) : text_(text) {}
  // The next entry's text (between the brackets); false when there is none left.
  bool Next(std::string_view& entry);

 private:
  std::string_view text_;
  size_t pos_ = 0;
  size_t nextClose_ = 0;  // the last ">" found; none lies between its search start and it, so later "<" reuse it
};

// Splits one entry's text. Fewer than two fields raise IndexError. keepDepends false drops fields 3 to n.
PackageLogEntry ParsePackageLogEntry(std::string_view entryText, bool keepDepends = true);

// Add every entry of the log to the table under its key. A repeated key (also one already in the table)
// raises DuplicateKeyError and a short entry IndexError; the entries read before the failing one stay added.
void ReadFileLogs(std::string_view text, PackageLogTable& table);
void ReadDependLogs(std::string_view text, PackageLogTable& table);
// Also appends each group key to keys in log order (the order in which groups are matched against paths).
void ReadGroupLogs(std::string_view text, PackageLogTable& table, std::vector<std::string>& keys);

}  // namespace Vessa
