/*
 * Turns package and file names into local paths and server URLs. Each folder, file and URL
 * function checks the package name as one path segment, and those for bundle files also check the
 * file name segment by segment. The result is a CheckedPath with either a path or the reason for
 * refusal, so callers must test Ok() before using Path. The roots come from AssetComponentConfig
 * and are read at each call, so a changed setting affects later results only.
 */
#include "content/package_paths.h"

#include "engine/ascii_text.h"

#include <filesystem>
#include <system_error>

#include "content/asset_component_config.h"
#include "content/durable_file.h"
#include "content/log_commit.h"
#include "content/version_log_signature.h"

namespace Vessa {

namespace {

// Why a single path segment is not acceptable, or nullptr.
const char* SegmentFault(std::string_view segment) {
  // The empty case also catches a leading, doubled or trailing separator, since the caller has
  // already split the name there.
  if (segment.empty()) return "an empty segment";
  if (segment == "." || segment == "..") return "a \".\" or \"..\" segment";
  if (segment.find(':') != std::string_view::npos) return "a drive or stream colon";
  if (segment.find('\0') != std::string_view::npos) return "a NUL character";
  return nullptr;
}

// Both separators count on every platform, so a name is split the same way everywhere.
constexpr bool IsSeparator(char c) { return c == '\\' || c == '/'; }

CheckedPath Refused(std::string error) { return {std::string(), std::move(error)}; }

CheckedPath PackageFile(const std::string& root, std::string_view packageName, std::string_view fileName) {
  if (std::string fault = CheckPackageName(packageName); !fault.empty()) return Refused(std::move(fault));
  CheckedPath relative = PackageRelativePath(fileName);
  // A refused file name is passed on with its own message, before any path is joined.
  if (!relative.Ok()) return relative;
  return {JoinPath(JoinPath(root, packageName), relative.Path), {}};
}

CheckedPath PackageFolder(const std::string& root, std::string_view packageName) {
  if (std::string fault = CheckPackageName(packageName); !fault.empty()) return Refused(std::move(fault));
  return {JoinPath(root, packageName), {}};
}

}  // namespace

// Adds a "/" only where one is missing: "a" and "a/" joined with "b" both give "a/b". An empty
// base gives the part alone, without a leading "/".
std::string JoinPath(std::string_view base, std::string_view part) {
  std::string joined(base);
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += part;
  return joined;
}

// An empty result means the name is accepted. Separators are tested here because SegmentFault
// expects a single segment and does not look for them.
std::string CheckPackageName(std::string_view packageName) {
  const char* fault = SegmentFault(packageName);
  if (!fault)
    for (char c : packageName)
      if (IsSeparator(c)) fault = "a folder separator";
  if (!fault) return {};
  return "refused package name \"" + std::string(packageName) + "\": it has " + fault;
}

// Returns an empty string for an acceptable name. The path functions below do not call this, so
// code that stores bundles has to. Letter case is ignored because on some file systems
// "filelogs.txt" and "FileLogs.txt" are the same file, and a bundle stored there would replace the
// log.
std::string CheckBundleFileName(std::string_view fileName) {
  static constexpr std::string_view kReserved[] = {kFileLogsName,    kDependLogsName,          kGroupLogsName,
                                                   kVersionLogsName, kVersionLogSignatureName, kCrcLogName,
                                                   kLogCommitName,   kLogHashesName,           kFileHashesName};
  for (std::string_view reserved : kReserved)
    if (Engine::EqualsIgnoreAsciiCase(fileName, reserved))
      return "\"" + std::string(fileName) + "\" is a file of the package itself, not a bundle";
  // The size test comes first because the subtraction would wrap for a name shorter than the
  // suffix. Staged logs use one of these endings and may be removed by a recovery, so bundles must
  // not share it.
  for (std::string_view suffix : {kPartSuffix, kStagedSuffix})
    if (fileName.size() >= suffix.size() &&
        Engine::EqualsIgnoreAsciiCase(fileName.substr(fileName.size() - suffix.size()), suffix))
      return "\"" + std::string(fileName) + "\" has the name of an update's temporary file";
  return {};
}

// Accepts both separators and writes "/" between the segments: "a\b/c" becomes "a/b/c". An empty
// name is refused, as its only segment is empty.
CheckedPath PackageRelativePath(std::string_view fileName) {
  std::string relative;
  relative.reserve(fileName.size());
  size_t start = 0;
  for (;;) {
    size_t end = start;
    while (end < fileName.size() && !IsSeparator(fileName[end])) ++end;
    if (const char* fault = SegmentFault(fileName.substr(start, end - start)))
      return Refused("refused file name \"" + std::string(fileName) + "\": it has " + fault);
    relative.append(fileName, start, end - start);
    // Only a segment that ends at the end of the name stops the loop. After a final separator, as
    // in "a/", start equals the size and the next pass refuses the empty segment.
    if (end == fileName.size()) break;
    relative += '/';
    start = end + 1;
  }
  return {std::move(relative), {}};
}

CheckedPath WritablePackageFolder(std::string_view packageName) {
  return PackageFolder(AssetComponentConfig::HotfixPath(), packageName);
}

CheckedPath ShippedPackageFolder(std::string_view packageName) {
  return PackageFolder(AssetComponentConfig::LocalBundlePath(), packageName);
}

CheckedPath WritablePackageFile(std::string_view packageName, std::string_view fileName) {
  return PackageFile(AssetComponentConfig::HotfixPath(), packageName, fileName);
}

CheckedPath ShippedPackageFile(std::string_view packageName, std::string_view fileName) {
  return PackageFile(AssetComponentConfig::LocalBundlePath(), packageName, fileName);
}

std::string ShaderBundleName(std::string_view packageName) {
  std::string name = "shader_";
  // Lowers only the letters A to Z, whatever the locale, and leaves other bytes alone: "Main"
  // gives "shader_main".
  for (char c : packageName) name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return name;
}

CheckedPath PackageFileReadLocation(std::string_view packageName, std::string_view fileName) {
  if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Local) return ShippedPackageFile(packageName, fileName);
  CheckedPath writable = WritablePackageFile(packageName, fileName);
  if (!writable.Ok()) return writable;
  // With an error code the test does not throw; a lookup that fails counts as no file and falls
  // back to the shipped one.
  std::error_code ec;
  if (std::filesystem::is_regular_file(writable.Path, ec)) return {"file://" + writable.Path, {}};
  return ShippedPackageFile(packageName, fileName);
}

