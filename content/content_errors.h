#pragma once
// The typed errors that the content data layer raises. They carry the runtime's exception type names so
// that a failure reaching interpreted code reads as the error the caller expects (format, overflow, index,
// duplicate key, I/O).

#include <string>
#include <string_view>

#include "engine/exception.h"

namespace Vessa {

Engine::Exception FormatError(std::string_view text);    // a number or field that does not parse
Engine::Exception OverflowError(std::string_view text);  // a number outside its type's range
Engine::Exception IndexError();                          // a field that is not there
Engine::Exception DuplicateKeyError(std::string_view key);
Engine::Exception IOError(std::string message);

}  // namespace Vessa
