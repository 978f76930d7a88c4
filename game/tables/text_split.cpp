/*
 * Scans the text once from left to right; the views SplitViews returns point into the caller's
 * text and must not outlive it, while Split copies each one.
 */
#include "game/tables/text_split.h"

namespace Framework::Customer {

std::vector<std::string_view> SplitViews(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    // For "a," this sets start to 2, the text's size, which substr accepts and answers with the
    // last, empty part.
    start = at + 1;
  }
}

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  for (std::string_view part : SplitViews(text, separator)) parts.emplace_back(part);
  return parts;
}

}  // namespace Framework::Customer