CheckedPath RemotePackageLogUrl(std::string_view packageName, std::string_view logName) {
  if (std::string fault = CheckPackageName(packageName); !fault.empty()) return Refused(std::move(fault));
  return {JoinPath(JoinPath(AssetComponentConfig::BundleServerUrl, packageName), logName), {}};
}

CheckedPath RemoteBundleUrl(std::string_view packageName, std::string_view fileName) {
  if (std::string fault = CheckPackageName(packageName); !fault.empty()) return Refused(std::move(fault));
  CheckedPath relative = PackageRelativePath(fileName);
  if (!relative.Ok()) return relative;
  // Segments are escaped one at a time, since EscapeUrl would turn the "/" between them into
  // "%2F": "ui/my icon" becomes "ui/my%20icon".
  std::string escaped;
  std::string_view rest = relative.Path;
  for (;;) {
    const size_t slash = rest.find('/');
    // For the last segment slash is npos, and substr then takes all that is left.
    escaped += EscapeUrl(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    escaped += '/';
    rest.remove_prefix(slash + 1);
  }
  return {JoinPath(JoinPath(AssetComponentConfig::BundleServerUrl, packageName), escaped), {}};
}

// Percent-encodes every byte except ASCII letters, digits, "-", ".", "_" and "~". It works byte by
// byte, so a UTF-8 character of two bytes becomes two escapes: "é" gives "%C3%A9".
std::string EscapeUrl(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // char may be signed; without the cast, a byte above 0x7F could give a negative index into
    // kHex.
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += ch;
    } else {
      out += '%';
      // High half first: a space, 0x20, gives '2' and then '0'.
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace Vessa
