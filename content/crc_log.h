#pragma once
// "CRCLog.txt": the device's record of the bundle files that updates fetched, in the package's writable
// folder only. UTF-8 without byte-order mark, one record per line ended by "\n":
//   file name | CRC-32 of the fetched bytes (decimal) | local time of the update check (never read back)
// Records are only appended; when read, a later record for a name overrides an earlier one.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "content/string_hash.h"

namespace Vessa {

using CrcTable = StringMap<uint32_t>;  // file name -> CRC-32

// Sets the table entry of every record, later ones replacing earlier ones. Lines that are blank, have
// other than three fields, or whose CRC does not parse are skipped without a message.
void ReadCrcLog(std::string_view text, CrcTable& table);

// "name|crc|time", without the line break.
std::string FormatCrcLogRecord(std::string_view name, uint32_t crc, std::string_view updateTime);

// The update time written into records: local date and time, "yyyy/MM/dd HH:mm:ss".
std::string LocalUpdateTimeText(std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

// The open append writer of one package's CRC log, kept from the update check to the end of the download.
// Every record reaches the file before Append returns. File errors raise IOError.
class CrcLogWriter {
 public:
  explicit CrcLogWriter(const std::filesystem::path& path);  // creates the file when missing
  ~CrcLogWriter();
  CrcLogWriter(CrcLogWriter&& other) noexcept;
  CrcLogWriter& operator=(CrcLogWriter&& other) noexcept;
  CrcLogWriter(const CrcLogWriter&) = delete;
  CrcLogWriter& operator=(const CrcLogWriter&) = delete;

  void Append(std::string_view name, uint32_t crc, std::string_view updateTime);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
};

// Creates or replaces the file with data followed by one "\n" (UTF-8, no byte-order mark). With no data
// this is the fresh CRC log: one empty line. The new content replaces the old in one step, so a reader
// never sees a half-written log. File errors raise IOError.
void CreateUpdateLogFile(const std::filesystem::path& path, std::string_view data);

}  // namespace Vessa
