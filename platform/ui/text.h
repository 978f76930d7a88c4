#pragma once
// Text: a graphic showing a string, laid out by the stand-in layout of ui/text_layout.h (fixed advances;
// wrapping, when on, at the rect's width). Lines start at the rect's top-left corner; each visible
// character becomes one quad.
//
// The layout of the latest geometry rebuild is kept as line infos: the index of each line's first
// character, counted in UTF-16 code units as the managed side counts them.

#include <string>
#include <vector>

#include "ui/maskable_graphic.h"
#include "ui/text_layout.h"

namespace Engine::UI {

class Text : public Clonable<Text, MaskableGraphic> {
 public:
  static constexpr int kDefaultFontSize = 14;

  const std::string& GetText() const { return text_; }
  // Marks the vertices dirty when the text changes (so a dirty callback may set it again).
  virtual void SetText(std::string text);
  int FontSize() const { return fontSize_; }
  void SetFontSize(int size);
  const std::string& Font() const { return font_; }
  void SetFont(std::string font);
  float LineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float spacing);
  bool Wrap() const { return wrap_; }
  void SetWrap(bool wrap);

  const std::vector<TextLineInfo>& Lines() const { return lines_; }
  // The line infos `text` would get with this component's font size, spacing and wrap width now.
  std::vector<TextLineInfo> LayoutLines(const std::string& text) const;
  // Width of the widest line and height of all lines, by the stand-in layout, for the current text.
  Vector2 PreferredSize() const;

 protected:
  void OnPopulateMesh(MeshBuilder& mesh) override;

 private:
  float WrapWidth() const;

  std::string text_;
  std::string font_ = "Default";
  int fontSize_ = kDefaultFontSize;
  float lineSpacing_ = 1;
  bool wrap_ = true;
  std::vector<TextLineInfo> lines_;
};

}  // namespace Engine::UI
