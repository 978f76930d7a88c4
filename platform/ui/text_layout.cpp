/*
 * Decodes UTF-8 text and places its characters in lines in a single pass. Layout keeps the pen
 * position, the UTF-16 index and the latest possible break; when a character would cross the
 * width, it starts a line there and moves the glyphs already placed after the break. There is one
 * line from the start, so lines.back() is valid even for empty text.
 */
#include "ui/text_layout.h"

namespace Engine::UI::TextLayout {

char32_t NextCodePoint(const std::string& s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  // A stray continuation byte or a sequence cut off by the end of the text consumes a single byte,
  // so decoding resumes at the next one.
  if (length == 0 || i + length > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask strips the length bits from the lead byte: E2 82 AC gives 0x2, then 0x82, then
  // 0x20AC.
  char32_t cp = length == 1 ? b : b & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += static_cast<size_t>(length);
  return cp;
}

bool IsWide(char32_t cp) { return cp >= 0x2E80 && !(cp >= 0xFF61 && cp <= 0xFFDC); }

namespace {

bool IsBlank(char32_t cp) { return cp == U' ' || cp == U'\t'; }
bool DrawsNothing(char32_t cp) { return IsBlank(cp) || cp == U'\r' || cp == 0x00A0; }

// The latest place in the current line where a new line may start.
struct BreakPoint {
  int units = -1;    // UTF-16 index of the first character of the next line
  size_t glyph = 0;  // index of the first glyph that would move
  float x = 0;       // x at that place
};

}  // namespace

void Layout(const std::string& text, float fontSize, float lineHeight, float maxWidth, std::vector<TextLineInfo>& lines,
            std::vector<Glyph>* glyphs) {
  std::vector<Glyph> own;
  std::vector<Glyph>& out = glyphs != nullptr ? *glyphs : own;
  lines.clear();
  lines.push_back({0, lineHeight, 0});
  auto newLine = [&](int start) {
    lines.push_back({start, lineHeight, -lineHeight * static_cast<float>(lines.size())});
  };
  float x = 0;
  int units = 0;
  BreakPoint point;
  for (size_t i = 0; i < text.size();) {
    const char32_t cp = NextCodePoint(text, i);
    const int width16 = cp > 0xFFFF ? 2 : 1;
    if (cp == U'\n') {
      units += width16;
      newLine(units);
      x = 0;
      point = {};
      continue;
    }
    const bool wide = IsWide(cp);
    const float advance = wide ? fontSize : fontSize / 2;
    if (wide && x > 0) point = {units, out.size(), x};
    if (maxWidth > 0 && x > 0 && !IsBlank(cp) && x + advance > maxWidth) {
      // A break at the line's own start would leave an empty line and gain nothing, so an overlong
      // word is split before this character instead.
      if (point.units > lines.back().startCharIdx) {
        newLine(point.units);
        for (size_t g = point.glyph; g < out.size(); ++g) {
          // With font size 10 and width 20, "ab cde" has its break at x 15. When d would reach 25,
          // c moves from 15 to 0 on the new line and d follows at 5.
          out[g].x -= point.x;
          out[g].line = static_cast<int>(lines.size()) - 1;
        }
        x -= point.x;
      } else {
        newLine(units);
        x = 0;
      }
      point = {};
    }
    if (!DrawsNothing(cp)) out.push_back({x, advance, static_cast<int>(lines.size()) - 1});
    x += advance;
    units += width16;
    if (wide || IsBlank(cp)) point = {units, out.size(), x};
  }
}

}  // namespace Engine::UI::TextLayout
