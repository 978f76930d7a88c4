/*
 * Builds the content layer's exceptions but throws none of them: each function returns an
 * Engine::Exception by value, made of a type name and a message, and the caller decides to throw
 * it.
 */
#include "content/content_errors.h"

namespace Vessa {

Engine::Exception FormatError(std::string_view text) {
  // The quotes around the text keep an empty or blank field visible in the message.
  return Engine::Exception("System.FormatException",
                           "Input string was not in a correct format: \"" + std::string(text) + "\"");
}

Engine::Exception OverflowError(std::string_view text) {
  return Engine::Exception("System.OverflowException",
                           "Value was either too large or too small: \"" + std::string(text) + "\"");
}

Engine::Exception IndexError() {
  return Engine::Exception("System.IndexOutOfRangeException", "Index was outside the bounds of the array.");
}

Engine::Exception DuplicateKeyError(std::string_view key) {
  return Engine::Exception("System.ArgumentException",
                           "An item with the same key has already been added. Key: " + std::string(key));
}

Engine::Exception IOError(std::string message) {
  return Engine::Exception("System.IO.IOException", std::move(message));
}

}  // namespace Vessa
