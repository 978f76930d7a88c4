#pragma once
// Managed values that internal calls take or give beyond plain objects: type objects, typed arrays and
// member-wise copies.
//
// @warning Call on an attached thread; keep every ObjectRef on the stack.

#include <span>

#include "runtime/object_ref.h"

namespace Runtime {

class Class;
class Domain;

// The Domain the calling thread is in; null in the root domain.
Domain* CurrentDomain();
// The class a System.Type stands for; null for null or an object that is no type.
Class* ClassOfTypeObject(const Domain& domain, ObjectRef typeObject);
// The System.Type of a class.
ObjectRef TypeObjectOf(const Class& klass);

// What a type's Invoke looks like, read from the runtime's metadata rather than through reflection (whose
// first use in a new domain is costly). Unknown when reflection must answer: the object is no runtime type
// (null, a Type subclass of game code), a generic parameter, or the delegate has no single public Invoke.
struct DelegateShape {
  enum class Kind { Unknown, NotDelegate, Delegate } kind = Kind::Unknown;  // NotDelegate: abstract ones too
  int parameters = 0;
  bool returnsValue = false;
};
DelegateShape DelegateShapeOf(ObjectRef typeObject);
// A new array of `element` holding `items` in order. Throws Engine::Exception (System.ArrayTypeMismatchException)
// when an item is no `element`.
ObjectRef NewArray(const Class& element, std::span<const ObjectRef> items);
// A member-wise copy of a reference-type object (what Object.MemberwiseClone makes); null for null.
ObjectRef MemberwiseCopy(ObjectRef object);

}  // namespace Runtime
