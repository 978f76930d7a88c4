/*
 * Connects the interface components to scene files. RegisterUiComponents gives the registry a type
 * name for each component and, where there are settings, a reader that copies JSON values through
 * the component's setters. The small readers above it handle what several components share:
 * optional keys, colours, references to other objects, and the graphic and control settings.
 * ResetUiState is separate and clears the static state of the interface classes.
 */
#include "ui/ui_registration.h"

#include <string>

#include "engine/component_registry.h"
#include "engine/exception.h"
#include "engine/scene_file.h"
#include "engine/scene_object.h"
#include "ui/button.h"
#include "ui/canvas.h"
#include "ui/canvas_scaler.h"
#include "ui/dropdown.h"
#include "ui/event_system.h"
#include "ui/event_trigger.h"
#include "ui/image.h"
#include "ui/input.h"
#include "ui/input_field.h"
#include "ui/input_module.h"
#include "ui/material.h"
#include "ui/particle_system.h"
#include "ui/screen.h"
#include "ui/scroll_rect.h"
#include "ui/slider.h"
#include "ui/text.h"
#include "ui/toggle.h"
#include "ui/ui_transform.h"

namespace Engine::UI {
namespace {

using Json = nlohmann::json;

// A missing key gives null and the callers then leave the component's current value alone. A key
// that is present with a JSON null still counts as present, so the get<> that follows throws. The
// pointer refers into `settings` and must not outlive it.
const Json* Member(const Json& settings, const char* key) {
  auto it = settings.find(key);
  return it != settings.end() ? &*it : nullptr;
}

Color ReadColor(const Json& value) {
  // The shape is checked before any element is read, so the indexing below stays within the array.
  if (!value.is_array() || (value.size() != 3 && value.size() != 4))
    throw Exception("System.FormatException", "a colour must be an array of 3 or 4 numbers");
  // Without this check a string or null among the channels would raise the JSON library's own
  // error instead of this FormatException.
  for (const Json& c : value)
    if (!c.is_number()) throw Exception("System.FormatException", "a colour must be an array of 3 or 4 numbers");
  // A missing alpha means opaque: [1, 0.5, 0] becomes (1, 0.5, 0, 1).
  return {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
          value.size() == 4 ? value[3].get<float>() : 1};
}

// The first component of type T on the object with the file id under `key`; null when the key is absent.
template <class T>
T* ReadReference(const Json& settings, const char* key, const SceneReadContext& ctx) {
  // Null is returned only for an absent key. An unknown id, or an object without a T, throws, so a
  // mistyped reference stops the read instead of being dropped silently.
  const Json* id = Member(settings, key);
  if (id == nullptr) return nullptr;
  // File ids are looked up as strings, so the number 12 and the string "12" name the same object.
  SceneObject* o = ctx.FindObject(id->is_string() ? id->get<std::string>() : std::to_string(id->get<int64_t>()));
  T* found = o != nullptr ? o->GetComponent<T>() : nullptr;
  if (found == nullptr)
    throw Exception("System.FormatException", std::string("\"") + key + "\" names no suitable object");
  return found;
}

// Shared by Image and Text, whose readers call it before reading their own keys.
void ReadGraphic(Graphic& g, const Json& s) {
  if (const Json* v = Member(s, "color")) g.SetColor(ReadColor(*v));
  if (const Json* v = Member(s, "material")) g.SetMaterial(v->get<std::string>());
  if (const Json* v = Member(s, "raycastTarget")) g.SetRaycastTarget(v->get<bool>());
}

// Shared by the five controls. The target may be any Graphic, such as an Image or a Text, and it
// is left as it was when the key is absent.
void ReadSelectable(Selectable& c, const Json& s, const SceneReadContext& ctx) {
  if (const Json* v = Member(s, "interactable")) c.SetInteractable(v->get<bool>());
  if (Graphic* g = ReadReference<Graphic>(s, "targetGraphic", ctx)) c.SetTargetGraphic(g);
}

// Takes the concrete component type, so that each lambda below can call that type's setters
// without a cast.
template <class T>
using Reader = std::function<void(T&, const Json&, const SceneReadContext&)>;

}  // namespace

// The names passed here are the ones scene files use, so renaming one breaks the files that
// contain it.
void RegisterUiComponents() {
  ComponentRegistry& registry = ComponentRegistry::Get();
  registry.Register<UiTransform>("UiTransform",
                                 Reader<UiTransform>([](UiTransform& t, const Json& s, const SceneReadContext&) {
                                   // The order of these calls does not affect the result: changing
                                   // anchors, pivot or size keeps the anchored position, so
                                   // anchoredPosition only has to replace it. When that key is
                                   // absent, the earlier anchored position survives the other
                                   // changes.
                                   if (const Json* v = Member(s, "anchorMin")) t.SetAnchorMin(ReadVector2(*v));
                                   if (const Json* v = Member(s, "anchorMax")) t.SetAnchorMax(ReadVector2(*v));
                                   if (const Json* v = Member(s, "pivot")) t.SetPivot(ReadVector2(*v));
                                   if (const Json* v = Member(s, "sizeDelta")) t.SetSizeDelta(ReadVector2(*v));
                                   if (const Json* v = Member(s, "anchoredPosition"))
                                     t.SetAnchoredPosition(ReadVector2(*v));
                                 }));
  registry.Register<Canvas>("Canvas", Reader<Canvas>([](Canvas& c, const Json& s, const SceneReadContext&) {
                              if (const Json* v = Member(s, "sortingOrder")) c.SetSortingOrder(v->get<int>());
                            }));
  registry.Register<Image>("Image", Reader<Image>([](Image& i, const Json& s, const SceneReadContext&) {
                             ReadGraphic(i, s);
                             if (const Json* v = Member(s, "sprite")) i.SetSprite(v->get<std::string>());
                           }));
  registry.Register<Text>("Text", Reader<Text>([](Text& t, const Json& s, const SceneReadContext&) {
                            ReadGraphic(t, s);
                            if (const Json* v = Member(s, "text")) t.SetText(v->get<std::string>());
                            // get<int> converts any JSON number by truncation, so a size of 14.5
                            // becomes 14.
                            if (const Json* v = Member(s, "fontSize")) t.SetFontSize(v->get<int>());
                            if (const Json* v = Member(s, "font")) t.SetFont(v->get<std::string>());
                            if (const Json* v = Member(s, "lineSpacing")) t.SetLineSpacing(v->get<float>());
                            if (const Json* v = Member(s, "wrap")) t.SetWrap(v->get<bool>());
                          }));
  registry.Register<Button>("Button", Reader<Button>([](Button& b, const Json& s, const SceneReadContext& ctx) {
                              // A button has no settings beyond those of every control.
                              ReadSelectable(b, s, ctx);
                            }));
  registry.Register<Toggle>("Toggle", Reader<Toggle>([](Toggle& t, const Json& s, const SceneReadContext& ctx) {
                              ReadSelectable(t, s, ctx);
                              // Attaching the checkmark applies the current state to it at once.
                              // That matters when isOn is false or absent: the toggle is already
                              // off, so the call below returns early and would not hide the
                              // graphic.
                              if (Graphic* g = ReadReference<Graphic>(s, "checkmark", ctx)) t.SetCheckmark(g);
                              if (const Json* v = Member(s, "isOn")) t.SetIsOnWithoutNotify(v->get<bool>());
                            }));
  registry.Register<Slider>("Slider", Reader<Slider>([](Slider& sl, const Json& s, const SceneReadContext& ctx) {
                              ReadSelectable(sl, s, ctx);
                              if (const Json* v = Member(s, "minValue")) sl.SetMinValue(v->get<float>());
                              if (const Json* v = Member(s, "maxValue")) sl.SetMaxValue(v->get<float>());
                              if (const Json* v = Member(s, "wholeNumbers")) sl.SetWholeNumbers(v->get<bool>());
                              // Read after the limits and the rounding because it is clamped
                              // against whatever is set at that moment. With maxValue 10 and value
                              // 7, reading the value first would cut it to the default maximum of
                              // 1, and raising the maximum later would not bring the 7 back.
                              if (const Json* v = Member(s, "value")) sl.SetValueWithoutNotify(v->get<float>());
                            }));
  registry.Register<Dropdown>("Dropdown", Reader<Dropdown>([](Dropdown& d, const Json& s, const SceneReadContext& ctx) {
                                ReadSelectable(d, s, ctx);
                                // Expects an array of strings; an element of another type makes
                                // get<> throw.
                                if (const Json* v = Member(s, "options"))
                                  d.AddOptions(v->get<std::vector<std::string>>());
                                if (const Json* v = Member(s, "value")) d.SetValueWithoutNotify(v->get<int>());
                                // Needs a Text on the named object; another kind of graphic is
                                // refused with a FormatException.
                                if (Text* t = ReadReference<Text>(s, "captionText", ctx)) d.SetCaptionText(t);
                              }));
  registry.Register<InputField>("InputField",
                                Reader<InputField>([](InputField& f, const Json& s, const SceneReadContext& ctx) {
                                  ReadSelectable(f, s, ctx);
                                  if (const Json* v = Member(s, "characterLimit")) f.SetCharacterLimit(v->get<int>());
                                  if (const Json* v = Member(s, "text")) f.SetTextWithoutNotify(v->get<std::string>());
                                  if (Text* t = ReadReference<Text>(s, "textComponent", ctx)) f.SetTextComponent(t);
                                }));
  // These five are registered by name alone, with no reader for their settings.
  registry.Register<EventTrigger>("EventTrigger");
  registry.Register<ScrollRect>("ScrollRect");
  registry.Register<CanvasScaler>("CanvasScaler");
  registry.Register<ParticleSystem>("ParticleSystem");
  registry.Register<InputModule>("InputModule");
}

// Calls static resets only; registering the components again is a separate step, done by
// RegisterUiComponents.
void ResetUiState() {
  Material::Reset();
  EventSystem::Reset();
  Input::Reset();
  Screen::Reset();
}

}  // namespace Engine::UI
