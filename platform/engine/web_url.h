#pragma once
// Which carrier a web GET's URL goes to: "http://" and "https://" go over the network; "file://" followed
// by a path, and a bare path with no scheme, read a local file. Callers join "file://" and a raw path
// without escaping, so the path after "file://" is taken literally ("file://localhost/x" is "/x").

#include <string>
#include <string_view>

namespace Engine {

enum class WebUrlKind { Network, LocalFile, Refused };

struct WebUrlTarget {
  WebUrlKind kind = WebUrlKind::Refused;
  std::string localPath;  // LocalFile: the file to read
  std::string error;      // Refused: why
};

WebUrlTarget ClassifyWebUrl(std::string_view url);

// "%XX" sequences replaced by their bytes; a malformed sequence stays as it is.
std::string PercentDecode(std::string_view text);

}  // namespace Engine
