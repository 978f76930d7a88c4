#pragma once
// The one commit point of an update: the package's new logs are written aside, then moved in together.
//
//   1. each log is written to "<name>.kavra-new";
//   2. the staged logs and the folder are flushed, together, and the marker "LogCommit.txt" (one line
//      "name|size|sha256" per log) is written atomically: from here on the commit counts as made;
//   3. each staged log is renamed over its name, and the folder is flushed;
//   4. the record "LogHashes.txt" (the marker's lines) is written atomically and the marker is removed.
// A start that finds the marker completes steps 3 and 4 (RecoverLogCommit); one that finds staged logs
// without a marker removes them, so the previous logs stay. The record lets the next update check notice
// installed logs that were damaged or removed since (InstalledLogsIntact), which it then fetches again.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Vessa {

inline constexpr std::string_view kLogCommitName = "LogCommit.txt";
inline constexpr std::string_view kLogHashesName = "LogHashes.txt";
inline constexpr std::string_view kStagedSuffix = ".kavra-new";

struct CommittedLog {
  std::string name;  // a file name of the package folder ("FileLogs.txt")
  std::string text;  // the bytes stored
};

// The file operations of CommitLogs, in order: one per staged log, the marker, one per rename, the folder
// flush, the record, the marker's removal.
size_t LogCommitSteps(size_t logs);

// Runs the commit in `folder`; `steps` < LogCommitSteps stops after that many operations (what a crash at
// that moment leaves). Throws IOError when a file operation fails; the logs are then as a crash there
// would leave them.
void CommitLogs(const std::filesystem::path& folder, const std::vector<CommittedLog>& logs,
                size_t steps = static_cast<size_t>(-1));

// Completes or rolls back a commit a crash interrupted; true when the folder changed. Throws IOError when a
// file operation fails.
bool RecoverLogCommit(const std::filesystem::path& folder);

// False when the record lists a log that is missing or no longer has its recorded bytes; true without a
// record.
bool InstalledLogsIntact(const std::filesystem::path& folder);

}  // namespace Vessa
