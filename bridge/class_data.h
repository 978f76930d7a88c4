#pragma once
// ClassData: one managed class that a class-binding component (ClassBind) binds onto its scene object, with
// the member values to write into the instance; FieldList, the ordered list of those values.
//
// Stored (scene file or interpreted code): classNamespace, className, activeAfter, fields. Run time (never
// stored, reset in copies): the flags the binding passes set, in order Added → BoundData → Activated, and
// the adaptor hosting the instance. Each pass only handles entries whose flag for it is still false, so an
// entry is never created twice.
//
// @warning Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "bridge/class_field.h"
#include "engine/component.h"
#include "engine/object_ref.h"

namespace Runtime {
class Class;
}

namespace Kavra::Core {

class IHotAdaptor;

using FieldList = std::vector<ClassField>;

class ClassData {
 public:
  ClassData() = default;
  // A copy of the stored part only; the run-time part starts afresh.
  ClassData(const ClassData& other);
  ClassData& operator=(const ClassData& other);
  ClassData(ClassData&&) = default;
  ClassData& operator=(ClassData&&) = default;

  std::string classNamespace = "HotUpdateScripts";  // empty: the global namespace
  std::string className;
  bool activeAfter = true;  // whether the activation pass wakes and enables the adaptor
  FieldList fields;

  // Run time.
  bool BoundData = false;                            // at least one member value was converted in the latest value pass
  bool Added = false;                                // the instance and its adaptor exist
  bool Activated = false;                            // the adaptor was woken and enabled
  Engine::ObjectRef<Engine::Component> ClrInstance;  // the adaptor component; none once it is destroyed
  // The adaptor as hosting interface; null when there is none (any more).
  IHotAdaptor* Adaptor() const;
  // ClrInstance = `adaptor`, which is `hot` as hosting interface.
  void SetAdaptor(Engine::Component& adaptor, IHotAdaptor& hot);
  // The class of the hosted instance; null when there is no adaptor or it hosts nothing.
  const Runtime::Class* ClassType() const;

  // classNamespace + "." + className, or className alone for the global namespace: the full name the
  // domain knows the class by.
  std::string GetClassTypeName() const;
  // The same name appended to `to`, for look-ups that reuse one buffer.
  void AppendClassTypeName(std::string& to) const;
  // fields[index] remembers the class it belongs to (Engine::Exception System.ArgumentOutOfRangeException
  // for a bad index).
  void SetFieldEleType(int index);

  // Inspector choice lists over the classes of the game's assembly in Tools::Domain(): the distinct
  // namespaces (with "" first, ordinal order), and the classes of classNamespace (names without it).
  static std::vector<std::string> Namespace();
  std::vector<std::string> Classes() const;

 private:
  // Adaptor() of the component it was last asked about.
  mutable Engine::ObjectId adaptorOf_;
  mutable IHotAdaptor* adaptor_ = nullptr;
};

}  // namespace Kavra::Core
