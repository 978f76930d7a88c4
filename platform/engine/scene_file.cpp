/*
 * Turns scene JSON into live objects in two stages. ParseScene and ParseObject check the types of
 * the members they read and produce plain descriptions, throwing System.FormatException at the
 * first mistake. SceneBuilder::Build then makes objects and components from those descriptions,
 * where an unknown component type or a failed settings read is logged and the rest goes on. Within
 * Build, Make creates the whole tree first and queues its components, and their settings are read
 * afterwards with the context, which finds objects by file id.
 */
#include "engine/scene_file.h"

#include <array>

#include "engine/component_registry.h"
#include "engine/engine_state.h"
#include "engine/exception.h"
#include "engine/log.h"
#include "engine/scene_object.h"

namespace Engine {
namespace {

using Json = nlohmann::json;

[[noreturn]] void Fail(const std::string& what) { throw Exception("System.FormatException", what); }

// The length must match exactly: [1, 2] is refused for a Vector3, and so is [1, 2, "3"].
template <size_t N>
std::array<float, N> ReadFloats(const Json& value, const char* what) {
  if (!value.is_array() || value.size() != N)
    Fail(std::string(what) + " must be an array of " + std::to_string(N) + " numbers");
  std::array<float, N> out{};
  for (size_t i = 0; i < N; ++i) {
    if (!value[i].is_number()) Fail(std::string(what) + " must be an array of " + std::to_string(N) + " numbers");
    out[i] = value[i].get<float>();
  }
  return out;
}

// Null means the key is absent. A key holding JSON null is present, so it fails the caller's type
// check instead of taking the default.
const Json* Member(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() ? &*it : nullptr;
}

}  // namespace

Vector2 ReadVector2(const Json& value) {
  auto v = ReadFloats<2>(value, "a Vector2");
  return {v[0], v[1]};
}

Vector3 ReadVector3(const Json& value) {
  auto v = ReadFloats<3>(value, "a Vector3");
  return {v[0], v[1], v[2]};
}

Quaternion ReadQuaternion(const Json& value) {
  auto v = ReadFloats<4>(value, "a Quaternion");
  return {v[0], v[1], v[2], v[3]};
}

// Deeper scenes are refused: reading and building them recurses once per level.
constexpr int kMaxObjectDepth = 256;

// Checks one object and then its children, each level adding 1 to `depth`: with roots at 1, level
// 256 is accepted and 257 refused. Members it does not look for are ignored.
static ObjectDescription ParseObjectAt(const Json& o, int depth) {
  if (depth > kMaxObjectDepth) Fail("objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
  if (!o.is_object()) Fail("an object entry must be a JSON object");
  ObjectDescription d;
  if (const Json* name = Member(o, "name")) {
    if (!name->is_string()) Fail("an object's \"name\" must be a string");
    d.name = name->get<std::string>();
  } else {
    d.name = "Object";
  }
  // Built once the name is known, so later errors can say which object they concern.
  const std::string where = "object '" + d.name + "': ";
  if (const Json* id = Member(o, "id")) {
    // Integer ids become text, so 42 and "42" name the same object.
    if (id->is_string())
      d.fileId = id->get<std::string>();
    else if (id->is_number_integer())
      d.fileId = std::to_string(id->get<int64_t>());
    else
      Fail(where + "\"id\" must be a string or an integer");
  }
  if (const Json* active = Member(o, "active")) {
    if (!active->is_boolean()) Fail(where + "\"active\" must be true or false");
    d.active = active->get<bool>();
  }
  if (const Json* layer = Member(o, "layer")) {
    // The type is tested first, as get would throw on a string. Reading 64 bits before the range
    // check keeps 4294967296 from narrowing to layer 0.
    if (!layer->is_number_integer() || layer->get<int64_t>() < 0 || layer->get<int64_t>() > 31)
      Fail(where + "\"layer\" must be an integer from 0 to 31");
    d.layer = layer->get<int>();
  }
  try {
    if (const Json* p = Member(o, "position")) d.position = ReadVector3(*p);
    if (const Json* r = Member(o, "rotation")) d.rotation = ReadQuaternion(*r);
    // Read after "rotation", so "euler" wins when an object gives both.
    if (const Json* e = Member(o, "euler")) d.rotation = Quaternion::Euler(ReadVector3(*e));
    if (const Json* s = Member(o, "scale")) d.scale = ReadVector3(*s);
  } catch (const Exception& e) {
    // The vector readers do not know the object; this adds it, giving "object 'Door': a Vector3
    // must be an array of 3 numbers".
    Fail(where + e.Message());
  }
  if (const Json* components = Member(o, "components")) {
    if (!components->is_array()) Fail(where + "\"components\" must be an array");
    for (const Json& c : *components) {
      if (!c.is_object()) Fail(where + "a component entry must be a JSON object");
      ComponentDescription cd;
      const Json* type = Member(c, "type");
      if (type == nullptr || !type->is_string()) Fail(where + "a component needs a \"type\" string");
      cd.type = type->get<std::string>();
      if (const Json* enabled = Member(c, "enabled")) {
        if (!enabled->is_boolean()) Fail(where + "\"enabled\" of '" + cd.type + "' must be true or false");
        cd.enabled = enabled->get<bool>();
      }
      if (const Json* settings = Member(c, "settings")) {
        if (!settings->is_object()) Fail(where + "\"settings\" of '" + cd.type + "' must be a JSON object");
        cd.settings = *settings;
      }
      d.components.push_back(std::move(cd));
    }
  }
  if (const Json* children = Member(o, "children")) {
    if (!children->is_array()) Fail(where + "\"children\" must be an array");
    for (const Json& child : *children) d.children.push_back(ParseObjectAt(child, depth + 1));
  }
  return d;
}

ObjectDescription ParseObject(const Json& o) { return ParseObjectAt(o, 1); }

SceneDescription ParseScene(std::string_view text) {
  Json document;
  try {
    document = Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    // The JSON library's own exception is turned into the FormatException callers get for other
    // mistakes.
    Fail(std::string("the scene file is not valid JSON (") + e.what() + ")");
  }
  if (!document.is_object()) Fail("the scene file must hold a JSON object");
  SceneDescription scene;
  if (const Json* name = Member(document, "name")) {
    if (!name->is_string()) Fail("the scene's \"name\" must be a string");
    scene.name = name->get<std::string>();
  }
  // A file without "objects" is accepted and gives a scene with none.
  if (const Json* objects = Member(document, "objects")) {
    if (!objects->is_array()) Fail("the scene's \"objects\" must be an array");
    for (const Json& o : *objects) scene.objects.push_back(ParseObject(o));
  }
  return scene;
}

// --- Building ---------------------------------------------------------------------------------------------

SceneObject* SceneReadContext::FindObject(std::string_view fileId) const {
  // A linear scan in the order objects were made, parents before their children; with a duplicate
  // id the first one wins.
  for (const auto& [id, object] : byId_)
    if (id == fileId) return object;
  return nullptr;
}

Component* SceneReadContext::FindComponent(std::string_view fileId, std::string_view typeName) const {
  SceneObject* object = FindObject(fileId);
  return object != nullptr ? object->GetComponent(typeName) : nullptr;
}

// `pending` points into `roots` and at the new components, so the descriptions must stay unchanged
// until the second loop ends.
std::vector<SceneObject*> SceneBuilder::Build(const std::vector<ObjectDescription>& roots) {
  std::vector<Pending> pending;
  std::vector<SceneObject*> built;
  built.reserve(roots.size());
  for (const ObjectDescription& d : roots) built.push_back(&Make(d, pending));
  // Settings are read once every object exists, so references within the file resolve.
  const ComponentRegistry& registry = EngineState::Get().registry;
  for (const Pending& p : pending) {
    const ComponentRegistry::Entry* entry = registry.Find(p.description->type);
    if (entry == nullptr || !entry->read) continue;
    try {
      // A reader that throws leaves the component attached, with whatever it had set so far.
      entry->read(*p.component, p.description->settings, context_);
    } catch (const std::exception& e) {
      Debug::LogError("Scene '" + context_.origin_ + "': the settings of '" + p.component->ToString() +
                          "' could not be read: " + e.what(),
                      p.component);
    } catch (...) {
      Debug::LogError(
          "Scene '" + context_.origin_ + "': the settings of '" + p.component->ToString() + "' could not be read.",
          p.component);
    }
  }
  return built;
}

// Builds one object and, by recursion, its subtree. Components are queued in file order, an
// object's own before its children's, which is also the order their settings are read in.
SceneObject& SceneBuilder::Make(const ObjectDescription& d, std::vector<Pending>& pending) {
  SceneObject& object = SceneObject::CreateDetached(d.name);
  object.SetActive(d.active);
  object.SetLayer(d.layer);
  // Objects without an id are left out of the lookup, so no reference can reach them through it.
  if (!d.fileId.empty()) context_.byId_.emplace_back(d.fileId, &object);
  const ComponentRegistry& registry = EngineState::Get().registry;
  for (const ComponentDescription& c : d.components) {
    const ComponentRegistry::Entry* entry = registry.Find(c.type);
    if (entry == nullptr) {
      Debug::LogError("Scene '" + context_.origin_ + "': object '" + d.name + "' has a component of unknown type '" +
                      c.type + "'; it is left out.");
      continue;
    }
    try {
      std::unique_ptr<Component> component = entry->make();
      // Set before attaching, so AddComponent already sees the described enabled state.
      component->SetEnabled(c.enabled);
      Component& added = object.AddComponent(std::move(component));
      pending.push_back({&added, &c});
    } catch (const std::exception& e) {
      Debug::LogError("Scene '" + context_.origin_ + "': component '" + c.type + "' of object '" + d.name +
                      "' could not be made: " + e.what());
    }
  }
  // After the components, so a replacing transform type takes these values too.
  Transform& transform = object.GetTransform();
  transform.SetLocalPosition(d.position);
  transform.SetLocalRotation(d.rotation);
  transform.SetLocalScale(d.scale);
  for (const ObjectDescription& child : d.children) {
    SceneObject& made = Make(child, pending);
    // By now the child has its own components, local values and descendants; it is attached last.
    made.GetTransform().SetParent(&transform, false);
  }
  return object;
}

}  // namespace Engine
