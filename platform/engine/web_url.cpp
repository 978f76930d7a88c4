/*
 * Decides whether a URL is fetched over the network, read as a local file or refused with an error
 * text. ClassifyWebUrl() isolates the scheme first and compares it without regard to case; text
 * without a valid scheme counts as a path. PercentDecode() stands apart: classification does not
 * call it, so escapes in a file path stay as written.
 */
#include "engine/web_url.h"

#include "engine/ascii_text.h"

namespace Engine {

namespace {

bool IsSchemeChar(char c, bool first) {
  bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return letter;
  return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The scheme before "://", or empty when the text does not start with one.
std::string_view SchemeOf(std::string_view url) {
  size_t mark = url.find("://");
  if (mark == std::string_view::npos || mark == 0) return {};
  for (size_t i = 0; i < mark; ++i)
    if (!IsSchemeChar(url[i], i == 0)) return {};
  return url.substr(0, mark);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

WebUrlTarget ClassifyWebUrl(std::string_view url) {
  WebUrlTarget target;
  if (url.empty()) {
    target.error = "Cannot request an empty URL";
    return target;
  }
  std::string_view scheme = SchemeOf(url);
  if (scheme.empty()) {
    target.kind = WebUrlKind::LocalFile;
    target.localPath = std::string(url);
    return target;
  }
  if (EqualsIgnoreAsciiCase(scheme, "http") || EqualsIgnoreAsciiCase(scheme, "https")) {
    target.kind = WebUrlKind::Network;
    return target;
  }
  if (EqualsIgnoreAsciiCase(scheme, "file")) {
    std::string_view path = url.substr(scheme.size() + 3);
    // Drops the 9 letters of "localhost" and keeps the slash: "localhost/x" becomes "/x". Another
    // host name would stay as part of the path.
    if (path.size() >= 10 && EqualsIgnoreAsciiCase(path.substr(0, 10), "localhost/")) path.remove_prefix(9);
    if (path.empty()) {
      target.error = "Cannot read a file URL without a path: " + std::string(url);
      return target;
    }
    target.kind = WebUrlKind::LocalFile;
    target.localPath = std::string(path);
    return target;
  }
  target.error = "Unsupported protocol \"" + std::string(scheme) + "\" in " + std::string(url);
  return target;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Two more characters must follow: in "%41" at index 0, 2 < 3 holds and 4 * 16 + 1 = 65 gives
    // "A". Decoded output is not scanned again, so "%2541" ends as "%41".
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace Engine
