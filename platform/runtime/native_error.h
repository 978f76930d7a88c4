#pragma once
// Native errors entering managed code.
//
// An internal call must never let a C++ exception unwind through the managed frames above it. It catches
// everything, lets its own C++ frames unwind, and leaves a managed exception pending; the runtime throws it
// in the managed caller as soon as the internal call returns. icall.h wraps every internal call this way.
//
// The managed type follows the native error:
//   ManagedException                  the original managed object when it is still alive, else rebuilt
//   Engine::Exception                 the type it names ("System.FormatException", a facade's own type …),
//                                     with its message and inner chain; System.Exception when no loaded
//                                     assembly defines that type
//   std::invalid_argument, std::domain_error   System.ArgumentException
//   std::out_of_range                 System.ArgumentOutOfRangeException
//   std::bad_alloc                    System.OutOfMemoryException
//   std::bad_cast                     System.InvalidCastException
//   std::logic_error                  System.InvalidOperationException
//   std::exception, anything else     System.Exception ("unknown native error" without a what())

#include <exception>
#include <string_view>

#include "engine/exception.h"
#include "runtime/mono_fwd.h"

namespace Runtime {

// The managed exception object for the exception currently being handled, made in the current domain.
// Never throws.
// @warning Call inside a catch block, on an attached thread.
MonoException* ManagedExceptionFromCurrent() noexcept;
// The managed exception object for `error`, made in the current domain. Never throws.
MonoException* ManagedExceptionFrom(const Engine::Exception& error) noexcept;
// The managed type name used for a native error (see the table above).
std::string_view ManagedTypeNameFor(const std::exception& error) noexcept;

// Leaves `exception` pending on the current internal call; a null exception does nothing.
// @warning Only from inside an internal call, after every C++ object of the call that needs destruction is
//          gone: the caller throws as soon as the call returns.
void SetPendingException(MonoException* exception) noexcept;

}  // namespace Runtime
