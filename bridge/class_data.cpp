/*
 * Keeps one entry of a binding: the class it names, its stored fields and the link to the adaptor
 * made for it. SetAdaptor and Adaptor share a pointer cached under the component's id, and
 * ClassType goes through that link to the live instance. Namespace and Classes list the names of
 * the game's classes, both drawing on GameClasses.
 */
#include "bridge/class_data.h"

#include <algorithm>

#include "core/hot_adaptor.h"
#include "core/tools.h"
#include "engine/exception.h"
#include "runtime/assembly.h"
#include "runtime/class.h"
#include "runtime/domain.h"

namespace Kavra::Core {

namespace {

constexpr std::string_view kGameAssembly = "HotUpdateScripts";

// Classes of the game's assembly (interfaces and value types, enums included, are no classes).
std::vector<Runtime::Class*> GameClasses() {
  Runtime::Domain* domain = Tools::Domain();
  Runtime::Assembly* game = domain ? domain->FindAssembly(kGameAssembly) : nullptr;
  std::vector<Runtime::Class*> classes;
  // Without a domain or the assembly the list is empty; Classes then gives nothing and Namespace
  // just the empty name.
  if (game == nullptr) return classes;
  for (Runtime::Class* type : game->Types())
    if (!type->IsInterface() && !type->IsValueType() && type->FullName().find('<') == std::string::npos)
      classes.push_back(type);
  return classes;
}

}  // namespace

// The link to an adaptor is left out, so a copy starts unbound and two entries never share one
// component.
ClassData::ClassData(const ClassData& other)
    : classNamespace(other.classNamespace),
      className(other.className),
      activeAfter(other.activeAfter),
      fields(other.fields) {}

ClassData& ClassData::operator=(const ClassData& other) {
  // The temporary selects the move assignment, which must stay declared: without it this line
  // would call itself without end.
  if (this != &other) *this = ClassData(other);
  return *this;
}

IHotAdaptor* ClassData::Adaptor() const {
  Engine::Component* component = ClrInstance.Get();
  if (component == nullptr) return nullptr;
  // A failed cast is remembered too, as null, so the cast runs once per component.
  if (component->Id() != adaptorOf_) {  // an id never names a later object
    adaptor_ = dynamic_cast<IHotAdaptor*>(component);
    adaptorOf_ = component->Id();
  }
  return adaptor_;
}

// Both arguments must be the same object seen through two types. Id and pointer are set together,
// which spares Adaptor its first cast.
void ClassData::SetAdaptor(Engine::Component& adaptor, IHotAdaptor& hot) {
  ClrInstance = &adaptor;
  adaptorOf_ = adaptor.Id();
  adaptor_ = &hot;
}

const Runtime::Class* ClassData::ClassType() const {
  IHotAdaptor* adaptor = Adaptor();
  const Runtime::Domain* domain = adaptor ? adaptor->HotDomain() : nullptr;
  Runtime::ObjectRef instance = adaptor ? adaptor->HotInstance() : Runtime::ObjectRef();
  return domain != nullptr && instance ? &domain->ClassOf(instance) : nullptr;
}

std::string ClassData::GetClassTypeName() const {
  std::string name;
  AppendClassTypeName(name);
  return name;
}

void ClassData::AppendClassTypeName(std::string& to) const {
  if (!classNamespace.empty()) {
    to += classNamespace;
    to += '.';
  }
  to += className;
}

void ClassData::SetFieldEleType(int index) {
  if (index < 0 || static_cast<size_t>(index) >= fields.size())
    throw Engine::Exception("System.ArgumentOutOfRangeException",
                            "Index was out of range. Must be non-negative and less than the size of the collection.");
  fields[static_cast<size_t>(index)].FieldTypeDef = GetClassTypeName();
}

std::vector<std::string> ClassData::Namespace() {
  std::vector<std::string> names;
  for (Runtime::Class* type : GameClasses()) {
    if (type->FullName().find('(') != std::string::npos || type->Namespace().empty()) continue;
    names.push_back(type->Namespace());
  }
  names.emplace_back();
  // The sort must come first, as std::unique drops only neighbouring duplicates. It also puts the
  // empty name at the front.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::vector<std::string> ClassData::Classes() const {
  std::vector<std::string> names;
  // The dot keeps similar names apart: "A." matches "A.B" but not "AB.C".
  const std::string prefix = classNamespace + ".";
  for (Runtime::Class* type : GameClasses()) {
    if (type->IsEnum()) continue;
    const std::string& full = type->FullName();
    if (classNamespace.empty()) {
      // Without a namespace, only names free of '.' and '+' are listed.
      if (type->Namespace().empty() && full.find_first_of(".+") == std::string::npos) names.push_back(full);
    } else if (full.starts_with(prefix)) {
      // Names are given relative to the namespace: for "A", the class "A.B.C" is listed as "B.C".
      std::string name = full;
      for (size_t at = name.find(prefix); at != std::string::npos; at = name.find(prefix, at))
        name.erase(at, prefix.size());
      names.push_back(std::move(name));
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace Kavra::Core
