// libFuzzer target: any text goes through the parsers of the version log, the CRC log and the three load
// logs. Only their documented errors (Engine::Exception) may come out; a crash, a sanitizer report or any
// other exception is a finding, and so is a version log that parses but does not parse again to the same
// files once formatted.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "content/crc_log.h"
#include "content/package_log.h"
#include "content/version_log.h"
#include "engine/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const Vessa::VersionLog log = Vessa::ParseVersionLog(text);
    const Vessa::VersionLog again = Vessa::ParseVersionLog(Vessa::FormatVersionLog(log));
    if (again.Files.size() != log.Files.size()) std::abort();
    for (size_t i = 0; i < log.Files.size(); ++i)
      if (again.Files[i].Name != log.Files[i].Name || again.Files[i].Size != log.Files[i].Size ||
          again.Files[i].Crc != log.Files[i].Crc)
        std::abort();
  } catch (const Engine::Exception&) {
  }
  Vessa::CrcTable crcs;
  try {
    Vessa::ReadCrcLog(text, crcs);
  } catch (const Engine::Exception&) {
  }
  Vessa::PackageLogTable files, depends, groups;
  std::vector<std::string> keys;
  try {
    Vessa::ReadFileLogs(text, files);
  } catch (const Engine::Exception&) {
  }
  try {
    Vessa::ReadDependLogs(text, depends);
  } catch (const Engine::Exception&) {
  }
  try {
    Vessa::ReadGroupLogs(text, groups, keys);
  } catch (const Engine::Exception&) {
  }
  return 0;
}
