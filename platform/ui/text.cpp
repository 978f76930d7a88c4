#include "ui/text.h"

#include <algorithm>
#include <cstdint>

#include "ui/ui_transform.h"

namespace Engine::UI {
namespace {

// Decodes one code point at `i` and advances `i`; a malformed byte counts as U+FFFD.
char32_t NextCodePoint(const std::string& s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || i + length > s.size()) {
    ++i;
    return 0xFFFD;
  }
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

struct Glyph {
  float x;
  float width;
  int line;
};

// Lays out `text`: line infos (tops from y = 0 downwards) and one glyph per visible character.
void Layout(const std::string& text, float fontSize, float lineHeight, float maxWidth, std::vector<TextLineInfo>& lines,
            std::vector<Glyph>* glyphs) {
  lines.clear();
  lines.push_back({0, lineHeight, 0});
  float x = 0;
  int units = 0;  // UTF-16 code units so far
  for (size_t i = 0; i < text.size();) {
    const char32_t cp = NextCodePoint(text, i);
    const int width16 = cp > 0xFFFF ? 2 : 1;
    if (cp == U'\n') {
      units += width16;
      lines.push_back({units, lineHeight, -lineHeight * static_cast<float>(lines.size())});
      x = 0;
      continue;
    }
    const float advance = IsWide(cp) ? fontSize : fontSize / 2;
    if (maxWidth > 0 && x > 0 && x + advance > maxWidth) {
      lines.push_back({units, lineHeight, -lineHeight * static_cast<float>(lines.size())});
      x = 0;
    }
    if (glyphs != nullptr && cp != U' ' && cp != U'\t' && cp != U'\r')
      glyphs->push_back({x, advance, static_cast<int>(lines.size()) - 1});
    x += advance;
    units += width16;
  }
}

}  // namespace

void Text::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  SetVerticesDirty();
}

void Text::SetFontSize(int size) {
  if (size == fontSize_) return;
  fontSize_ = size;
  SetVerticesDirty();
}

void Text::SetFont(std::string font) {
  if (font == font_) return;
  font_ = std::move(font);
  SetAllDirty();
}

void Text::SetLineSpacing(float spacing) {
  if (spacing == lineSpacing_) return;
  lineSpacing_ = spacing;
  SetVerticesDirty();
}

void Text::SetWrap(bool wrap) {
  if (wrap == wrap_) return;
  wrap_ = wrap;
  SetVerticesDirty();
}

Vector2 Text::PreferredSize() const {
  std::vector<TextLineInfo> lines;
  std::vector<Glyph> glyphs;
  const auto size = static_cast<float>(std::max(fontSize_, 0));
  Layout(text_, size, size * lineSpacing_, 0, lines, &glyphs);
  float width = 0;
  for (const Glyph& g : glyphs) width = std::max(width, g.x + g.width);
  return {width, size * lineSpacing_ * static_cast<float>(lines.size())};
}

void Text::OnPopulateMesh(MeshBuilder& mesh) {
  const UiTransform* rect = GetUiTransform();
  const Rect r = rect != nullptr ? rect->GetRect() : Rect();
  const auto size = static_cast<float>(std::max(fontSize_, 0));
  std::vector<Glyph> glyphs;
  Layout(text_, size, size * lineSpacing_, wrap_ ? r.width : 0, lines_, &glyphs);
  const float top = r.YMax();
  for (TextLineInfo& line : lines_) line.topY += top;
  const Color c = GetColor();
  for (const Glyph& g : glyphs) {
    const float x0 = r.XMin() + g.x;
    const float y1 = lines_[static_cast<size_t>(g.line)].topY;
    const float y0 = y1 - size;
    const UiVertex quad[4] = {UiVertex::At({x0, y0, 0}, c, {0, 0}), UiVertex::At({x0, y1, 0}, c, {0, 1}),
                              UiVertex::At({x0 + g.width, y1, 0}, c, {1, 1}),
                              UiVertex::At({x0 + g.width, y0, 0}, c, {1, 0})};
    mesh.AddQuad(quad);
  }
}

}  // namespace Engine::UI
