/*
 * Wraps an ordered nlohmann JSON value, or a piece of ready-made JSON text, behind one read
 * interface. A baked value keeps its text in baked_ while value_ stays null, so the accessors test
 * baked_ before they look at value_. Elements come back as independent copies, and parser or
 * serializer errors are rethrown as the engine's own exception type.
 */
#include "net/json_value.h"

#include <array>

#include "engine/exception.h"

namespace Engine::Net {

namespace {

bool AllBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

JsonValue JsonValue::Parse(std::string_view text) {
  // The parser rejects empty input, so blank text has to be caught before it gets there.
  if (AllBlank(text)) return JsonValue();
  try {
    return JsonValue(nlohmann::ordered_json::parse(text.begin(), text.end()));
  } catch (const nlohmann::json::exception& e) {
    throw Exception("System.FormatException", std::string("Invalid JSON: ") + e.what());
  }
}

std::optional<JsonValue> JsonValue::TryParse(std::string_view text) {
  if (AllBlank(text)) return JsonValue();
  // The last argument turns exceptions off; bad input then yields a discarded value, tested below.
  auto value = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return JsonValue(std::move(value));
}

// The text becomes the content and is not parsed: "12" gives a string, not a number.
JsonValue JsonValue::FromString(std::string_view text) { return JsonValue(nlohmann::ordered_json(std::string(text))); }

// The text is not checked here, so the caller must pass valid JSON; ToString() returns it
// unchanged.
JsonValue JsonValue::Baked(std::string text) {
  JsonValue value;
  value.baked_ = std::move(text);
  return value;
}

JsonValue::Kind JsonValue::GetKind() const {
  if (baked_) return Kind::Baked;
  switch (value_.type()) {
    case nlohmann::json::value_t::string: return Kind::String;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return Kind::Number;
    case nlohmann::json::value_t::object: return Kind::Object;
    case nlohmann::json::value_t::array: return Kind::Array;
    case nlohmann::json::value_t::boolean: return Kind::Bool;
    default: return Kind::Null;
  }
}

std::string_view JsonValue::KindName(Kind kind) {
  // The order must match the numeric values of Kind, which serve as the index.
  static constexpr std::array<std::string_view, 7> names = {"NULL",  "STRING", "NUMBER", "OBJECT",
                                                            "ARRAY", "BOOL",   "BAKED"};
  // A negative kind turns into a huge unsigned index, so the single bound check below catches it
  // too.
  auto index = static_cast<std::size_t>(kind);
  return index < names.size() ? names[index] : "NULL";
}

std::size_t JsonValue::Count() const {
  if (baked_) return 0;
  return value_.is_array() || value_.is_object() ? value_.size() : 0;
}

JsonValue JsonValue::operator[](std::size_t index) const {
  // Count() is 0 for scalars and baked values, so indexing them throws at any position.
  if (index >= Count()) {
    throw Exception("System.ArgumentOutOfRangeException",
                    "Index was out of range. Must be non-negative and less than the size of the collection.");
  }
  if (value_.is_array()) return JsonValue(value_[index]);
  // Object members are reached by stepping from the first one, so the cost grows with the index;
  // the member's value is returned without its key.
  auto it = value_.begin();
  std::advance(it, static_cast<std::ptrdiff_t>(index));
  return JsonValue(*it);
}

std::optional<JsonValue> JsonValue::Get(std::string_view key) const {
  if (baked_ || !value_.is_object()) return std::nullopt;
  auto it = value_.find(key);
  if (it == value_.end()) return std::nullopt;
  return JsonValue(*it);
}

std::string JsonValue::StringContent() const {
  if (baked_ || !value_.is_string()) return {};
  return value_.get<std::string>();
}

std::string JsonValue::ToString() const {
  if (baked_) return *baked_;
  try {
    return value_.dump();
  } catch (const nlohmann::json::exception& e) {
    throw Exception("System.FormatException", e.what());
  }
}

// A baked value never equals a parsed one, even when both would print the same text.
bool operator==(const JsonValue& a, const JsonValue& b) { return a.baked_ == b.baked_ && a.value_ == b.value_; }

void AppendJsonString(std::string& out, std::string_view text) {
  out += nlohmann::ordered_json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace Engine::Net
