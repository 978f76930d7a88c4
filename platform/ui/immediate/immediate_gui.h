#pragma once
// The engine's immediate-mode GUI pass, headless, on Dear ImGui: components draw widgets between
// BeginFrame and EndFrame; nothing reaches a screen. Input comes from the interface layer's pointer
// (ui/input.h, y up from the bottom of the screen) and from typed text; the font atlas is built as data.
//
// Each frame records the widgets it drew (kind, label, screen rectangle, value) and keeps ImGui's draw
// lists, so tests find a button by its label, point at it and read what was drawn. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/vector2.h"

struct ImGuiContext;

namespace Engine::UI {

class ImmediateGui {
 public:
  enum class Kind { Label, Button, Toggle, TextField, TextArea, Slider, Graph };
  // y down from the top of the screen, as ImGui lays out.
  struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Vector2 Center() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
  };
  struct Widget {
    Kind kind;
    std::string label;  // the text shown (an "##id" suffix removed)
    std::string id;     // the label as given, "##id" included
    Rect rect;
    std::string value;  // a toggle's "1"/"0", a field's text, a slider's number
  };

  // The pass every component draws into.
  static ImmediateGui& Get();
  // Drops the pass (its context and records); the next Get() starts a new one.
  static void Reset();

  ImmediateGui();
  ~ImmediateGui();
  ImmediateGui(const ImmediateGui&) = delete;
  ImmediateGui& operator=(const ImmediateGui&) = delete;

  // Takes the screen size and pointer of the interface layer and the typed text, and starts a frame.
  void BeginFrame(float dt);
  void EndFrame();
  bool InFrame() const { return inFrame_; }

  // Text typed since the last frame, delivered to the focused text field at the next frame.
  void Type(std::string_view utf8);
  // A key press for the next frame: backspace or enter.
  enum class Key { Backspace, Enter };
  void Press(Key key);

  // --- Widgets (inside a frame) ---------------------------------------------------------------------
  // A full-screen window; every widget of the viewer goes between BeginArea and EndArea.
  void BeginArea(std::string_view id, float x, float y, float width, float height);
  void EndArea();
  void SameLine();
  void SetFontSize(float pixels);
  void Label(std::string_view text);
  // True in the frame the button is released over.
  bool Button(std::string_view label, float width = 0, float height = 0);
  // A tooltip for the widget drawn last, shown while the pointer rests on it.
  void Tooltip(std::string_view text);
  bool Toggle(std::string_view label, bool& value);
  // A width of 0 takes ImGui's default (most of the area).
  bool TextField(std::string_view id, std::string& text, float width = 0);
  void TextArea(std::string_view id, const std::string& text, float width, float height);
  bool Slider(std::string_view label, float& value, float min, float max);
  void Graph(std::string_view label, const std::vector<float>& values, float width, float height);
  bool BeginScroll(std::string_view id, float width, float height);
  void EndScroll();
  // Puts text on the pass's clipboard, and reads it.
  void SetClipboard(std::string_view text);
  std::string Clipboard() const;

  // --- What the last finished frame drew ------------------------------------------------------------
  const std::vector<Widget>& Widgets() const { return lastWidgets_; }
  // The first widget of that label (shown text or full id); null when none was drawn.
  const Widget* Find(std::string_view label) const;
  // Vertices of the frame's draw lists inside the rectangle.
  size_t VerticesWithin(const Rect& rect) const;
  size_t Vertices() const { return lastVertices_.size(); }

 private:
  void Record(Kind kind, std::string_view label, std::string value = {});

  ImGuiContext* context_ = nullptr;
  bool inFrame_ = false;
  std::string typed_;
  std::vector<Key> keys_;
  std::vector<Widget> widgets_, lastWidgets_;
  std::vector<Vector2> lastVertices_;
};

}  // namespace Engine::UI
