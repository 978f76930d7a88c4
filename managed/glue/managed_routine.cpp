/*
 * Drives an engine routine from a managed enumerator. The constructor takes a strong handle and
 * builds a Calls table of thunks, classes and fields for the enumerator's domain; MoveNext and
 * Current then work from that table. The engine advances with MoveNext, and Current translates the
 * yielded object into an Engine::Yield that says when to resume. When the handle reads null,
 * MoveNext reports the end.
 */
#include "managed/glue/managed_routine.h"

#include <string>

#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/member.h"
#include "runtime/method.h"
#include "runtime/thunk.h"

namespace Kavra::Facade {

using Runtime::ObjectRef;

// What a routine calls in its domain, found once per routine (the lookups themselves are memoised).
struct ManagedRoutine::Calls {
  Runtime::Thunk<bool(ObjectRef)> moveNext;
  Runtime::Thunk<ObjectRef(ObjectRef)> current;
  const Runtime::Domain* domain = nullptr;
  Runtime::Class* enumeratorInterface = nullptr;
  Runtime::Class* handleClass = nullptr;
  Runtime::Field* handleId = nullptr;
  struct Wait {
    Runtime::Class* klass = nullptr;
    Runtime::Field* seconds = nullptr;
  } gameSeconds, realSeconds, fixedStep, endOfFrame;

  // The two helper methods are required and their absence throws. The handle class and the wait
  // classes are optional: one that is not found stays null and matches nothing in Current.
  explicit Calls(const Runtime::Domain& d) : domain(&d) {
    Runtime::Class* manager = d.FindClass("Kavra.Core.CoroutineMgr");
    Runtime::Method* step = manager ? manager->FindMethod("MoveNextOf", 1) : nullptr;
    Runtime::Method* read = manager ? manager->FindMethod("CurrentOf", 1) : nullptr;
    if (step == nullptr || read == nullptr)
      throw Engine::Exception("System.TypeLoadException",
                              "The framework facade has no Kavra.Core.CoroutineMgr helpers.");
    moveNext = Runtime::Thunk<bool(ObjectRef)>(*step);
    current = Runtime::Thunk<ObjectRef(ObjectRef)>(*read);
    enumeratorInterface = d.CoreClass("System.Collections.IEnumerator");
    handleClass = d.FindClass("Kavra.Core.RoutineHandle");
    if (handleClass) handleId = handleClass->FindField("id");
    auto wait = [&d](const char* name, bool timed) {
      Wait w;
      w.klass = d.FindClass(name);
      if (w.klass && timed) w.seconds = w.klass->FindField("seconds");
      // A timed wait without its field counts as absent, so Current never reads seconds through a
      // null field; such an object resumes on the next frame.
      if (timed && !w.seconds) w.klass = nullptr;
      return w;
    };
    gameSeconds = wait("Engine.WaitGameSeconds", true);
    realSeconds = wait("Engine.WaitRealSeconds", true);
    fixedStep = wait("Engine.WaitPhysicsStep", false);
    endOfFrame = wait("Engine.WaitEndOfFrame", false);
  }
};

ManagedRoutine::ManagedRoutine(ObjectRef enumerator) {
  if (enumerator.IsNull()) throw Engine::Exception::NullReference("A routine needs an enumerator.");
  enumerator_ = Runtime::GcHandle::Strong(enumerator);
  const Runtime::Domain* domain = enumerator_.Owner();
  if (domain == nullptr) throw Engine::Exception::InvalidOperation("The enumerator's domain is not loaded.");
  auto calls = std::make_shared<Calls>(*domain);
  if (!calls->enumeratorInterface || !calls->enumeratorInterface->IsAssignableFrom(domain->ClassOf(enumerator)))
    throw Engine::Exception::Argument(enumerator.ClassName() + " is no System.Collections.IEnumerator.");
  // Stored after the type check, so a constructed routine has a table with a usable
  // enumeratorInterface, which Current relies on.
  calls_ = std::move(calls);
}

ManagedRoutine::~ManagedRoutine() = default;

bool ManagedRoutine::MoveNext() {
  ObjectRef self = enumerator_.Target();
  if (self.IsNull()) return false;  // its domain unloaded
  // The null is the receiver, as the helper is called without one; the enumerator goes in as its
  // argument.
  return calls_->moveNext(nullptr, self);
}

Engine::Yield ManagedRoutine::Current() const {
  ObjectRef self = enumerator_.Target();
  if (self.IsNull()) return Engine::Yield::NextFrame();
  ObjectRef yielded = calls_->current(nullptr, self);
  if (yielded.IsNull()) return Engine::Yield::NextFrame();
  const Calls& c = *calls_;
  const Runtime::Class& klass = c.domain->ClassOf(yielded);
  // The nested routine takes its own handle on the yielded enumerator and builds its own Calls.
  if (c.enumeratorInterface->IsAssignableFrom(klass))
    return Engine::Yield::Nested(std::make_shared<ManagedRoutine>(yielded));
  // This needs the exact class, while the waits below also accept derived classes.
  if (c.handleClass && &klass == c.handleClass)
    return Engine::Yield::Await(Engine::RoutineHandle{c.handleId->GetValue<uint64_t>(yielded)});
  auto is = [&klass](const Calls::Wait& w) { return w.klass != nullptr && w.klass->IsAssignableFrom(klass); };
  // The delay is read from the object at this moment: a seconds field of 2.5 gives
  // GameSeconds(2.5).
  if (is(c.gameSeconds)) return Engine::Yield::GameSeconds(c.gameSeconds.seconds->GetValue<float>(yielded));
  if (is(c.realSeconds)) return Engine::Yield::RealSeconds(c.realSeconds.seconds->GetValue<float>(yielded));
  if (is(c.fixedStep)) return Engine::Yield::FixedStep();
  if (is(c.endOfFrame)) return Engine::Yield::EndOfFrame();
  return Engine::Yield::NextFrame();
}

}  // namespace Kavra::Facade
