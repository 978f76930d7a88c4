#pragma once
// Stored settings: integers, floats and texts by key, kept in a file in the writable data folder. The file
// is read on first use and written only by Save(), atomically, so a crash leaves either the old or the new
// file. Thread-safe.
//
// File format: one JSON object per line, {"key": k, "int": n} | {"key": k, "float": x} | {"key": k,
// "text": s}, so that any characters in keys and texts survive and a damaged line costs only its own
// entry. Numbers are culture-free; a non-finite float is written as the text "NaN", "Infinity" or
// "-Infinity". Texts that are not valid UTF-8 are written with U+FFFD in place of the invalid bytes.

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

class StoredSettings {
 public:
  static constexpr std::string_view kFileName = "stored_settings.jsonl";

  // A key holds one value of one kind; setting another kind replaces it. Reading a key of another kind
  // gives the default.
  static void SetInt(std::string_view key, int32_t value);
  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  static void SetFloat(std::string_view key, float value);
  static float GetFloat(std::string_view key, float defaultValue = 0);
  static void SetString(std::string_view key, std::string_view value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});

  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Writes every setting to the file. On failure (no writable data folder, I/O error) logs a warning,
  // keeps the settings in memory and returns false.
  static bool Save();

  // The file in the current writable data folder; empty when no folder is set.
  static std::string FilePath();
  // Forgets the settings in memory without saving; the next use reads the file again. The settings
  // also start afresh from the file whenever the writable data folder has changed since they were read.
  static void Unload();
};

}  // namespace Engine
