/*
 * Turns a managed exception object into a native exception with its inner chain. A managed helper
 * flattens the exception into one string array, which is parsed into a list of parts, outermost
 * first; when that yields nothing, a single part is read directly from the object. The native
 * chain is then built from the innermost part outwards, because an exception takes its inner one
 * at construction. Building moves the strings out of the parts, so the list can be used only once.
 */
#include "runtime/managed_exception.h"

#include <optional>
#include <vector>

#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/method.h"
#include "runtime/mono_api.h"
#include "runtime/thread_attach.h"

namespace Runtime {

namespace {

struct Part {
  std::string type;
  std::string message;
  std::string trace;
  std::vector<Engine::Exception::DataEntry> data;
};

// Keeps a null item (nullopt) apart from an empty string, so that a null Data value stays none;
// fields that need plain text use value_or on the result.
std::optional<std::string> Text(MonoArray* array, uintptr_t index) {
  MonoString* s = mono_array_get(array, MonoString*, index);
  if (!s) return std::nullopt;
  detail::MonoText text(mono_string_to_utf8(s));
  return text ? std::string(text.get()) : std::string();
}

// The chain as the facade's helper flattens it: per exception its type, message, trace, the number of data
// entries, then key and value of each.
std::vector<Part> ReadChain(const Domain& domain, MonoObject* exception) {
  std::vector<Part> chain;
  const Method* describe = domain.Cache().describeException;
  // An empty chain tells FromObject to fall back to Minimal, here and after a failed call below.
  if (!domain.Cache().valid || !describe) return chain;
  DomainScope scope(domain);
  void* args[] = {exception};
  MonoObject* failure = nullptr;
  auto* array = reinterpret_cast<MonoArray*>(mono_runtime_invoke(describe->Raw(), nullptr, args, &failure));
  if (failure || !array) return chain;
  uintptr_t length = mono_array_length(array), i = 0;
  auto next = [&]() -> std::optional<std::string> { return i < length ? Text(array, i++) : std::nullopt; };
  // A record has four fixed items plus two per data entry: with two entries it takes 4 + 2 * 2 = 8
  // items, so the next record starts 8 further on. A tail shorter than four items is ignored.
  while (i + 4 <= length) {
    Part part;
    part.type = next().value_or("");
    part.message = next().value_or("");
    part.trace = next().value_or("");
    // Text that is no number makes std::stoi throw; FromObject catches that and uses Minimal
    // instead.
    int count = std::stoi(next().value_or("0"));
    for (int d = 0; d < count && i + 2 <= length; ++d) {
      // The key is read in its own statement because the order in which function arguments are
      // evaluated is unspecified; two next() calls in one argument list could swap key and value.
      std::string key = next().value_or("");
      part.data.emplace_back(std::move(key), next());
    }
    chain.push_back(std::move(part));
  }
  return chain;
}

// Without the facade's helper (an exception of the root domain, or one thrown while a domain unloads): the
// class name and the message field, read without running managed code.
Part Minimal(MonoObject* exception) {
  Part part;
  MonoClass* klass = mono_object_get_class(exception);
  part.type = detail::ClassFullName(klass);
  // Looked up on System.Exception itself, so a field of the same name in a derived class cannot be
  // picked instead.
  if (MonoClassField* field = mono_class_get_field_from_name(mono_get_exception_class(), "_message")) {
    MonoString* message = nullptr;
    mono_field_get_value(exception, field, &message);
    if (message) {
      detail::MonoText text(mono_string_to_utf8(message));
      if (text) part.message = text.get();
    }
  }
  return part;
}

}  // namespace

ManagedException ManagedException::FromObject(ObjectRef exception) {
  if (!exception)
    return ManagedException("System.NullReferenceException", "A null exception reached native code.", nullptr);
  std::vector<Part> chain;
  Domain* domain = nullptr;
  try {
    EnsureThreadAttached();
    domain = Domain::FromRaw(mono_object_get_domain(exception.Raw()));
    if (domain) chain = ReadChain(*domain, exception.Raw());
  } catch (...) {
    chain.clear();
  }
  // From here on chain[0] exists, which the code below relies on.
  if (chain.empty()) chain.push_back(Minimal(exception.Raw()));

  std::shared_ptr<const Engine::Exception> inner;
  // Visits the inner parts from last to first: with three parts i is 2, then 1. Part 0 is built
  // after the loop because it alone gets the object handle. With one part the loop does not run
  // and inner stays null.
  for (std::size_t i = chain.size(); i-- > 1;) {
    ManagedException e(std::move(chain[i].type), std::move(chain[i].message), inner);
    for (auto& [key, value] : chain[i].data) e.SetData(std::move(key), std::move(value));
    if (!chain[i].trace.empty()) e.SetData(std::string(StackTraceKey), std::move(chain[i].trace));
    inner = std::make_shared<const ManagedException>(std::move(e));
  }
  ManagedException outer(std::move(chain[0].type), std::move(chain[0].message), inner);
  for (auto& [key, value] : chain[0].data) outer.SetData(std::move(key), std::move(value));
  if (!chain[0].trace.empty()) outer.SetData(std::string(StackTraceKey), std::move(chain[0].trace));
  if (domain) {
    // The handle is optional: if it cannot be made, the exception keeps its texts and Object()
    // gives null.
    try {
      outer.object_ = std::make_shared<const GcHandle>(GcHandle::Strong(exception));
    } catch (...) {
    }
  }
  return outer;
}

std::string ManagedException::ManagedStackTrace() const { return DataValue(StackTraceKey).value_or(""); }

}  // namespace Runtime
