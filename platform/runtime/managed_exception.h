#pragma once
// A managed exception that reached native code, as an Engine::Exception.
//
// It carries the managed type's full name, the message, the exception's Data entries (values as text, none
// for null) and its inner chain, each inner exception a ManagedException too. The managed stack trace is the
// Data value under "StackTrace", where the framework's logger looks for runtime traces to merge into its
// report; the native stack-trace text stays empty so the trace is not printed twice.

#include <memory>
#include <string>
#include <string_view>

#include "engine/exception.h"
#include "runtime/gc_handle.h"
#include "runtime/object_ref.h"

namespace Runtime {

class ManagedException : public Engine::Exception {
 public:
  static constexpr std::string_view StackTraceKey = "StackTrace";
  // Longest inner chain read (the facade's helper stops there); deeper exceptions are dropped.
  static constexpr int MaxInnerDepth = 32;

  // Reads everything from the managed exception object. Never throws: a part that cannot be read is left
  // empty.
  // @warning Call on an attached thread, with `exception` on the stack (see ObjectRef).
  static ManagedException FromObject(ObjectRef exception);

  // The managed stack trace ("  at Ns.Type.Method () [0x00000] in File.cs:12" lines); empty when none.
  std::string ManagedStackTrace() const;
  // The managed exception object, while its domain is loaded; null afterwards. Internal calls rethrow it
  // as it is when the exception passes back into managed code.
  ObjectRef Object() const { return object_ ? object_->Target() : ObjectRef(); }

 private:
  ManagedException(std::string type, std::string message, std::shared_ptr<const Engine::Exception> inner)
      : Engine::Exception(std::move(type), std::move(message), std::move(inner)) {}

  std::shared_ptr<const GcHandle> object_;
};

}  // namespace Runtime
