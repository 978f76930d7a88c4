#pragma once
// Text: a graphic showing a string. There are no fonts: a stand-in layout gives every character a fixed
// advance (half the font size, the full size for CJK and other wide scripts) and every line the font size
// times the line spacing. Lines break at "\n" and, when wrapping is on and the rect has a width, before a
// character that would cross the rect's right edge. Lines start at the rect's top-left corner; each
// visible character becomes one quad.
//
// The layout of the latest geometry rebuild is kept as line infos: the index of each line's first
// character, counted in UTF-16 code units as the managed side counts them.

#include <string>
#include <vector>

#include "ui/maskable_graphic.h"

namespace Engine::UI {

struct TextLineInfo {
  int startCharIdx = 0;
  float height = 0;
  float topY = 0;  // local y of the line's top
};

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
  // Width of the widest line and height of all lines, by the stand-in layout, for the current text.
  Vector2 PreferredSize() const;

 protected:
  void OnPopulateMesh(MeshBuilder& mesh) override;

 private:
  std::string text_;
  std::string font_ = "Default";
  int fontSize_ = kDefaultFontSize;
  float lineSpacing_ = 1;
  bool wrap_ = true;
  std::vector<TextLineInfo> lines_;
};

}  // namespace Engine::UI
