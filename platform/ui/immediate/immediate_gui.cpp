/*
 * Wraps one ImGui context and logs each widget as it is drawn. Text and keys queue up until
 * BeginFrame hands them to ImGui together with the pointer; widget calls then draw and record
 * themselves. EndFrame renders, copies the vertex positions and publishes the records, so the
 * query methods see the last finished frame, never the one in progress. Widget calls use ImGui's
 * current context, which BeginFrame selects.
 */
#include "ui/immediate/immediate_gui.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>

#include "engine/exception.h"
#include "ui/input.h"
#include "ui/screen.h"

namespace Engine::UI {

namespace {

// Holding a pointer lets Reset destroy the pass while the static itself lives on, ready for Get to
// refill.
std::unique_ptr<ImmediateGui>& Instance() {
  static std::unique_ptr<ImmediateGui> gui;
  return gui;
}

// "Save##file1" becomes "Save", and "##name" becomes empty; ImGui hides the same suffix but uses
// it to tell widgets apart.
std::string_view Shown(std::string_view label) {
  const size_t hidden = label.find("##");
  return hidden == std::string_view::npos ? label : label.substr(0, hidden);
}

// The key map slots ImGui reads KeysDown at.
constexpr int kBackspaceSlot = 1, kEnterSlot = 2;

}  // namespace

ImmediateGui& ImmediateGui::Get() {
  if (!Instance()) Instance() = std::make_unique<ImmediateGui>();
  return *Instance();
}

void ImmediateGui::Reset() { Instance().reset(); }

ImmediateGui::ImmediateGui() {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Null names stop ImGui from keeping its settings and log files on disk.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.KeyMap[ImGuiKey_Backspace] = kBackspaceSlot;
  io.KeyMap[ImGuiKey_Enter] = kEnterSlot;
  io.Fonts->AddFontDefault();
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  // NewFrame needs a built font atlas, and asking for the pixels builds it; the pixels themselves
  // are not used.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);  // the atlas stays data
  if (previous != nullptr) ImGui::SetCurrentContext(previous);
}

ImmediateGui::~ImmediateGui() {
  // A frame still open is closed before its context goes away.
  if (inFrame_) {
    ImGui::SetCurrentContext(context_);
    ImGui::EndFrame();
  }
  ImGui::DestroyContext(context_);
}

// All input must be in the io structure before NewFrame, which reads it. Throws when the previous
// frame was not ended.
void ImmediateGui::BeginFrame(float dt) {
  if (inFrame_) throw Exception::InvalidOperation("A GUI frame is already running.");
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
  // ImGui expects a positive time step, so zero or negative values become a sixtieth of a second.
  io.DeltaTime = dt > 0 ? dt : 1.0f / 60;
  const Vector2 pointer = Input::PointerPosition();
  // Flips y: on a screen 600 high, a pointer at y = 100 from the bottom is at 500 from the top.
  io.MousePos = ImVec2(pointer.x, io.DisplaySize.y - pointer.y);
  io.MouseDown[0] = Input::PrimaryButton();
  // A key counts as down for this frame only, since the queue is emptied below; the next frame
  // without a press releases it. Several presses of one key between frames merge into one.
  io.KeysDown[kBackspaceSlot] = std::find(keys_.begin(), keys_.end(), Key::Backspace) != keys_.end();
  io.KeysDown[kEnterSlot] = std::find(keys_.begin(), keys_.end(), Key::Enter) != keys_.end();
  keys_.clear();
  if (!typed_.empty()) io.AddInputCharactersUTF8(typed_.c_str());
  typed_.clear();
  widgets_.clear();
  ImGui::NewFrame();
  inFrame_ = true;
}

void ImmediateGui::EndFrame() {
  if (!inFrame_) return;
  ImGui::SetCurrentContext(context_);
  // Render also ends the ImGui frame, so no separate EndFrame call is needed.
  ImGui::Render();
  inFrame_ = false;
  lastVertices_.clear();
  // The draw data belongs to ImGui and holds only until the next NewFrame, hence the copy.
  if (const ImDrawData* data = ImGui::GetDrawData())
    for (int i = 0; i < data->CmdListsCount; ++i)
      for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) lastVertices_.push_back({v.pos.x, v.pos.y});
  lastWidgets_ = std::move(widgets_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  widgets_.clear();
}

void ImmediateGui::Type(std::string_view utf8) { typed_ += utf8; }
void ImmediateGui::Press(Key key) { keys_.push_back(key); }

// Must directly follow the widget's ImGui call, because the rectangle is that of the last item
// submitted.
void ImmediateGui::Record(Kind kind, std::string_view label, std::string value) {
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  widgets_.push_back(
      {kind, std::string(Shown(label)), std::string(label), {min.x, min.y, max.x, max.y}, std::move(value)});
}

void ImmediateGui::BeginArea(std::string_view id, float x, float y, float width, float height) {
  ImGui::SetNextWindowPos(ImVec2(x, y));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  // The result of Begin is ignored because End has to be called either way. The string copy
  // supplies the terminating zero a string_view may lack.
  ImGui::Begin(std::string(id).c_str(), nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
}

void ImmediateGui::EndArea() { ImGui::End(); }
void ImmediateGui::SameLine() { ImGui::SameLine(); }
// ImGui takes a scale, not a size: 26 pixels with a 13 pixel font gives 2. It applies to the
// current window only.
void ImmediateGui::SetFontSize(float pixels) { ImGui::SetWindowFontScale(pixels / ImGui::GetFont()->FontSize); }

void ImmediateGui::Label(std::string_view text) {
  // Passing the range draws the text as it stands, without format codes or a terminating zero.
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  Record(Kind::Label, text);
}

bool ImmediateGui::Button(std::string_view label, float width, float height) {
  const bool pressed = ImGui::Button(std::string(label).c_str(), ImVec2(width, height));
  Record(Kind::Button, label);
  return pressed;
}

void ImmediateGui::Tooltip(std::string_view text) {
  // Hovering is asked of the last item, so call this right after the widget. "%s" keeps percent
  // signs in the text literal.
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(text).c_str());
}

bool ImmediateGui::Toggle(std::string_view label, bool& value) {
  const bool changed = ImGui::Checkbox(std::string(label).c_str(), &value);
  // Recorded after the checkbox ran, so a click already shows in the value.
  Record(Kind::Toggle, label, value ? "1" : "0");
  return changed;
}

bool ImmediateGui::TextField(std::string_view id, std::string& text, float width) {
  if (width > 0) ImGui::SetNextItemWidth(width);
  const bool changed = ImGui::InputText(std::string(id).c_str(), &text);
  Record(Kind::TextField, id, text);
  return changed;
}

void ImmediateGui::TextArea(std::string_view id, const std::string& text, float width, float height) {
  // ImGui wants a writable string even for a read-only field, so it gets a copy.
  std::string shown = text;
  ImGui::InputTextMultiline(std::string(id).c_str(), &shown, ImVec2(width, height), ImGuiInputTextFlags_ReadOnly);
  Record(Kind::TextArea, id, text);
}

bool ImmediateGui::Slider(std::string_view label, float& value, float min, float max) {
  const bool changed = ImGui::SliderFloat(std::string(label).c_str(), &value, min, max);
  // std::to_string writes six decimals, so 0.5 is recorded as "0.500000".
  Record(Kind::Slider, label, std::to_string(value));
  return changed;
}

void ImmediateGui::Graph(std::string_view label, const std::vector<float>& values, float width, float height) {
  // FLT_MAX for both limits makes ImGui fit the vertical scale to the values.
  ImGui::PlotLines(std::string(label).c_str(), values.data(), static_cast<int>(values.size()), 0, nullptr, FLT_MAX,
                   FLT_MAX, ImVec2(width, height));
  Record(Kind::Graph, label, std::to_string(values.size()));
}

// EndScroll is due even when this returns false, as ImGui pairs BeginChild with EndChild
// regardless.
bool ImmediateGui::BeginScroll(std::string_view id, float width, float height) {
  return ImGui::BeginChild(std::string(id).c_str(), ImVec2(width, height), false);
}

void ImmediateGui::EndScroll() { ImGui::EndChild(); }

void ImmediateGui::SetClipboard(std::string_view text) {
  // Selected here because the clipboard can be used outside a frame, when another context may be
  // current.
  ImGui::SetCurrentContext(context_);
  ImGui::SetClipboardText(std::string(text).c_str());
}

std::string ImmediateGui::Clipboard() const {
  ImGui::SetCurrentContext(context_);
  const char* text = ImGui::GetClipboardText();
  // ImGui may return null, from which a std::string can't be built.
  return text ? text : "";
}

// Returns the earliest match in drawing order. The pointer refers to the stored records and dies
// with them at the next EndFrame.
const ImmediateGui::Widget* ImmediateGui::Find(std::string_view label) const {
  for (const Widget& w : lastWidgets_)
    if (w.label == label || w.id == label) return &w;
  return nullptr;
}

// Edges count as inside. Coordinates run y down, like the recorded widget rectangles, so one of
// those can be passed directly.
size_t ImmediateGui::VerticesWithin(const Rect& r) const {
  return static_cast<size_t>(std::count_if(lastVertices_.begin(), lastVertices_.end(), [&](const Vector2& v) {
    return v.x >= r.x0 && v.x <= r.x1 && v.y >= r.y0 && v.y <= r.y1;
  }));
}

}  // namespace Engine::UI
