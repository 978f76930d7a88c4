#pragma once
// The error of the event socket's codec and client; managed code sees Kavra.Net.SocketIOException.

#include <memory>
#include <string>

#include "engine/exception.h"

namespace Kavra::Net {

class SocketIOException : public Engine::Exception {
 public:
  static constexpr const char* TypeName = "Kavra.Net.SocketIOException";

  SocketIOException() : SocketIOException("Exception of type 'Kavra.Net.SocketIOException' was thrown.") {}
  explicit SocketIOException(std::string message, std::shared_ptr<const Engine::Exception> inner = nullptr)
      : Engine::Exception(TypeName, std::move(message), std::move(inner)) {}
};

}  // namespace Kavra::Net
