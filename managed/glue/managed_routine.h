#pragma once
// ManagedRoutine: an engine routine driven by a managed System.Collections.IEnumerator.
//
// MoveNext and Current go through the enumerator's interface (the facade's helpers call them as C# does),
// since compilers implement them as explicit interface members whose names a lookup by name would miss.
// What a step yields decides when the routine resumes:
//   null                              the next frame
//   an IEnumerator                    a nested routine, started at once; this one resumes when it finishes
//   a Kavra.Core.RoutineHandle        that routine's end
//   Engine.WaitGameSeconds            game seconds      } each with a float field "seconds"
//   Engine.WaitRealSeconds            real seconds      }
//   Engine.WaitPhysicsStep            the next physics step
//   Engine.WaitEndOfFrame             the end of the frame
//   anything else                     the next frame
// Once the enumerator's domain unloads the routine ends; nothing is called into unloaded code.

#include <memory>

#include "engine/routine.h"
#include "runtime/gc_handle.h"
#include "runtime/object_ref.h"

namespace Kavra::Facade {

class ManagedRoutine final : public Engine::Routine {
 public:
  // Throws Engine::Exception (System.ArgumentException) when `enumerator` is no IEnumerator, and
  // System.NullReferenceException for null.
  explicit ManagedRoutine(Runtime::ObjectRef enumerator);
  ~ManagedRoutine() override;

  bool MoveNext() override;
  Engine::Yield Current() const override;

  const Runtime::GcHandle& Enumerator() const { return enumerator_; }

 private:
  struct Calls;
  Runtime::GcHandle enumerator_;
  std::shared_ptr<const Calls> calls_;
};

}  // namespace Kavra::Facade
