#pragma once
// The log sink of the bundle manager and the update: information and error lines to the engine's log.

#include <exception>
#include <string>
#include <string_view>

#include "engine/exception.h"

namespace Vessa {

struct AssetLogHelper {
  static void Log(std::string_view message);
  static void LogError(std::string_view message);
  // With a "StackTrace" entry in the exception's data (an interpreted trace): that value, "\n", then the
  // exception's text; otherwise the exception's text.
  static void LogError(const Engine::Exception& e);
  static void LogError(const std::exception& e);  // Engine::Exception as above, others by their message

  // The exception's text as the runtime writes it: type and message, then its stack trace when it has one.
  static std::string ExceptionText(const Engine::Exception& e);
};

}  // namespace Vessa
