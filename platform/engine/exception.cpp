/*
 * Builds typed exceptions, turns whatever is being caught into one, and renders the inner chain as
 * text. Data is a plain vector searched from the front, which keeps insertion order.
 */
#include "engine/exception.h"

#include <algorithm>

namespace Engine {

Exception::Exception(std::string type, std::string message, std::shared_ptr<const Exception> inner)
    : type_(std::move(type)), message_(std::move(message)), inner_(std::move(inner)) {}

Exception Exception::FromCurrent() {
  // Rethrows the exception in flight to sort it by type, so this must run inside a catch block;
  // with none active, the process terminates. Exception derives from std::exception and has to be
  // caught first to keep its type, data and trace.
  try {
    throw;
  } catch (const Exception& e) {
    return e;
  } catch (const std::exception& e) {
    return Exception("System.Exception", e.what());
  } catch (...) {
    return Exception("System.Exception", "unknown native error");
  }
}

Exception Exception::NullReference(std::string message) {
  return Exception("System.NullReferenceException", std::move(message));
}

Exception Exception::InvalidOperation(std::string message) {
  return Exception("System.InvalidOperationException", std::move(message));
}

Exception Exception::Argument(std::string message) { return Exception("System.ArgumentException", std::move(message)); }

void Exception::SetData(std::string key, std::optional<std::string> value) {
  // Replacing a value leaves the key at its old position.
  auto it = std::find_if(data_.begin(), data_.end(), [&](const DataEntry& e) { return e.first == key; });
  if (it != data_.end())
    it->second = std::move(value);
  else
    data_.emplace_back(std::move(key), std::move(value));
}

std::optional<std::string> Exception::DataValue(std::string_view key) const {
  for (const auto& [k, v] : data_)
    if (k == key) return v;
  return std::nullopt;
}

std::string Exception::Describe() const {
  std::string text = type_;
  if (!message_.empty()) text += ": " + message_;
  // Recurses down the chain, giving for example "A: x ---> B: y".
  if (inner_) text += " ---> " + inner_->Describe();
  return text;
}

}  // namespace Engine
