#pragma once
// The single-dimension arrays and the core library's List<T> that fields of game classes are declared as,
// made and filled natively (building them through reflection compiles a good part of the core library's
// reflection in a new domain).

#include <cstddef>
#include <string>

#include "runtime/mono_fwd.h"
#include "runtime/object_ref.h"

namespace Runtime {

class Domain;
class Field;

class CollectionType {
 public:
  enum class Kind {
    None,   // neither an array nor a List<T>
    Array,  // T[]
    List,   // System.Collections.Generic.List<T> of the core library
    Other,  // another array shape, or a field of a generic class: only reflection answers as it always has
  };

  static CollectionType OfField(const Field& field);

  Kind GetKind() const { return kind_; }
  // The element type's full name ("Ns.Outer+Inner"); empty when it is itself an array, a pointer, a generic
  // type or a generic parameter.
  const std::string& ElementFullName() const { return elementName_; }

  // A new array of `count` default elements, or a new empty list (Array and List only).
  ObjectRef New(const Domain& domain, std::size_t count) const;
  // Stores `item` at `index` of an array made by New, or appends it to a list: an item that is not an
  // instance of the element type (a null for a value type included) stores the element type's default.
  // A failure of the list's Add throws ManagedException.
  void Put(const Domain& domain, ObjectRef collection, std::size_t index, ObjectRef item) const;

 private:
  Kind kind_ = Kind::None;
  MonoClass* collection_ = nullptr;  // the array or list class
  MonoClass* element_ = nullptr;
  MonoMethod* add_ = nullptr;  // List<T>.Add
  std::string elementName_;
};

}  // namespace Runtime
