/*
 * Holds the Arg members that need more than the header has: construction from a GC handle, and the
 * wording used in error messages.
 */
#include "runtime/arg.h"

#include "runtime/gc_handle.h"

namespace Runtime {

// The header only forward-declares GcHandle, so its target is read here.
Arg::Arg(const GcHandle& handle) : Arg(handle.Target()) {}

std::string Arg::Describe() const {
  switch (kind_) {
    case Kind::Null: return "null";
    // A bool lives in the union's i_.
    case Kind::Bool: return i_ ? "bool true" : "bool false";
    case Kind::Int: return "integer " + std::to_string(i_);
    case Kind::UInt: return "integer " + std::to_string(u_);
    case Kind::Float: return "float " + std::to_string(f_);
    case Kind::Double: return "double " + std::to_string(d_);
    case Kind::String: return "string \"" + std::string(text_) + "\"";
    case Kind::Object: return "a " + object_.ClassName();
    case Kind::Struct: return std::string(text_);
  }
  return "?";
}

}  // namespace Runtime
