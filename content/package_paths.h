#pragma once
// Where the files of a content package live: its writable copy under AssetComponentConfig::HotfixPath, its
// shipped copy under LocalBundlePath, and its folder on the content server under BundleServerUrl.
//
// File names come from package logs and may use "\" (or "/") between sub-folders; on the device they are
// always stored and read under the same sub-folders. A name that could leave the package folder (empty,
// rooted, an empty, "." or ".." segment, a drive colon, a NUL) is refused: the functions below then return
// an error text for the caller to log, and no path.

#include <string>
#include <string_view>

namespace Vessa {

inline constexpr std::string_view kFileLogsName = "FileLogs.txt";
inline constexpr std::string_view kDependLogsName = "DependLogs.txt";
inline constexpr std::string_view kGroupLogsName = "GroupLogs.txt";
inline constexpr std::string_view kVersionLogsName = "VersionLogs.txt";
inline constexpr std::string_view kCrcLogName = "CRCLog.txt";

// A path, URL or relative name that passed the checks, or the reason it was refused.
struct CheckedPath {
  std::string Path;
  std::string Error;  // empty when accepted
  bool Ok() const { return Error.empty(); }
};

// Joins with exactly one "/" between the parts; an empty base gives the part.
std::string JoinPath(std::string_view base, std::string_view part);

// "" when the package name is one plain folder name, else the reason.
std::string CheckPackageName(std::string_view packageName);
// The file name as a relative path with "/" between its segments.
CheckedPath PackageRelativePath(std::string_view fileName);
// "" when a bundle may be stored under the name, else the reason: the package's own files (its logs, the
// CRC log, the signature and the update's commit records, in any case) and the update's temporary names are
// not bundle names.
std::string CheckBundleFileName(std::string_view fileName);

CheckedPath WritablePackageFolder(std::string_view packageName);
CheckedPath ShippedPackageFolder(std::string_view packageName);
CheckedPath WritablePackageFile(std::string_view packageName, std::string_view fileName);
CheckedPath ShippedPackageFile(std::string_view packageName, std::string_view fileName);

// "shader_" followed by the package name with its ASCII letters in lower case.
std::string ShaderBundleName(std::string_view packageName);

// Where a package file is read from: the shipped copy in load mode Local; otherwise "file://" and the
// writable copy when that file exists, else the shipped copy without a prefix.
CheckedPath PackageFileReadLocation(std::string_view packageName, std::string_view fileName);

// A package log on the server ("VersionLogs.txt" and the three load logs): joined without escaping.
CheckedPath RemotePackageLogUrl(std::string_view packageName, std::string_view logName);
// A bundle file on the server: each folder segment and the file name URL-escaped, joined with "/".
CheckedPath RemoteBundleUrl(std::string_view packageName, std::string_view fileName);

// Percent-encoding of UTF-8 text: letters, digits and "-._~" stay, every other byte becomes %XX.
std::string EscapeUrl(std::string_view text);

}  // namespace Vessa
