/*
 * Turns C++ exceptions into managed exception objects of the current domain.
 * ManagedExceptionFromCurrent rethrows the exception being handled to sort it by type, then reuses
 * the original managed object or makes a new one. An Engine::Exception goes through FromEngine,
 * which builds its inner chain before the outer object; Build does the construction, and Plain
 * supplies a bare System.Exception when that fails. SetPendingException is a separate, last step
 * that hands the result to the runtime.
 */
#include "runtime/native_error.h"

#include <new>
#include <stdexcept>
#include <system_error>
#include <typeinfo>

#include "runtime/assembly.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/managed_exception.h"
#include "runtime/method.h"
#include "runtime/mono_api.h"

namespace Runtime {

namespace {

MonoClass* ExceptionBase() { return mono_get_exception_class(); }

bool IsException(MonoClass* klass) {
  return klass && (klass == ExceptionBase() || mono_class_is_subclass_of(klass, ExceptionBase(), false));
}

// The class of an exception type name: the core library first, then the current domain's assemblies.
MonoClass* FindExceptionClass(std::string_view fullName) {
  std::string name(fullName), ns;
  // Splits at the last dot: "System.IO.IOException" gives the namespace "System.IO" and the name
  // "IOException". A name without a dot keeps an empty namespace.
  if (auto dot = name.rfind('.'); dot != std::string::npos) {
    ns = name.substr(0, dot);
    name = name.substr(dot + 1);
  }
  // A class that exists but is no exception, such as System.String, is passed over here and below,
  // so the caller never gets a type that cannot be thrown.
  if (MonoClass* k = mono_class_from_name(mono_get_corlib(), ns.c_str(), name.c_str()); IsException(k)) return k;
  if (Domain* domain = Domain::FromRaw(mono_domain_get()))
    if (Class* k = domain->FindClass(fullName); k && IsException(k->Raw())) return k->Raw();
  return nullptr;
}

// Reference-type fields take the object itself as the "value" to store.
void SetField(MonoObject* object, const char* field, MonoObject* value) {
  if (MonoClassField* f = mono_class_get_field_from_name(ExceptionBase(), field))
    mono_field_set_value(object, f, value);
}

MonoException* Plain(const std::string& message) {
  return mono_exception_from_name_msg(mono_get_corlib(), "System", "Exception", message.c_str());
}

// A new exception of `typeName` with `message` and `inner`, made by the parameterless constructor so that
// every exception type is built the same way whatever its other constructors take.
MonoException* Build(std::string_view typeName, const std::string& message, MonoException* inner) {
  MonoDomain* domain = mono_domain_get();
  MonoClass* klass = FindExceptionClass(typeName);
  if (!klass) klass = ExceptionBase();
  MonoMethod* ctor = mono_class_get_method_from_name(klass, ".ctor", 0);
  if (!ctor) return Plain(message);
  // Allocation does not run a constructor, so the invoke below has to. The message and inner
  // exception are stored after it, or the constructor could overwrite them with its own defaults.
  MonoObject* object = mono_object_new(domain, klass);
  MonoObject* failure = nullptr;
  mono_runtime_invoke(ctor, object, nullptr, &failure);
  if (failure) return Plain(message);
  MonoString* text = mono_string_new_len(domain, message.data(), static_cast<unsigned>(message.size()));
  SetField(object, "_message", reinterpret_cast<MonoObject*>(text));
  if (inner) SetField(object, "_innerException", reinterpret_cast<MonoObject*>(inner));
  return reinterpret_cast<MonoException*>(object);
}

void AddData(MonoException* exception, const Engine::Exception& error) {
  Domain* domain = Domain::FromRaw(mono_domain_get());
  if (!domain || !domain->Cache().valid || !domain->Cache().addData) return;
  for (const auto& [key, value] : error.Data()) {
    MonoString* k = mono_string_new_len(mono_domain_get(), key.data(), static_cast<unsigned>(key.size()));
    // A missing value becomes a managed null, distinct from an empty string.
    MonoString* v =
        value ? mono_string_new_len(mono_domain_get(), value->data(), static_cast<unsigned>(value->size())) : nullptr;
    void* args[] = {exception, k, v};
    // A managed exception from one add is caught here and dropped, so the loop goes on with the
    // next entry and the error being converted is still delivered.
    MonoObject* failure = nullptr;
    mono_runtime_invoke(domain->Cache().addData->Raw(), nullptr, args, &failure);
  }
}

MonoException* FromEngine(const Engine::Exception& error, int depth) {
  MonoException* inner = nullptr;
  // The outermost error has depth 0, so a limit of 2 would keep it and two inner errors and drop
  // the rest.
  if (error.InnerException() && depth < ManagedException::MaxInnerDepth)
    inner = FromEngine(*error.InnerException(), depth + 1);
  MonoException* exception = Build(error.Type(), error.Message(), inner);
  if (!error.Data().empty()) AddData(exception, error);
  return exception;
}

}  // namespace

std::string_view ManagedTypeNameFor(const std::exception& error) noexcept {
  // These types and std::out_of_range derive from std::logic_error, so they must be tested before
  // it; otherwise they would all come out as System.InvalidOperationException.
  if (dynamic_cast<const std::invalid_argument*>(&error) || dynamic_cast<const std::domain_error*>(&error) ||
      dynamic_cast<const std::length_error*>(&error))
    return "System.ArgumentException";
  if (dynamic_cast<const std::out_of_range*>(&error)) return "System.ArgumentOutOfRangeException";
  if (dynamic_cast<const std::logic_error*>(&error)) return "System.InvalidOperationException";
  if (dynamic_cast<const std::bad_alloc*>(&error)) return "System.OutOfMemoryException";
  if (dynamic_cast<const std::bad_cast*>(&error)) return "System.InvalidCastException";
  if (dynamic_cast<const std::overflow_error*>(&error)) return "System.OverflowException";
  if (dynamic_cast<const std::system_error*>(&error)) return "System.IO.IOException";
  return "System.Exception";
}

MonoException* ManagedExceptionFrom(const Engine::Exception& error) noexcept {
  try {
    return FromEngine(error, 0);
  } catch (...) {
    return Plain(error.Message());
  }
}

MonoException* ManagedExceptionFromCurrent() noexcept {
  try {
    // Rethrowing lets the handlers below sort the current exception by type. With no exception
    // being handled, this statement ends the process through std::terminate.
    throw;
  } catch (const ManagedException& e) {
    // The original object when it belongs to this domain: same type, same trace, same identity.
    ObjectRef original = e.Object();
    // An object must not cross into another domain, so an original from elsewhere is rebuilt here
    // from its native copy.
    if (original && mono_object_get_domain(original.Raw()) == mono_domain_get())
      return reinterpret_cast<MonoException*>(original.Raw());
    return ManagedExceptionFrom(e);
  } catch (const Engine::Exception& e) {
    return ManagedExceptionFrom(e);
  } catch (const std::exception& e) {
    // Building can throw too, for instance when a string allocation fails, and an exception
    // leaving this noexcept function would end the process.
    try {
      return Build(ManagedTypeNameFor(e), e.what(), nullptr);
    } catch (...) {
      return Plain("native error");
    }
  } catch (...) {
    return Plain("unknown native error");
  }
}

void SetPendingException(MonoException* exception) noexcept {
  // Passing false leaves an exception that is already pending in place.
  if (exception) mono_runtime_set_pending_exception(exception, false);
}

}  // namespace Runtime
