#pragma once
// Small readers of component settings in scene files, shared by the stored forms of the framework's
// components. A value of the wrong shape throws Engine::Exception (System.FormatException), which fails the
// component's settings as a whole (the scene loader logs it).

#include <array>
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/color.h"
#include "engine/exception.h"
#include "engine/matrix4x4.h"

namespace Kavra::Core::SettingsJson {

[[noreturn]] inline void Fail(const std::string& what) { throw Engine::Exception("System.FormatException", what); }

// The member of that key; null when absent or null.
inline const nlohmann::json* Member(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && !it->is_null() ? &*it : nullptr;
}

// A text; numbers and bools are taken as their text.
inline std::string Text(const nlohmann::json& value, const char* what) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number() || value.is_boolean()) return value.dump();
  Fail(std::string("\"") + what + "\" must be a text");
}

template <size_t N>
std::array<float, N> Numbers(const nlohmann::json& value, const char* what) {
  if (!value.is_array() || value.size() != N)
    Fail(std::string("\"") + what + "\" must be an array of " + std::to_string(N) + " numbers");
  std::array<float, N> out{};
  for (size_t i = 0; i < N; ++i) {
    if (!value[i].is_number()) Fail(std::string("\"") + what + "\" must hold numbers only");
    out[i] = value[i].get<float>();
  }
  return out;
}

// [r, g, b] (alpha 1) or [r, g, b, a].
inline Engine::Color ReadColor(const nlohmann::json& value, const char* what) {
  if (value.is_array() && value.size() == 3) {
    auto c = Numbers<3>(value, what);
    return {c[0], c[1], c[2], 1};
  }
  auto c = Numbers<4>(value, what);
  return {c[0], c[1], c[2], c[3]};
}

// 16 numbers, row by row.
inline Engine::Matrix4x4 ReadMatrix(const nlohmann::json& value, const char* what) {
  auto c = Numbers<16>(value, what);
  Engine::Matrix4x4 m;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) m(row, column) = c[static_cast<size_t>(row * 4 + column)];
  return m;
}

}  // namespace Kavra::Core::SettingsJson
