/*
 * Parses CRC log text into a table and appends records in the same format, so FormatCrcLogRecord
 * and ReadCrcLog must agree on separator and field count. CrcLogWriter owns one stdio handle; a
 * null handle means closed or moved from. CreateUpdateLogFile replaces a log whole, through a
 * temporary file, instead of appending.
 */
#include "content/crc_log.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>
#include <vector>

#include "content/content_errors.h"
#include "content/log_text.h"

namespace Vessa {

void ReadCrcLog(std::string_view text, CrcTable& table) {
  std::vector<std::string_view> fields;
  for (;;) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (!IsBlank(line)) {
      SplitFields(line, '|', fields);
      if (fields.size() == 3)
        if (const std::optional<uint32_t> crc = TryParseUInt32(fields[1])) {
          // The key string is built only for a name not yet in the table. "a|5|t" followed by
          // "a|7|t" leaves a at 7.
          if (auto it = table.find(fields[0]); it != table.end())
            it->second = *crc;
          else
            table.emplace(std::string(fields[0]), *crc);
        }
    }
    // The last line may lack its break. Leaving here also matters because npos + 1 wraps to 0,
    // which would remove nothing and loop forever.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// Nothing is escaped: a name containing '|' yields more than three fields, and ReadCrcLog then
// skips the record.
std::string FormatCrcLogRecord(std::string_view name, uint32_t crc, std::string_view updateTime) {
  std::string record(name);
  record += '|';
  record += std::to_string(crc);
  record += '|';
  record += updateTime;
  return record;
}

std::string LocalUpdateTimeText(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  const size_t n = std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
  return std::string(text, n);
}

namespace {
std::string Describe(const char* what, const std::string& path, int error) {
  return std::string(what) + " \"" + path + "\": " + std::strerror(error);
}
}  // namespace

CrcLogWriter::CrcLogWriter(const std::filesystem::path& path) : path_(path.string()) {
  file_ = std::fopen(path_.c_str(), "ab");
  if (!file_) throw IOError(Describe("cannot open the CRC log", path_, errno));
}

CrcLogWriter::~CrcLogWriter() {
  if (file_) std::fclose(file_);
}

CrcLogWriter::CrcLogWriter(CrcLogWriter&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), path_(std::move(other.path_)) {}

CrcLogWriter& CrcLogWriter::operator=(CrcLogWriter&& other) noexcept {
  // Without this test a self-move would close the handle and then keep the dead pointer.
  if (this != &other) {
    if (file_) std::fclose(file_);
    file_ = std::exchange(other.file_, nullptr);
    path_ = std::move(other.path_);
  }
  return *this;
}

void CrcLogWriter::Append(std::string_view name, uint32_t crc, std::string_view updateTime) {
  if (!file_) throw IOError("the CRC log \"" + path_ + "\" is closed");
  std::string line = FormatCrcLogRecord(name, crc, updateTime);
  line += '\n';
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0)
    throw IOError(Describe("cannot write the CRC log", path_, errno));
}

void CrcLogWriter::Close() {
  if (!file_) return;
  // The handle is cleared before the result is checked: fclose ends the stream even when it fails,
  // so neither the destructor nor a second Close may touch it again.
  const int result = std::fclose(std::exchange(file_, nullptr));
  if (result != 0) throw IOError(Describe("cannot close the CRC log", path_, errno));
}

void CreateUpdateLogFile(const std::filesystem::path& path, std::string_view data) {
  std::filesystem::path temporary = path;
  temporary += ".part";
  const std::string name = temporary.string();
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (!file) throw IOError(Describe("cannot create", name, errno));
  const bool written =
      (data.empty() || std::fwrite(data.data(), 1, data.size(), file) == data.size()) && std::fputc('\n', file) != EOF;
  // Saved now because fclose may overwrite the errno of a failed write.
  const int error = errno;
  // fclose stands first so that it runs even after a failed write; it can itself fail while
  // writing out buffered data.
  if (std::fclose(file) != 0 || !written) {
    std::remove(name.c_str());
    throw IOError(Describe("cannot write", name, written ? errno : error));
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::remove(name.c_str());
    throw IOError("cannot replace \"" + path.string() + "\": " + ec.message());
  }
}

}  // namespace Vessa
