#pragma once
// What the host itself calls in a domain, looked up once right after the facades load and reset before the
// domain unloads (`valid` tells which). Nothing else in the system looks these up by name.

#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/mono_fwd.h"

namespace Runtime {

class Class;
class Method;
class Field;

struct HostCache {
  bool valid = false;

  // Images of the facade assemblies: a hook implemented in one of them is the native base's, not an override.
  std::vector<MonoImage*> facadeImages;

  // Engine.Internal.HostSupport and the helpers the host calls on it.
  Class* hostSupport = nullptr;
  Method* describeException = nullptr;  // string[] DescribeException(Exception): the chain, flattened
  Method* messageText = nullptr;        // string MessageText(object): culture-free text of a log message
  Method* addData = nullptr;            // void AddData(Exception, string, string): native error data

  // Engine.Object, the base of engine-object wrappers, with the field holding the packed engine id.
  Class* engineObject = nullptr;
  Field* objectId = nullptr;

  // Engine.Component and Engine.ScriptComponent, with the field holding the native adaptor's address.
  Class* component = nullptr;
  Class* scriptComponent = nullptr;
  Field* nativeHandle = nullptr;

  // The mirrored value structs by managed name ("Engine.Vector3").
  std::unordered_map<std::string_view, Class*> mirrors;

  bool IsFacadeImage(MonoImage* image) const;
  Class* Mirror(std::string_view managedName) const;
  void Reset() { *this = HostCache{}; }
};

}  // namespace Runtime

namespace Runtime {
class Domain;
// Looks everything up in a domain whose facades have just loaded. Throws Engine::Exception
// (System.TypeLoadException) when the engine facade lacks a member the host needs, or when a mirrored
// struct's size differs from its C++ twin.
HostCache BuildHostCache(const Domain& domain);
}  // namespace Runtime
