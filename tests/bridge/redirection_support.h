/*
 * Runs managed fixture code by name and reads back what that code recorded. A test turns engine
 * objects into managed ones with Face, hands them to Call, and compares the text from Traced.
 * Lookups go through the domain of the base class, which the constructor prepares before any call
 * is made.
 */
#pragma once
// The redirection tests' ground: the class-binding world with the dispatcher running, game code of the
// fixture called by name (HotUpdateScripts.Redirections.Calls) and its trace.

#include <initializer_list>
#include <string>

#include "bridge/class_bind_engine_objects.h"
#include "bridge/class_bind_support.h"
#include "runtime/arg.h"
#include "runtime/managed_exception.h"
#include "runtime/managed_values.h"

namespace KavraTest {

class RedirectionWorld : public ClassBindWorld {
 protected:
  RedirectionWorld() {
    StartBinding();
    // Clearing comes last, so a test starts without anything the start-up recorded.
    Trace("Clear");
  }

  Runtime::ObjectRef Call(const std::string& method, std::initializer_list<Runtime::Arg> args = {}) const {
    // Overloads are told apart by the number of arguments alone.
    Runtime::Method* found =
        Type("HotUpdateScripts.Redirections.Calls").FindMethod(method, static_cast<int>(args.size()));
    if (found == nullptr) throw std::runtime_error("no call " + method);
    return found->Invoke(nullptr, args);
  }
  Runtime::ObjectRef Trace(const std::string& method) const {
    return Type("HotUpdateScripts.Redirections.Trace").FindMethod(method, 0)->Invoke(nullptr, {});
  }
  std::string Traced() const { return Trace("Joined").Utf8(); }

  Runtime::ObjectRef Face(Engine::Object& object) const {
    return Kavra::Core::ClassBindEngineObjects::Wrap(*domain, &object);
  }
  Runtime::ObjectRef TypeObject(const std::string& name) const { return Runtime::TypeObjectOf(Type(name)); }
  int Length(Runtime::ObjectRef array) const {
    // The property is found on the base class of arrays, so one lookup serves every element type.
    return domain->CoreClass("System.Array")->FindProperty("Length")->Get(array).Unbox<int32_t>();
  }
  int FieldInt(Runtime::ObjectRef instance, const std::string& field) const {
    return domain->ClassOf(instance).FindField(field)->GetValue<int32_t>(instance);
  }
};

}  // namespace KavraTest
