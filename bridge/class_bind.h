#pragma once
// ClassBind: the component that binds managed classes onto its scene object without native code. Each entry
// of scriptsToBind names a class; the binding passes (ClassBindMgr) create its instance in an adaptor
// component on this object (AddClass), write the stored member values into it (SetVal) and wake and enable
// it (Active), which also removes this component at the end of the frame. Interpreted code may call
// AddClass and Active itself, with ClassData objects of its own (ManagedEntry).
//
//   AddClass   the class by full name in the game's domain; missing → logged, none. A script component
//              class gets the adaptor of its native base (AdaptorFactories) when it derives from one, else a
//              HotComponentAdapter; its instance is made without constructor, bound, then constructed. Any
//              other class is constructed first and hosted by a ClassBindPlainAdapter (a KBehaviour also gets
//              `_sceneObject`). The adaptor is added disabled.
//   SetVal     every member value in order (bridge/class_bind_values.h); one failing value skips only itself
//   Active     not activeAfter: only Remove. Else a warning when fields exist but none was written, then the
//              adaptor's wake-up handler, enable, Activated, Remove
//
// Errors go through Log::PrintError and begin with "自动绑定" + the object's name + "出错：".
//
// Settings (scene file, registered as "Kavra.Core.ClassBind"): see bridge/class_bind_settings.h.
//
// @warning Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/class_data.h"
#include "engine/component.h"
#include "runtime/gc_handle.h"
#include "runtime/object_ref.h"

namespace Kavra::Core {

class ClassBind final : public Engine::Clonable<ClassBind> {
 public:
  static constexpr std::string_view kTypeName = "Kavra.Core.ClassBind";

  ClassBind() = default;
  // Copies the stored entries; run-time state starts afresh.
  ClassBind(const ClassBind& other);
  ~ClassBind() override;

  // The classes to bind, in binding order; none entries are skipped.
  std::vector<std::optional<ClassData>> scriptsToBind;

  // ClassBindMgr::DoBind(*this).
  void BindSelf();
  // The created instance; null when the class is missing or its adaptor does not exist.
  // @warning Keep the result on the stack.
  Runtime::ObjectRef AddClass(ClassData& classData);
  void SetVal(ClassData& classData);
  void Active(ClassData& classData);
  // Destroys this component at the end of the frame.
  void Remove();

  // "自动绑定" + name + "出错：".
  std::string ErrorPrefix() const;
  // The native entry that stands for a ClassData object built by interpreted code, made on first use.
  ClassData& ManagedEntry(Runtime::ObjectRef managedClassData);

  void RemapReferences(const Engine::CloneMap& map) override;

 protected:
  void OnDestroyed() override;

 private:
  struct Managed {
    Runtime::GcHandle key;  // weak: the interpreted ClassData object
    std::unique_ptr<ClassData> entry;
  };
  std::vector<Managed> managed_;
};

}  // namespace Kavra::Core
