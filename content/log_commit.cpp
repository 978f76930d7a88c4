/*
 * Replaces a set of logs in one folder in stages that can be resumed. CommitLogs writes the new
 * texts beside the current files, flushes them and then writes a marker with each log's name, size
 * and SHA-256. Only then does it rename the files into place, store the same record as the lasting
 * hash file and remove the marker. RecoverLogCommit finishes a marked commit or deletes unmarked
 * staged files, and InstalledLogsIntact checks the logs against the hash file.
 */
#include "content/log_commit.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <system_error>
#include <vector>

#include "content/content_errors.h"
#include "content/durable_file.h"
#include "content/sha256.h"
#include "engine/atomic_file.h"

namespace Vessa {

namespace {

namespace fs = std::filesystem;

struct RecordLine {
  std::string name;
  uint64_t size = 0;
  std::string sha256;
};

// One line per log, holding name, size in bytes and digest, parted by bars. The closing newline
// matters: ParseRecord takes a last line without one as cut short.
std::string FormatRecord(const std::vector<CommittedLog>& logs) {
  std::string text;
  for (const CommittedLog& log : logs)
    text += log.name + "|" + std::to_string(log.text.size()) + "|" + Sha256Hex(log.text) + "\n";
  return text;
}

// The first 64 KiB of the file (a record is far smaller); none when it cannot be read.
std::optional<std::string> ReadSmallFile(const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() < (1 << 16);)
    text.append(buffer, n);
  std::fclose(file);
  return text;
}

// None when the record is damaged (a damaged record counts as no record).
std::optional<std::vector<RecordLine>> ParseRecord(const std::string& text) {
  std::vector<RecordLine> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) return std::nullopt;  // cut short
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    // When the first bar is missing, b takes over npos from a, so one test covers both bars.
    // Everything after the second bar counts as the digest.
    const size_t a = line.find('|'), b = a == std::string_view::npos ? a : line.find('|', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    RecordLine record{std::string(line.substr(0, a)), 0, std::string(line.substr(b + 1))};
    const std::string_view size = line.substr(a + 1, b - a - 1);
    // A name with a path separator is refused because names are joined to the folder. At most 15
    // digits are accepted, so the largest size, 999999999999999, fits in 64 bits and the sum below
    // cannot overflow.
    if (record.name.empty() || record.name.find_first_of("/\\") != std::string::npos || size.empty() ||
        size.size() > 15 || !IsSha256Hex(record.sha256))
      return std::nullopt;
    for (char c : size) {
      if (c < '0' || c > '9') return std::nullopt;
      record.size = record.size * 10 + static_cast<uint64_t>(c - '0');
    }
    lines.push_back(std::move(record));
  }
  return lines;
}

// True only for a regular file with the recorded size and digest. The size is compared first, so a
// file of another length is never hashed; a file that cannot be read counts as not holding the
// log.
bool Holds(const fs::path& path, const RecordLine& record) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) != record.size || ec) return false;
  const std::optional<std::string> digest = Sha256HexOfFile(path);
  return digest && *digest == record.sha256;
}

void Flush(const fs::path& path) {
  if (const std::string error = FlushFile(path); !error.empty())
    throw IOError("cannot flush \"" + path.string() + "\": " + error);
}

void Rename(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) throw IOError("cannot replace \"" + to.string() + "\": " + ec.message());
}

// A file that is already gone is no error here, as fs::remove then returns false and leaves ec
// clear.
void Remove(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
  if (ec) throw IOError("cannot remove \"" + path.string() + "\": " + ec.message());
}

fs::path Staged(const fs::path& folder, std::string_view name) {
  return folder / (std::string(name) + std::string(kStagedSuffix));
}

void RemoveStaged(const fs::path& folder) {
  std::error_code ec;
  // Paths are gathered first, because it is unspecified whether a running directory iterator
  // notices files deleted under it.
  std::vector<fs::path> staged;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->path().filename().string().ends_with(kStagedSuffix)) staged.push_back(it->path());
  for (const fs::path& path : staged) Remove(path);
}

