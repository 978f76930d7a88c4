/*
 * Keeps one process-wide map of typed values and mirrors it to a file of JSON lines. The getters,
 * setters and Save go through WithValues, which takes the lock, loads the file when the map is not
 * yet loaded or belongs to another folder, and then runs the caller's action. Changes stay in
 * memory until Save serializes the whole map, so unsaved ones are lost on Unload or a change of
 * folder.
 */
#include "engine/stored_settings.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/application.h"
#include "engine/atomic_file.h"
#include "engine/log.h"
#include "engine/number_text.h"

namespace Engine {
namespace {

using Value = std::variant<int32_t, float, std::string>;
using Json = nlohmann::json;

struct State {
  std::mutex mutex;
  bool loaded = false;
  std::string folder;  // the writable data folder the settings were read from
  std::map<std::string, Value, std::less<>> values;
};

State& S() {
  static State state;
  return state;
}

std::filesystem::path PathIn(const std::string& folder) {
  return std::filesystem::path(folder) / std::string(StoredSettings::kFileName);
}

// One line of the file, or none when the line is not a well-formed entry.
std::optional<std::pair<std::string, Value>> ParseEntry(std::string_view line) {
  // With exceptions off, bad JSON yields a discarded value, which is not an object, so blank and
  // damaged lines end at the next check.
  Json entry = Json::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
  if (!entry.is_object() || entry.size() != 2) return std::nullopt;
  auto key = entry.find("key");
  if (key == entry.end() || !key->is_string()) return std::nullopt;
  std::string name = key->get<std::string>();
  if (auto i = entry.find("int"); i != entry.end()) {
    if (i->is_number_unsigned()) {
      // Checked while still unsigned: 18446744073709551615 would turn into -1 as an int64_t and
      // pass the range test below.
      if (i->get<uint64_t>() > uint64_t{std::numeric_limits<int32_t>::max()}) return std::nullopt;
    } else if (!i->is_number_integer()) {
      return std::nullopt;
    }
    int64_t n = i->get<int64_t>();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return std::pair{std::move(name), Value(static_cast<int32_t>(n))};
  }
  if (auto f = entry.find("float"); f != entry.end()) {
    std::optional<float> value;
    if (f->is_number()) {
      double d = f->get<double>();
      // Casting a double outside the range of float is undefined behaviour, so an entry such as
      // 1e39 is dropped instead.
      if (std::fabs(d) <= std::numeric_limits<float>::max()) value = static_cast<float>(d);
    } else if (f->is_string()) {
      value = ParseFloat(f->get<std::string>());
    }
    if (!value) return std::nullopt;
    return std::pair{std::move(name), Value(*value)};
  }
  if (auto t = entry.find("text"); t != entry.end() && t->is_string())
    return std::pair{std::move(name), Value(t->get<std::string>())};
  return std::nullopt;
}

void LoadFrom(const std::string& folder, std::map<std::string, Value, std::less<>>& values) {
  values.clear();
  if (folder.empty()) return;
  std::ifstream in(PathIn(folder), std::ios::binary);
  if (!in) return;  // no file yet: no settings
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // When a key occurs on several lines, the last one wins.
    if (auto entry = ParseEntry(line)) values.insert_or_assign(std::move(entry->first), std::move(entry->second));
  }
}

std::string Serialize(const std::map<std::string, Value, std::less<>>& values) {
  std::string out;
  for (const auto& [key, value] : values) {
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();  // "key" first, for readers of the file
    entry["key"] = key;
    if (auto* i = std::get_if<int32_t>(&value)) {
      entry["int"] = *i;
    } else if (auto* f = std::get_if<float>(&value)) {
      // Through the float's shortest text, so 0.1f is written as 0.1 rather than its double widening.
      if (std::isfinite(*f))
        entry["float"] = *ParseDouble(FormatFloat(*f));
      else
        entry["float"] = FormatFloat(*f);
    } else {
      entry["text"] = std::get<std::string>(value);
    }
    // Line breaks inside texts are escaped and the indent of -1 keeps each object on one line,
    // which the line-by-line reader depends on. Without the replace handler, invalid UTF-8 would
    // throw.
    out += entry.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    out += '\n';
  }
  return out;
}

// Runs `action` on the settings of the current writable data folder, reading them first if needed.
template <typename Action>
auto WithValues(Action&& action) {
  State& s = S();
  std::string folder = Application::WritableDataFolder();
  // The action runs under this non-recursive mutex, so it must not call WithValues or a
  // StoredSettings function that locks. The plain auto return type copies the result, so no
  // reference into the map is returned past the lock.
  std::lock_guard lock(s.mutex);
  if (!s.loaded || s.folder != folder) {
    LoadFrom(folder, s.values);
    s.folder = folder;
    s.loaded = true;
  }
  return action(s.values);
}

template <typename T>
T GetAs(std::string_view key, T defaultValue) {
  return WithValues([&](auto& values) {
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : defaultValue;
  });
}

void Put(std::string_view key, Value value) {
  WithValues([&](auto& values) {
    auto it = values.find(key);
    if (it == values.end())
      values.emplace(std::string(key), std::move(value));
    else
      it->second = std::move(value);
  });
}

}  // namespace

void StoredSettings::SetInt(std::string_view key, int32_t value) { Put(key, value); }
int32_t StoredSettings::GetInt(std::string_view key, int32_t defaultValue) { return GetAs(key, defaultValue); }
void StoredSettings::SetFloat(std::string_view key, float value) { Put(key, value); }
float StoredSettings::GetFloat(std::string_view key, float defaultValue) { return GetAs(key, defaultValue); }
void StoredSettings::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }
std::string StoredSettings::GetString(std::string_view key, std::string_view defaultValue) {
  // The std::string makes T a type the variant holds; a string_view is not one.
  return GetAs(key, std::string(defaultValue));
}

bool StoredSettings::HasKey(std::string_view key) {
  return WithValues([&](auto& values) { return values.find(key) != values.end(); });
}

void StoredSettings::DeleteKey(std::string_view key) {
  WithValues([&](auto& values) {
    if (auto it = values.find(key); it != values.end()) values.erase(it);
  });
}

void StoredSettings::DeleteAll() {
  WithValues([](auto& values) { values.clear(); });
}

bool StoredSettings::Save() {
  std::string failure;
  bool saved = WithValues([&](auto& values) {
    // WithValues has just matched this folder to the values, so the file goes where they belong
    // even if the application's folder changes meanwhile. The lock is held through the write, so
    // the file is one consistent snapshot.
    const std::string& folder = S().folder;
    if (folder.empty()) {
      failure = "no writable data folder is set";
      return false;
    }
    try {
      std::error_code ec;
      std::filesystem::create_directories(folder, ec);  // a failure shows in the write below
      WriteFileAtomic(PathIn(folder), Serialize(values));
      return true;
    } catch (const std::exception& e) {
      failure = e.what();
      return false;
    }
  });
  // Logged after the lock is released, so logging code that reads a setting does not deadlock.
  if (!saved) Debug::LogWarning(LogArg("Stored settings were not saved: " + failure));
  return saved;
}

std::string StoredSettings::FilePath() {
  std::string folder = Application::WritableDataFolder();
  return folder.empty() ? std::string() : PathIn(folder).string();
}

void StoredSettings::Unload() {
  std::lock_guard lock(S().mutex);
  // The folder can stay as it is, since this flag alone makes the next WithValues read the file.
  S().loaded = false;
  S().values.clear();
}

}  // namespace Engine
