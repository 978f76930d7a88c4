#pragma once
// The runtime type name of the Engine::Exception a call throws, or "" when it throws none.

#include <functional>
#include <string>

#include "engine/exception.h"

namespace KavraGameTest {

inline std::string ThrownType(const std::function<void()>& f) {
  try {
    f();
  } catch (const Engine::Exception& e) {
    return e.Type();
  }
  return "";
}

}  // namespace KavraGameTest
