#pragma once
// The battle record and the process's in-memory error log, written to the writable data folder.

#include <mutex>
#include <string>
#include <string_view>

namespace APIs {

class BattleOutPut {
 public:
  // Replaces "<data>/BattleRecord.txt" with str (UTF-8, nothing added). File errors reach the caller.
  static void SaveRecord(std::string_view str);
  // Always the empty text.
  static std::string LoadRecord();
  // Appends str and a line feed to the error log.
  static void ErrorAndRecord(std::string_view str);
  static std::string GetErrorLog();
  // Replaces "<data>/LogRecord.txt" with str, as SaveRecord does.
  static void SaveLog(std::string_view str);

  // The two file paths under the writable data folder given.
  static std::string RecordPath(std::string_view dataFolder);
  static std::string LogPath(std::string_view dataFolder);

  // Empties the error log; for tests.
  static void ResetErrorLog();
};

}  // namespace APIs
