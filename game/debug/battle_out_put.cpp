/*
 * Gathers error lines in one mutex-guarded text and writes battle records and logs to the writable
 * data folder. Logging touches memory only. To save the log, a caller takes a copy with
 * GetErrorLog and hands it to SaveLog, so the lock is not held during the file write.
 */
#include "game/debug/battle_out_put.h"

#include "engine/application.h"
#include "engine/atomic_file.h"

namespace APIs {
namespace {

struct ErrorLog {
  std::mutex mutex;  // error lines may come from any thread that logs
  std::string text;
};

// The local static is built once, on first use, even when several threads log first together.
ErrorLog& GetErrorLogState() {
  static ErrorLog log;
  return log;
}

}  // namespace

std::string BattleOutPut::RecordPath(std::string_view dataFolder) {
  return std::string(dataFolder) + "/BattleRecord.txt";
}

std::string BattleOutPut::LogPath(std::string_view dataFolder) { return std::string(dataFolder) + "/LogRecord.txt"; }

void BattleOutPut::SaveRecord(std::string_view str) {
  Engine::WriteFileAtomic(RecordPath(Engine::Application::WritableDataFolder()), str);
}

std::string BattleOutPut::LoadRecord() { return {}; }

void BattleOutPut::ErrorAndRecord(std::string_view str) {
  auto& log = GetErrorLogState();
  std::lock_guard lock(log.mutex);
  log.text.append(str);
  log.text += '\n';
  if (log.text.size() <= ErrorLogCap) return;
  // Drop a quarter at once, at a line start, so trimming stays rare.
  const std::size_t keep = ErrorLogCap - ErrorLogCap / 4;
  std::size_t cut = log.text.size() - keep;
  // Searching from one byte before cut keeps a line that begins exactly there. A newest line
  // longer than keep is dropped as well, which leaves the log empty.
  const std::size_t lineStart = log.text.find('\n', cut - 1);
  cut = lineStart == std::string::npos ? log.text.size() : lineStart + 1;
  log.text.erase(0, cut);
}

std::string BattleOutPut::GetErrorLog() {
  auto& log = GetErrorLogState();
  std::lock_guard lock(log.mutex);
  return log.text;
}

void BattleOutPut::SaveLog(std::string_view str) {
  Engine::WriteFileAtomic(LogPath(Engine::Application::WritableDataFolder()), str);
}

void BattleOutPut::ResetErrorLog() {
  auto& log = GetErrorLogState();
  std::lock_guard lock(log.mutex);
  log.text.clear();
}

}  // namespace APIs
