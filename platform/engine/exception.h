#pragma once
// The engine's exception model: a typed message with a data map, an inner chain and a stack-trace text
// that handlers may rewrite. Managed exceptions that reach native code are turned into one of these.

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

class Exception : public std::exception {
 public:
  using DataEntry = std::pair<std::string, std::optional<std::string>>;

  explicit Exception(std::string message) : Exception("System.Exception", std::move(message)) {}
  Exception(std::string type, std::string message, std::shared_ptr<const Exception> inner = nullptr);

  // Wraps whatever is being handled in the current catch block; never throws.
  static Exception FromCurrent();
  static Exception NullReference(std::string message = "Object reference not set to an instance of an object.");
  static Exception InvalidOperation(std::string message);
  static Exception Argument(std::string message);

  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Type() const { return type_; }
  const std::string& Message() const { return message_; }
  const std::shared_ptr<const Exception>& InnerException() const { return inner_; }

  // Data: an ordered map whose values may be none.
  const std::vector<DataEntry>& Data() const { return data_; }
  void SetData(std::string key, std::optional<std::string> value);
  // The value under key, or none when the key is missing or holds none.
  std::optional<std::string> DataValue(std::string_view key) const;

  const std::string& StackTrace() const { return stackTrace_; }
  void SetStackTrace(std::string text) { stackTrace_ = std::move(text); }
  // Some exceptions arrive with a trace that cannot be rewritten (the runtime gave no writable field).
  bool StackTraceWritable() const { return stackTraceWritable_; }
  void SetStackTraceWritable(bool writable) { stackTraceWritable_ = writable; }

  // "Type: message ---> inner …" as the runtime prints exceptions, without the stack trace.
  std::string Describe() const;

 private:
  std::string type_;
  std::string message_;
  std::shared_ptr<const Exception> inner_;
  std::vector<DataEntry> data_;
  std::string stackTrace_;
  bool stackTraceWritable_ = true;
};

}  // namespace Engine
