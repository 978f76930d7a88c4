/*
 * Turns a string and its font settings into quads, one per visible glyph. The setters skip equal
 * values and otherwise only mark the graphic dirty; OnPopulateMesh later runs the layout and
 * refreshes lines_. Until that rebuild, lines_ still describes the previous text, whereas
 * PreferredSize and LayoutLines run a layout of their own and leave lines_ alone.
 */
#include "ui/text.h"

#include <algorithm>

#include "ui/ui_transform.h"

namespace Engine::UI {

using TextLayout::Glyph;
using TextLayout::Layout;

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
  // Width 0 turns wrapping off. Empty text still yields one line, so its height is one line, not
  // zero.
  Layout(text_, size, size * lineSpacing_, 0, lines, &glyphs);
  float width = 0;
  for (const Glyph& g : glyphs) width = std::max(width, g.x + g.width);
  return {width, size * lineSpacing_ * static_cast<float>(lines.size())};
}

float Text::WrapWidth() const {
  const UiTransform* rect = GetUiTransform();
  return wrap_ && rect != nullptr ? rect->GetRect().width : 0;
}

// Here topY counts down from 0, unlike lines_, whose tops are shifted to the rect's top.
std::vector<TextLineInfo> Text::LayoutLines(const std::string& text) const {
  std::vector<TextLineInfo> lines;
  const auto size = static_cast<float>(std::max(fontSize_, 0));
  Layout(text, size, size * lineSpacing_, WrapWidth(), lines, nullptr);
  return lines;
}

void Text::OnPopulateMesh(MeshBuilder& mesh) {
  const UiTransform* rect = GetUiTransform();
  const Rect r = rect != nullptr ? rect->GetRect() : Rect();
  const auto size = static_cast<float>(std::max(fontSize_, 0));
  std::vector<Glyph> glyphs;
  Layout(text_, size, size * lineSpacing_, WrapWidth(), lines_, &glyphs);
  const float top = r.YMax();
  // With the rect's top at 50 and a line height of 14, the tops 0 and -14 become 50 and 36. The
  // quads below read the shifted values.
  for (TextLineInfo& line : lines_) line.topY += top;
  const Color c = GetColor();
  for (const Glyph& g : glyphs) {
    const float x0 = r.XMin() + g.x;
    const float y1 = lines_[static_cast<size_t>(g.line)].topY;
    // A quad is one font size high whatever the line spacing, so extra spacing falls below the
    // glyphs.
    const float y0 = y1 - size;
    const UiVertex quad[4] = {UiVertex::At({x0, y0, 0}, c, {0, 0}), UiVertex::At({x0, y1, 0}, c, {0, 1}),
                              UiVertex::At({x0 + g.width, y1, 0}, c, {1, 1}),
                              UiVertex::At({x0 + g.width, y0, 0}, c, {1, 0})};
    mesh.AddQuad(quad);
  }
}

}  // namespace Engine::UI
