// Native side of the fixture's Probe class.

#include <new>
#include <stdexcept>

#include "engine/color.h"
#include "engine/exception.h"
#include "engine/layer_mask.h"
#include "engine/matrix4x4.h"
#include "engine/rect.h"
#include "engine/vector3.h"
#include "runtime/fixture_support.h"
#include "runtime/icall.h"
#include "runtime/managed_delegate.h"

namespace Runtime::Testing {

namespace {

// Not owned. It is null until SetDomainUnderTest is called, and UnloadCurrentDomain uses it
// directly, so a test must set it before managed code makes that call.
Domain* g_domainUnderTest = nullptr;

// Destroyed when the native frames of a failing call unwind; proves they do before managed code resumes.
struct UnwindWitness {
  ~UnwindWitness() { ProbeLog::Record("native frame unwound"); }
};

void Record(std::string what) { ProbeLog::Record(std::move(what)); }

// The witness has to exist before the throw: its destructor then runs while the exception leaves
// this function, which puts the unwinding into the probe log.
void Fail(std::string type, std::string message) {
  UnwindWitness witness;
  throw Engine::Exception(std::move(type), std::move(message));
}

// Builds a two-level error with one data entry. SetData must come before the throw, because the
// throw initialises a separate exception object from the local one.
void FailWithInnerAndData() {
  auto inner = std::make_shared<Engine::Exception>("System.FormatException", "bad digits");
  Engine::Exception error("System.InvalidOperationException", "parse failed", inner);
  error.SetData("key", "value");
  throw error;
}

// Kinds 0 and 1 throw classes derived from std::logic_error, the class of kind 3. They only keep
// their own managed types if the translation tests the derived classes first.
void FailStandard(int32_t kind) {
  switch (kind) {
    case 0: throw std::invalid_argument("bad argument");
    case 1: throw std::out_of_range("index 7");
    case 2: throw std::bad_alloc();
    case 3: throw std::logic_error("wrong state");
    case 4: throw std::runtime_error("runtime trouble");
    // An int is no std::exception, so this covers a throw without type name or message. Kinds
    // outside 0 to 4 all end here.
    default: throw 42;
  }
}

// Nothing is caught here, so an exception from the managed callback passes through this native
// frame on its way back to the managed caller.
void CallBack(ObjectRef action) {
  ManagedDelegate<void()> callback(action);
  callback();
}

// Runs as an internal call, so managed code is still on the stack when Unload is tried. A refusal
// comes back as "type|message" text rather than as an exception, which lets the caller compare it.
std::string UnloadCurrentDomain() {
  try {
    g_domainUnderTest->Unload();
    return "unloaded";
  } catch (const Engine::Exception& e) {
    return e.Type() + "|" + e.Message();
  }
}

Engine::Vector3 EchoVector3(Engine::Vector3 v, float add) { return {v.x + add, v.y + add, v.z + add}; }
// The transpose differs from its input unless the matrix is symmetric, so handing the argument
// back untouched would show.
Engine::Matrix4x4 EchoMatrix(Engine::Matrix4x4 m) { return m.Transpose(); }
// Each field of the three structs feeds one channel of the result, so a misplaced argument changes
// it. With alpha 1, height 4 and mask 8 the returned alpha is 13.
Engine::Color EchoColor(Engine::Color c, Engine::Rect r, Engine::LayerMask mask) {
  return {c.r + r.x, c.g + r.y, c.b + r.width, c.a + r.height + static_cast<float>(mask.value)};
}
bool Negate(bool value) { return !value; }

}  // namespace

// Stores the bare pointer; the caller keeps the domain alive for as long as managed code may ask
// for the unload.
void SetDomainUnderTest(Domain* domain) { g_domainUnderTest = domain; }

// The strings are the method names on the managed Probe class and must match its declarations.
// RuntimeEnvironment calls this before it starts the host.
void RegisterProbeIcalls(IcallRegistry& registry) {
  registry.Add("HotUpdateScripts.Probe", {
                                             Icall<&Record>("Record"),
                                             Icall<&Fail>("Fail"),
                                             Icall<&FailWithInnerAndData>("FailWithInnerAndData"),
                                             Icall<&FailStandard>("FailStandard"),
                                             Icall<&CallBack>("CallBack"),
                                             Icall<&UnloadCurrentDomain>("UnloadCurrentDomain"),
                                             Icall<&EchoVector3>("EchoVector3"),
                                             Icall<&EchoMatrix>("EchoMatrix"),
                                             Icall<&EchoColor>("EchoColor"),
                                             Icall<&Negate>("Negate"),
                                         });
}

}  // namespace Runtime::Testing
