/*
 * Converts version logs between text and structs, one '|'-separated line at a time.
 * ParseVersionLog hands the first line to the header parser and each later non-blank line to
 * FileFromFields, then checks name, size and uniqueness before storing the entry. The first fault
 * throws, so a caller gets a complete log or none. The Format functions write the same field order
 * back.
 */
#include "content/version_log.h"

#include "content/content_errors.h"
#include "content/log_text.h"
#include "content/package_paths.h"
#include "content/string_hash.h"
#include "engine/exception.h"

namespace Vessa {

PackageType VersionLogHeader::RequireType() const {
  if (!Type) throw IndexError();
  return *Type;
}

PackageType ParsePackageType(std::string_view flag) {
  if (flag == "origin") return PackageType::Origin;
  // Text that is no boolean gives none here and so ends as Normal, without an error.
  const std::optional<bool> encrypt = TryParseBool(flag);
  return encrypt.value_or(false) ? PackageType::Encrypt : PackageType::Normal;
}

VersionLogHeader ParseVersionLogHeader(std::string_view line) {
  const std::vector<std::string_view> fields = SplitFields(line, '|');
  // "INIT|0" passes with exactly two fields and leaves Type unset.
  if (fields.size() < 2) throw IndexError();
  VersionLogHeader header;
  header.BuildTime.assign(fields[0]);
  header.Version = ParseInt32(fields[1]);
  if (fields.size() >= 3) header.Type = ParsePackageType(fields[2]);
  return header;
}

namespace {
// Shared by the single-line parser and the whole-log loop. The name is copied, so the entry does
// not depend on the text the views point into.
VersionLogFile FileFromFields(const std::vector<std::string_view>& fields) {
  if (fields.size() < 3) throw IndexError();
  return {std::string(fields[0]), ParseInt64(fields[1]), ParseUInt32(fields[2])};
}
}  // namespace

VersionLogFile ParseVersionLogFile(std::string_view line) { return FileFromFields(SplitFields(line, '|')); }

VersionLog ParseVersionLog(std::string_view text) {
  VersionLog log;
  const size_t headerEnd = text.find('\n');
  // Without a line break headerEnd is npos, and substr then takes the whole text as the header.
  log.Header = ParseVersionLogHeader(text.substr(0, headerEnd));
  if (headerEnd == std::string_view::npos) return log;

  StringMap<size_t> seen;
  // Kept outside the loop so that the lines share one vector.
  std::vector<std::string_view> fields;
  std::string_view rest = text.substr(headerEnd + 1);
  for (;;) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    if (!IsBlank(line)) {
      SplitFields(line, '|', fields);
      VersionLogFile file = FileFromFields(fields);
      if (CheckedPath relative = PackageRelativePath(file.Name); !relative.Ok())
        throw Engine::Exception::Argument(relative.Error);
      if (const std::string reserved = CheckBundleFileName(file.Name); !reserved.empty())
        throw Engine::Exception::Argument(reserved);
      // Sizes are bounded before anything adds them up.
      if (file.Size < 0 || file.Size > kMaxFileBytes)
        throw Engine::Exception::Argument("the size " + std::to_string(file.Size) + " of " + file.Name +
                                          " is outside 0 to " + std::to_string(kMaxFileBytes));
      // The name must be registered before the move below empties it; a failed emplace means an
      // earlier line listed it.
      if (!seen.emplace(file.Name, log.Files.size()).second) throw DuplicateKeyError(file.Name);
      log.Files.push_back(std::move(file));
    }
    // Tested after the line is handled, so a last line without a line break still counts. A text
    // ending in one leaves an empty rest, which is skipped as blank.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return log;
}

std::string_view FormatPackageFlag(PackageType type) {
  switch (type) {
    case PackageType::Origin: return "origin";
    case PackageType::Encrypt: return "True";
    case PackageType::Normal: break;
  }
  return "False";
}

std::string FormatVersionLogFile(const VersionLogFile& file) {
  return file.Name + '|' + std::to_string(file.Size) + '|' + std::to_string(file.Crc);
}

std::string FormatVersionLog(const VersionLog& log) {
  std::string text = log.Header.BuildTime + '|' + std::to_string(log.Header.Version);
  // An unset type writes no third field, so "INIT|0" comes back as "INIT|0" and not with a flag
  // added.
  if (log.Header.Type) {
    text += '|';
    text += FormatPackageFlag(*log.Header.Type);
  }
  for (const VersionLogFile& file : log.Files) {
    text += '\n';
    text += FormatVersionLogFile(file);
  }
  return text;
}

}  // namespace Vessa
