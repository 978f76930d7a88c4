/*
 * Registers the hot event controls with the component registry and reads their settings from JSON.
 * For the controls other than EventTrigger, the base control's reader runs first on the same
 * settings object, then ReadList fills the event lists. Each entry passes through ReadBase, and
 * ReadComplex adds the arguments for the events that have them. A reference that is stored as a
 * path stays in the event until its ResolveReferences is called. RegisterHotEventControls has to
 * run before a scene that uses these controls is read.
 */
#include "game/ui/hot_event_settings.h"

#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/class_bind_settings.h"
#include "bridge/settings_json.h"
#include "engine/component_registry.h"
#include "engine/exception.h"
#include "engine/scene_file.h"
#include "game/ui/hot_event_controls.h"

namespace Kavra::Zell::Runtime::UI {

namespace {

using Json = nlohmann::json;
using Engine::SceneReadContext;

using Kavra::Core::SettingsJson::Fail;
using Kavra::Core::SettingsJson::Member;
using Kavra::Core::SettingsJson::Numbers;
using Kavra::Core::SettingsJson::Text;

// A number written as 3.0 is held as floating point by the JSON library, so it is refused and not
// truncated.
int64_t Integer(const Json& value, const char* what) {
  if (!value.is_number_integer()) Fail(std::string("\"") + what + "\" must be an integer");
  return value.get<int64_t>();
}

// Each slot is read whatever Type says, so values in slots the type does not use are kept too. An
// absent key leaves the member's default: {"Type": "System.Int32", "value": "5"} gives b = false
// and enumActualVal = 0.
Core::Parameter ReadParameter(const Json& json, const SceneReadContext& ctx) {
  if (!json.is_object()) Fail("a parameter must be an object");
  Core::Parameter p;
  if (const Json* v = Member(json, "Type")) p.Type = Text(*v, "Type");
  if (const Json* v = Member(json, "name")) p.name = Text(*v, "name");
  if (const Json* v = Member(json, "value")) p.value = Text(*v, "value");
  if (const Json* v = Member(json, "b")) {
    if (!v->is_boolean()) Fail("\"b\" must be true or false");
    p.b = v->get<bool>();
  }
  if (const Json* v = Member(json, "obj")) Kavra::Core::ReadObjectReference(*v, ctx, p.obj, p.objPath);
  if (const Json* v = Member(json, "v2")) p.v2 = Engine::ReadVector2(*v);
  if (const Json* v = Member(json, "v3")) p.v3 = Engine::ReadVector3(*v);
  if (const Json* v = Member(json, "v4")) {
    auto n = Numbers<4>(*v, "v4");
    p.v4 = {n[0], n[1], n[2], n[3]};
  }
  if (const Json* v = Member(json, "q")) {
    auto n = Numbers<4>(*v, "q");
    p.q = {n[0], n[1], n[2], n[3]};
  }
  if (const Json* v = Member(json, "m4")) p.m4 = Kavra::Core::SettingsJson::ReadMatrix(*v, "m4");
  if (const Json* v = Member(json, "c")) p.c = Kavra::Core::SettingsJson::ReadColor(*v, "c");
  if (const Json* v = Member(json, "r")) {
    auto n = Numbers<4>(*v, "r");
    p.r = {n[0], n[1], n[2], n[3]};
  }
  // The mask keeps the low 32 bits, so 4294967295 is stored as -1, which has every bit set.
  if (const Json* v = Member(json, "lm")) p.lm.value = static_cast<int32_t>(Integer(*v, "lm"));
  if (const Json* v = Member(json, "enumVal")) p.enumVal = Text(*v, "enumVal");
  // Taken as stored and not derived from enumVal; if the two disagree, GetVal follows this number.
  if (const Json* v = Member(json, "enumActualVal")) p.enumActualVal = Integer(*v, "enumActualVal");
  return p;
}

void ReadBase(Core::HotEventBase& e, const Json& json, const SceneReadContext& ctx) {
  if (const Json* v = Member(json, "classBind")) {
    Engine::ObjectRef<Engine::Object> object;
    Kavra::Core::ReadObjectReference(*v, ctx, object, e.classBindPath);
    // The setting may name the scene object instead of its binding, so an object is exchanged for
    // its ClassBind component. If it has none, classBind stays unset without an error; Fail is for
    // a reference to some other kind of object.
    if (auto* o = dynamic_cast<Engine::SceneObject*>(object.Get())) object = o->GetComponent<Kavra::Core::ClassBind>();
    if (object.Get() != nullptr) {
      e.classBind = dynamic_cast<Kavra::Core::ClassBind*>(object.Get());
      if (e.classBind.Get() == nullptr) Fail("\"classBind\" names no class binding");
    }
    // HotEventBase::ResolveReferences accepts nothing but a ClassBind for this path, so a path
    // that names no component is pointed at that one.
    if (!e.classBindPath.IsEmpty() && e.classBindPath.component.empty()) e.classBindPath.component = "ClassBind";
  }
  if (const Json* v = Member(json, "className")) e.className = Text(*v, "className");
  if (const Json* v = Member(json, "methodName")) e.methodName = Text(*v, "methodName");
  if (const Json* v = Member(json, "sceneObject")) {
    Engine::ObjectRef<Engine::Object> object;
    Kavra::Core::ReadObjectReference(*v, ctx, object, e.sceneObjectPath);
    if (Engine::Object* o = object.Get()) {
      auto* asObject = dynamic_cast<Engine::SceneObject*>(o);
      auto* asComponent = dynamic_cast<Engine::Component*>(o);
      // A component stands for the object that carries it. An engine object that is neither a
      // scene object nor a component leaves sceneObject null.
      e.sceneObject = asObject != nullptr ? asObject : asComponent != nullptr ? &asComponent->Owner() : nullptr;
    }
  }
}

// Both argument forms are read side by side and not merged here; that is left to CheckVal. An
// empty array gives a list that is present but has no entries, while an absent key leaves the
// optional unset, and CheckVal returns early when parameters is unset.
void ReadComplex(Core::ComplexHotEvent& e, const Json& json, const SceneReadContext& ctx) {
  ReadBase(e, json, ctx);
  if (const Json* v = Member(json, "parameters")) {
    if (!v->is_array()) Fail("\"parameters\" must be an array");
    e.parameters.emplace();
    for (const Json& item : *v) e.parameters->push_back(Text(item, "parameters"));
  }
  if (const Json* v = Member(json, "complexParameters")) {
    if (!v->is_array()) Fail("\"complexParameters\" must be an array");
    e.complexParameters.emplace();
    for (const Json& item : *v) e.complexParameters->push_back(ReadParameter(item, ctx));
  }
}

template <class Event>
void ReadList(std::vector<Event>& list, const Json& settings, const char* key, const SceneReadContext& ctx) {
  // An absent key leaves the list untouched, whereas an empty array clears it.
  const Json* v = Member(settings, key);
  if (v == nullptr) return;
  if (!v->is_array()) Fail(std::string("\"") + key + "\" must be an array");
  list.clear();
  for (const Json& item : *v) {
    if (!item.is_object()) Fail(std::string("an entry of \"") + key + "\" must be an object");
    // The entry is filled in place. The reference is good only until the next emplace_back, which
    // may move the elements, so it must not be kept beyond this pass.
    Event& e = list.emplace_back();
    // The branch has to be chosen at compile time: the one-parameter events do not derive from
    // ComplexHotEvent, so the call to ReadComplex would not compile for them.
    if constexpr (std::is_same_v<Event, Core::ComplexHotEvent>)
      ReadComplex(e, item, ctx);
    else
      ReadBase(e, item, ctx);
  }
}

// The interface layer's reader of the base control, looked up when a scene is read.
void ReadBaseSettings(const char* baseName, Engine::Component& control, const Json& settings,
                      const SceneReadContext& ctx) {
  // Looking the base up this late lets it be registered after these controls. If the name is
  // unknown or the entry has no reader, the step is skipped and the control keeps its base
  // settings as they are.
  const Engine::ComponentRegistry::Entry* base = Engine::ComponentRegistry::Get().Find(baseName);
  if (base != nullptr && base->read) base->read(control, settings, ctx);
}

template <class Control>
using Reader = std::function<void(Control&, const Json&, const SceneReadContext&)>;

// A control with one list, "hotEvents".
template <class Control>
void RegisterWithList(Engine::ComponentRegistry& registry, const char* name, const char* baseName) {
  // The closure stores the bare pointer baseName, so the text has to live as long as the
  // registration, as the string literals passed below do.
  registry.Register<Control>(name, Reader<Control>([baseName](Control& c, const Json& s, const SceneReadContext& ctx) {
                               ReadBaseSettings(baseName, c, s, ctx);
                               ReadList(c.hotEvents, s, "hotEvents", ctx);
                             }));
}

}  // namespace

void RegisterHotEventControls() {
  Engine::ComponentRegistry& registry = Engine::ComponentRegistry::Get();
  RegisterWithList<Button>(registry, "Kavra.Zell.Runtime.UI.Button", "Button");
  RegisterWithList<Dropdown>(registry, "Kavra.Zell.Runtime.UI.Dropdown", "Dropdown");
  RegisterWithList<Slider>(registry, "Kavra.Zell.Runtime.UI.Slider", "Slider");
  RegisterWithList<Toggle>(registry, "Kavra.Zell.Runtime.UI.Toggle", "Toggle");
  registry.Register<InputField>("Kavra.Zell.Runtime.UI.InputField",
                                Reader<InputField>([](InputField& c, const Json& s, const SceneReadContext& ctx) {
                                  // The base reader gets the whole settings object, including the
                                  // hot event keys, and the two lists are then read from that same
                                  // object.
                                  ReadBaseSettings("InputField", c, s, ctx);
                                  ReadList(c.hotOnValueChanged, s, "hotOnValueChanged", ctx);
                                  ReadList(c.hotOnEndEdit, s, "hotOnEndEdit", ctx);
                                }));
  registry.Register<EventTrigger>("Kavra.Zell.Runtime.UI.EventTrigger",
                                  Reader<EventTrigger>([](EventTrigger& c, const Json& s, const SceneReadContext& ctx) {
                                    // No base reader is called here; the lists are all that is
                                    // read. Name and list share the index, so k = 0 reads
                                    // "PointerEnterEvents" into events[0], the list
                                    // EventTrigger::OnWake wires for kind 0.
                                    for (size_t k = 0; k < c.events.size(); ++k)
                                      ReadList(c.events[k], s, EventTrigger::ListNames()[k], ctx);
                                  }));
}

}  // namespace Kavra::Zell::Runtime::UI
