#pragma once
// The JSON object model of the event socket: a value with one of seven kinds, element access by position and
// by key, the string content and a compact text form.
//
// Objects keep their members in the order they were read or added, and index by position too. A baked
// value is text that is already JSON and is written out as it stands. Parsing "" gives the null kind.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Engine::Net {

class JsonValue {
 public:
  enum class Kind : int32_t { Null = 0, String = 1, Number = 2, Object = 3, Array = 4, Bool = 5, Baked = 6 };

  // The null kind.
  JsonValue() = default;
  explicit JsonValue(nlohmann::ordered_json value) : value_(std::move(value)) {}

  // "" (or blanks only) gives the null kind; text that is not one JSON value throws Engine::Exception of type
  // "System.FormatException" naming the position.
  static JsonValue Parse(std::string_view text);
  // Null when text is not one JSON value; never throws.
  static std::optional<JsonValue> TryParse(std::string_view text);
  static JsonValue FromString(std::string_view text);
  static JsonValue Baked(std::string text);

  Kind GetKind() const;
  // Upper-case kind name: "NULL", "STRING", "NUMBER", "OBJECT", "ARRAY", "BOOL", "BAKED".
  static std::string_view KindName(Kind kind);

  // Elements of an array, members of an object; 0 for every other kind.
  std::size_t Count() const;
  // By position in an array or an object; Engine::Exception "System.ArgumentOutOfRangeException" when out of range.
  JsonValue operator[](std::size_t index) const;
  // A member of an object; none when missing or when this is no object.
  std::optional<JsonValue> Get(std::string_view key) const;

  // A string's text; "" for every other kind.
  std::string StringContent() const;
  // Compact JSON text; a baked value's own text. Throws Engine::Exception for a string that is not UTF-8.
  std::string ToString() const;

  const nlohmann::ordered_json& Raw() const { return value_; }

  friend bool operator==(const JsonValue& a, const JsonValue& b);

 private:
  nlohmann::ordered_json value_;
  std::optional<std::string> baked_;
};

// Appends `text` as a JSON string literal (quotes, escapes); bytes that are not UTF-8 become U+FFFD.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace Engine::Net
