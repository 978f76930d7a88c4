/*
 * Turns rich-text tags into terminal escape sequences, or drops them, through one shared routine.
 * MatchedTags scans the text with ReadTag, which decides whether a given '<' starts a known tag
 * and prepares its escape sequence, and keeps just the tags that found a partner. Render then
 * copies the text between those tags and, in ANSI mode, writes the sequences, using a stack to
 * bring back the outer styles after a close. That stack relies on the kept tags being properly
 * nested, which the pairing step ensures. No state survives a call.
 */
#include "engine/markup.h"

#include <array>
#include <optional>
#include <vector>

#include "engine/number_text.h"

namespace Engine {
namespace {

enum class Kind { Color, Bold, Italic, Size };

struct Tag {
  size_t begin = 0;
  size_t end = 0;  // one past '>'
  Kind kind = Kind::Bold;
  bool closing = false;
  std::string ansi;  // the escape sequence an opening tag starts
  // Set on both halves of a pair; tags left false are removed from the list, so their characters
  // are copied as ordinary text.
  bool matched = false;
};

// ASCII only and independent of the locale; bytes of multi-byte characters pass through unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The foreground escape for a colour value, or none when the value is not a colour.
std::optional<std::string> ColorAnsi(std::string_view value) {
  struct Named {
    std::string_view name;
    std::string_view code;
  };
  // Each code is what goes between "\x1b[" and "m", so orange can hold a full 24-bit sequence
  // beside the plain numbers.
  static constexpr std::array<Named, 11> kNamed = {{{"red", "31"},
                                                    {"green", "32"},
                                                    {"yellow", "33"},
                                                    {"blue", "34"},
                                                    {"magenta", "35"},
                                                    {"cyan", "36"},
                                                    {"white", "37"},
                                                    {"black", "30"},
                                                    {"grey", "90"},
                                                    {"gray", "90"},
                                                    {"orange", "38;2;255;165;0"}}};
  for (const auto& named : kNamed)
    if (EqualsIgnoreCase(value, named.name)) return "\x1b[" + std::string(named.code) + "m";
  // #rrggbb, or #rrggbbaa whose alpha a terminal cannot show.
  if (value.size() != 7 && value.size() != 9) return std::nullopt;
  if (value[0] != '#') return std::nullopt;
  int channels[4] = {};
  // The length is 7 or 9 here, so i + 1 stays in range, and i / 2 maps positions 1, 3, 5, 7 to
  // channels 0 to 3. "#ff8000" gives 255, 128, 0. An alpha pair must still be valid hex, or the
  // whole value is refused.
  for (size_t i = 1; i < value.size(); i += 2) {
    int high = HexDigit(value[i]), low = HexDigit(value[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    channels[i / 2] = high * 16 + low;
  }
  return "\x1b[38;2;" + std::to_string(channels[0]) + ";" + std::to_string(channels[1]) + ";" +
         std::to_string(channels[2]) + "m";
}

bool IsSize(std::string_view value) {
  // Removes at most one unit, and only when something precedes it: "12px" becomes "12".
  for (std::string_view unit : {"px", "em", "%"})
    if (value.size() > unit.size() && value.substr(value.size() - unit.size()) == unit) {
      value.remove_suffix(unit.size());
      break;
    }
  // Checked after the unit is gone, so "12 px" is refused as well as " 12".
  if (value.empty() || value.front() == ' ' || value.back() == ' ') return false;
  auto number = ParseFloat(value);
  return number.has_value() && *number >= 0;
}

// Reads a tag starting at text[at] == '<'; none when it is not one of ours.
std::optional<Tag> ReadTag(std::string_view text, size_t at) {
  size_t close = text.find('>', at);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view inner = text.substr(at + 1, close - at - 1);
  // In "a < b <b>" the first '<' reaches the '>' of the real tag. Refusing it lets the scan move
  // on and find "<b>" by itself.
  if (inner.find('<') != std::string_view::npos) return std::nullopt;
  Tag tag;
  tag.begin = at;
  tag.end = close + 1;
  if (!inner.empty() && inner.front() == '/') {
    tag.closing = true;
    inner.remove_prefix(1);
  }
  std::string_view name = inner, value;
  bool hasValue = false;
  if (size_t eq = inner.find('='); eq != std::string_view::npos) {
    name = inner.substr(0, eq);
    value = inner.substr(eq + 1);
    hasValue = true;
    // The length check keeps a lone quote character from counting as both the opening and the
    // closing quote.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
  }
  if (tag.closing && hasValue) return std::nullopt;
  if (EqualsIgnoreCase(name, "b") || EqualsIgnoreCase(name, "i")) {
    if (hasValue) return std::nullopt;
    bool bold = EqualsIgnoreCase(name, "b");
    tag.kind = bold ? Kind::Bold : Kind::Italic;
    tag.ansi = bold ? "\x1b[1m" : "\x1b[3m";
    return tag;
  }
  if (EqualsIgnoreCase(name, "color")) {
    tag.kind = Kind::Color;
    if (tag.closing) return tag;
    auto ansi = hasValue ? ColorAnsi(value) : std::nullopt;
    if (!ansi) return std::nullopt;
    tag.ansi = *ansi;
    return tag;
  }
  if (EqualsIgnoreCase(name, "size")) {
    tag.kind = Kind::Size;
    if (tag.closing) return tag;
    if (!hasValue || !IsSize(value)) return std::nullopt;
    return tag;
  }
  return std::nullopt;
}

// Finds the tags and pairs each closing tag with the innermost open tag of its kind; open tags skipped
// over by that pairing, and closing tags with no partner, stay unmatched.
std::vector<Tag> MatchedTags(std::string_view text) {
  std::vector<Tag> tags;
  std::vector<size_t> open;  // indexes into tags
  for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
    auto tag = ReadTag(text, at);
    if (!tag) {
      ++at;
      continue;
    }
    at = tag->end;
    tags.push_back(std::move(*tag));
    size_t index = tags.size() - 1;
    if (!tags[index].closing) {
      open.push_back(index);
      continue;
    }
    // Searches from the innermost open tag outwards. In "<b><i>x</b></i>" the "</b>" pairs with
    // "<b>" and the resize also discards "<i>", so "</i>" finds no partner. Without that discard
    // the pairs would overlap and Render would pop the wrong tag.
    for (size_t depth = open.size(); depth-- > 0;) {
      if (tags[open[depth]].kind != tags[index].kind) continue;
      tags[open[depth]].matched = true;
      tags[index].matched = true;
      open.resize(depth);
      break;
    }
  }
  // Unmatched tags are plain text.
  std::erase_if(tags, [](const Tag& tag) { return !tag.matched; });
  return tags;
}

std::string Render(std::string_view text, bool ansi) {
  std::vector<Tag> tags = MatchedTags(text);
  if (tags.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size() + tags.size() * 8);
  // Holds pointers into tags, outermost first, so tags must not be modified during the loop.
  std::vector<const Tag*> active;
  size_t copied = 0;
  for (const Tag& tag : tags) {
    out.append(text, copied, tag.begin - copied);
    copied = tag.end;
    if (!tag.closing) {
      active.push_back(&tag);
      if (ansi) out += tag.ansi;
      continue;
    }
    const Tag* closed = active.back();  // matched tags nest, so the innermost open one is this tag's partner
    active.pop_back();
    // The reset clears every style, not just the closed one, so the remaining sequences are
    // written again from the outside in, letting an inner colour override an outer one. Closing
    // red inside bold writes "\x1b[0m" and then "\x1b[1m". Size tags have no sequence and need no
    // reset.
    if (ansi && !closed->ansi.empty()) {
      out += "\x1b[0m";
      for (const Tag* still : active) out += still->ansi;
    }
  }
  out.append(text, copied, std::string_view::npos);
  return out;
}

}  // namespace

std::string MarkupToAnsi(std::string_view text) { return Render(text, true); }
std::string StripMarkup(std::string_view text) { return Render(text, false); }

}  // namespace Engine
