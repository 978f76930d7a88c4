/*
 * Turns the type and method names stored in a hot event into runtime classes, method lists and
 * boxed argument values. Names are looked up again on each call, so no class pointer is kept
 * between calls. An editing tool goes from Classes to Methods to CheckParam, which reshapes the
 * parameter list to fit the chosen method. At play time ResolveReferences turns stored paths into
 * objects, and it has to run before GetVal for an engine-typed argument whose object is still only
 * a path.
 */
#include "game/ui/hot_event.h"

#include <algorithm>

#include "bridge/class_bind_engine_objects.h"
#include "core/const_mgr.h"
#include "core/tools.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/host_cache.h"
#include "runtime/marshal.h"

namespace Kavra::Zell::Runtime::Core {

namespace {

using Kavra::Core::ConstMgr;
using Kavra::Core::Tools;

template <size_t N>
bool In(const std::array<std::string_view, N>& table, const std::string& name) {
  return std::find(table.begin(), table.end(), name) != table.end();
}

bool TakesOne(const HotEventSupport::MethodInfo& method, std::string_view type) {
  return method.parameters.size() == 1 && method.parameters[0].type == type;
}

// Box is given no domain, so the scope has to be open around it to tie the new object to the
// wanted one.
template <class T>
::Runtime::ObjectRef Boxed(const ::Runtime::Domain& domain, const T& value) {
  ::Runtime::DomainScope scope(domain);
  return ::Runtime::Marshal::Box(value);
}

// An empty path counts as success, since nothing is left to resolve. The path is cleared only once
// assign has accepted the object, so after a failure it stays and a later call tries again.
bool Resolve(Kavra::Core::ObjectReference& path, const Engine::SceneObject& from, auto assign) {
  if (path.IsEmpty()) return true;
  Engine::Object* found = path.Resolve(from);
  if (found == nullptr) return false;
  if (!assign(found)) return false;
  path = {};
  return true;
}

}  // namespace

bool Parameter::IsSystemType() const { return In(ConstMgr::SystemTypes, Type); }

bool Parameter::IsBuiltInType() const { return In(ConstMgr::BuiltInTypes, Type); }

bool Parameter::IsEngineType() const {
  // The text test only spares the lookup for names that cannot match. The image check decides, so
  // a game class whose name merely contains the engine's name is turned down.
  if (Type.find(ConstMgr::EngineName) == std::string::npos) return false;
  const ::Runtime::Class* type = Tools::GetHotType(Type);
  return type != nullptr && type->Owner().Cache().IsFacadeImage(type->Image());
}

std::optional<std::vector<std::string>> Parameter::EnumVal() const {
  return Type.empty() ? std::nullopt : Tools::GetEnumAllNames(Tools::GetHotType(Type));
}

// GetVal reads the number and not the name, so this has to run after enumVal changes, or the
// previous member is still passed. An empty or unknown Type leaves the number as it was.
void Parameter::SetEnumVal() {
  const ::Runtime::Class* type = Type.empty() ? nullptr : Tools::GetHotType(Type);
  if (type != nullptr && type->IsEnum()) enumActualVal = Tools::GetEnumValueAsNumber(type, enumVal);
}

::Runtime::ObjectRef Parameter::GetVal() const {
  const ::Runtime::Class* type = Type.empty() ? nullptr : Tools::GetHotType(Type);
  if (type == nullptr) return {};
  const ::Runtime::Domain& domain = type->Owner();
  // Tested ahead of the system types so that a bool comes from b and the text in value is not
  // parsed for it.
  if (Type == "System.Boolean") return Boxed(domain, b);
  if (type->IsEnum()) return Tools::GetEnumObjectFromNumber(*type, enumActualVal);
  if (IsSystemType()) return Tools::GetPrimitiveFromString(*type, value);
  if (IsBuiltInType()) {
    if (Type == "Engine.Vector2") return Boxed(domain, v2);
    if (Type == "Engine.Vector3") return Boxed(domain, v3);
    if (Type == "Engine.Vector4") return Boxed(domain, v4);
    if (Type == "Engine.Quaternion") return Boxed(domain, q);
    if (Type == "Engine.Matrix4x4") return Boxed(domain, m4);
    if (Type == "Engine.Color") return Boxed(domain, c);
    if (Type == "Engine.Rect") return Boxed(domain, r);
    // Takes whatever built-in type the lines above did not match, so a new name in BuiltInTypes
    // needs its own line before this one, or its argument is boxed from lm.
    return Boxed(domain, lm);
  }
  if (IsEngineType()) {
    Tools::SceneValue found = Tools::GetInstanceFromSceneObject(*type, obj.Get());
    // A managed instance wins over the native object; the native one is wrapped only when no
    // managed handle is held.
    if (found.managed.IsHeld()) return found.managed.Target();
    return Kavra::Core::ClassBindEngineObjects::Wrap(domain, found.native);
  }
  return {};
}

bool HotEventBase::MethodRequirement(const HotEventSupport::MethodInfo&) const { return true; }

// An unset entry gives an empty string instead of being skipped, so index i here is index i in
// scriptsToBind.
std::vector<std::string> HotEventBase::Classes() const {
  std::vector<std::string> names;
  if (const Kavra::Core::ClassBind* bind = classBind.Get())
    for (const std::optional<Kavra::Core::ClassData>& entry : bind->scriptsToBind)
      names.push_back(entry ? entry->GetClassTypeName() : std::string());
  return names;
}

std::vector<std::string> HotEventBase::Methods() const {
  std::vector<std::string> names;
  const ::Runtime::Class* type = className.empty() ? nullptr : Tools::GetHotILType(className);
  if (type == nullptr) return names;
  std::optional<std::vector<HotEventSupport::MethodInfo>> methods =
      HotEventSupport::DeclaredMethods(type->Owner(), className);
  if (!methods) return names;
  // ".ctor" and ".cctor" are the runtime's names for instance and static constructors.
  // MethodRequirement is virtual, so each event class narrows the list itself. Names are not made
  // unique: two accepted overloads give the same name twice.
  for (const HotEventSupport::MethodInfo& method : *methods)
    if (method.name != ".ctor" && method.name != ".cctor" && !method.generic && MethodRequirement(method))
      names.push_back(method.name);
  return names;
}

void HotEventBase::Refresh() {
  RefreshMethod();
  className.clear();
}

void HotEventBase::RefreshMethod() {
  // Without a live binding sceneObject keeps its former value, while the method name is emptied
  // either way.
  if (const Kavra::Core::ClassBind* bind = classBind.Get()) sceneObject = &bind->Owner();
  methodName.clear();
}

// The && stops at a binding path that fails, so sceneObjectPath is then not tried in this call.
bool HotEventBase::ResolveReferences(const Engine::SceneObject& from) {
  return Resolve(classBindPath, from,
                 [this](Engine::Object* o) {
                   auto* bind = dynamic_cast<Kavra::Core::ClassBind*>(o);
                   classBind = bind;
                   return bind != nullptr;
                 }) &&
         Resolve(sceneObjectPath, from, [this](Engine::Object* o) {
           Engine::SceneObject* object = Tools::GetSceneObject(o);
           sceneObject = object;
           return object != nullptr;
         });
}

bool ComplexHotEvent::ResolveReferences(const Engine::SceneObject& from) {
  bool resolved = HotEventBase::ResolveReferences(from);
  // Resolve stands to the left of && so that it runs for each parameter even after an earlier
  // failure. With the operands swapped, the paths behind the first failure would stay unresolved.
  if (complexParameters)
    for (Parameter& p : *complexParameters)
      resolved = Resolve(p.objPath, from,
                         [&p](Engine::Object* o) {
                           p.obj = o;
                           return true;
                         }) &&
                 resolved;
  return resolved;
}

// Entries are matched by position, not by name. With stored types Int32, String, Boolean and a
// method taking (Int32, Single), entry 0 keeps its value and takes the new name, entry 1 is reset
// and becomes Single, and entry 2 is cut off.
void ComplexHotEvent::CheckParam() {
  if (className.empty() || methodName.empty()) return;
  const ::Runtime::Class* type = Tools::GetHotType(className);
  if (type == nullptr) return;
  std::optional<std::vector<HotEventSupport::ParameterInfo>> params =
      HotEventSupport::Parameters(type->Owner(), className, methodName);
  if (!params) return;  // no such method: the stored list stays as it is
  if (!complexParameters) complexParameters.emplace();
  std::vector<Parameter>& list = *complexParameters;
  for (size_t i = 0; i < params->size(); ++i) {
    const HotEventSupport::ParameterInfo& param = (*params)[i];
    if (i >= list.size()) {
      list.push_back({});
    } else if (!list[i].Type.empty() && list[i].Type == param.type) {
      list[i].name = param.name;
      continue;
    } else {
      list[i] = {};
    }
    list[i].Type = param.type;
    list[i].name = param.name;
  }
  // The loop has already grown a short list, so this can only drop surplus entries at the end.
  list.resize(params->size());
}

// Types are filled in first because CheckParam treats an entry with an empty Type as a mismatch
// and replaces it, which would lose its stored value.
void ComplexHotEvent::SetType() {
  if (!className.empty() && !methodName.empty() && complexParameters) {
    const ::Runtime::Class* type = Tools::GetHotType(className);
    std::optional<std::vector<HotEventSupport::ParameterInfo>> params;
    if (type != nullptr) params = HotEventSupport::Parameters(type->Owner(), className, methodName);
    if (params)
      for (size_t i = 0; i < params->size() && i < complexParameters->size(); ++i)
        if ((*complexParameters)[i].Type.empty()) (*complexParameters)[i].Type = (*params)[i].type;
  }
  CheckParam();
}

// The entries have to exist beforehand, since the older texts are dropped in any case. With three
// texts and two entries, two are copied and the third is discarded.
void ComplexHotEvent::CheckVal() {
  if (!parameters) return;
  if (complexParameters)
    for (size_t i = 0; i < parameters->size() && i < complexParameters->size(); ++i)
      (*complexParameters)[i].value = (*parameters)[i];
  parameters.reset();
}

bool DropdownHotEvent::MethodRequirement(const HotEventSupport::MethodInfo& method) const {
  return TakesOne(method, "System.Int32");
}
bool InputFieldHotEvent::MethodRequirement(const HotEventSupport::MethodInfo& method) const {
  return TakesOne(method, "System.String");
}
bool SliderHotEvent::MethodRequirement(const HotEventSupport::MethodInfo& method) const {
  return TakesOne(method, "System.Single");
}
bool ToggleHotEvent::MethodRequirement(const HotEventSupport::MethodInfo& method) const {
  return TakesOne(method, "System.Boolean");
}

}  // namespace Kavra::Zell::Runtime::Core
