#pragma once
// Small helpers shared by the bridge tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/exception.h"
#include "engine/log.h"
#include "support/temp_folder.h"

namespace KavraTest {

// The engine exception f throws; a test failure when it throws none.
template <typename F>
Engine::Exception Thrown(F&& f) {
  try {
    f();
  } catch (const Engine::Exception& e) {
    return e;
  }
  ADD_FAILURE() << "expected an Engine::Exception";
  return Engine::Exception("(none)", "(none)");
}

inline int CountContaining(const Engine::CaptureLogHandler& log, std::string_view fragment) {
  const auto texts = log.Texts();
  return static_cast<int>(std::count_if(texts.begin(), texts.end(),
                                        [&](const std::string& t) { return t.find(fragment) != std::string::npos; }));
}

}  // namespace KavraTest