// Steps 3 and 4 from the marker's lines: a log already in place is left; one neither staged nor in place
// means the marker does not describe this folder, and the commit is dropped.
void Complete(const fs::path& folder, const std::vector<RecordLine>& lines, const std::string& record) {
  for (const RecordLine& line : lines) {
    const fs::path target = folder / line.name;
    // This makes the walk repeatable: if a commit stopped after renaming two of three logs, those
    // two are skipped here and only the third is renamed.
    if (Holds(target, line)) continue;
    if (!Holds(Staged(folder, line.name), line)) {
      RemoveStaged(folder);
      Remove(folder / kLogCommitName);
      return;
    }
    Rename(Staged(folder, line.name), target);
  }
  // The renames are flushed before the hash file is written, and the marker goes last, so a stop
  // anywhere in between leaves a marker from which this can run again.
  Flush(folder);
  Engine::WriteFileAtomic(folder / kLogHashesName, record);
  Remove(folder / kLogCommitName);
  Flush(folder);
}

}  // namespace

// One step per staged log, one for the marker, one per rename, then one each for the folder flush,
// the hash file and the marker's removal. Three logs make 3 + 1 + 3 + 3 = 10, and the count must
// match the step() calls in CommitLogs.
size_t LogCommitSteps(size_t logs) { return logs + 1 + logs + 1 + 1 + 1; }

// Stops quietly once the given number of steps is used up, leaving the folder as an interruption
// there would. With three logs, 2 steps leave two staged files and no marker, while 5 leave the
// marker and one log renamed. A failure throws and leaves the files as they are for
// RecoverLogCommit.
void CommitLogs(const fs::path& folder, const std::vector<CommittedLog>& logs, size_t steps) {
  size_t done = 0;
  auto step = [&] { return done++ < steps; };
  std::vector<fs::path> staged;
  for (const CommittedLog& log : logs) {
    if (!step()) return;
    staged.push_back(Staged(folder, log.name));
    const auto* bytes = reinterpret_cast<const uint8_t*>(log.text.data());
    const char* failed = "";
    if (const std::string error = WriteWholeFile(staged.back(), {bytes, log.text.size()}, &failed); !error.empty())
      throw IOError(std::string(failed) + " '" + staged.back().string() + "': " + error);
  }
  const std::string record = FormatRecord(logs);
  if (!step()) return;
  // The staged logs are durable, together, before the marker makes them count.
  const std::vector<std::string> flushed = FlushFiles(staged);
  for (size_t i = 0; i < staged.size(); ++i)
    if (!flushed[i].empty()) throw IOError("cannot flush '" + staged[i].string() + "': " + flushed[i]);
  Flush(folder);
  // From here on the commit counts: before the marker exists recovery discards the staged logs,
  // afterwards it carries them into place.
  Engine::WriteFileAtomic(folder / kLogCommitName, record);
  for (const CommittedLog& log : logs) {
    if (!step()) return;
    Rename(Staged(folder, log.name), folder / log.name);
  }
  if (!step()) return;
  Flush(folder);
  if (!step()) return;
  Engine::WriteFileAtomic(folder / kLogHashesName, record);
  if (!step()) return;
  Remove(folder / kLogCommitName);
  Flush(folder);
}

// Returns true when it found a marker or staged files to deal with, including a commit it had to
// drop, and false when there was nothing to do or the folder does not exist.
bool RecoverLogCommit(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return false;
  const fs::path marker = folder / kLogCommitName;
  if (fs::exists(marker, ec)) {
    const std::string record = ReadSmallFile(marker).value_or("");
    const std::optional<std::vector<RecordLine>> lines = ParseRecord(record);
    if (!lines) {
      // Written atomically, so never half there: a damaged marker was damaged later; drop the commit.
      RemoveStaged(folder);
      Remove(marker);
      return true;
    }
    Complete(folder, *lines, record);
    return true;
  }
  bool staged = false;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    staged = staged || it->path().filename().string().ends_with(kStagedSuffix);
  // Without a marker no log was renamed yet, so deleting the staged files leaves the earlier set
  // in use.
  if (staged) RemoveStaged(folder);
  return staged;
}

// A folder without a hash file passes, as there is nothing to compare with. A hash file that
// cannot be read or parsed fails, and so does one missing or changed log.
bool InstalledLogsIntact(const fs::path& folder) {
  std::error_code ec;
  if (!fs::exists(folder / kLogHashesName, ec)) return true;
  const std::optional<std::string> record = ReadSmallFile(folder / kLogHashesName);
  const std::optional<std::vector<RecordLine>> lines = record ? ParseRecord(*record) : std::nullopt;
  if (!lines) return false;
  for (const RecordLine& line : *lines)
    if (!Holds(folder / line.name, line)) return false;
  return true;
}

}  // namespace Vessa
