#pragma once
// The logging front of the framework and the framework's logger.
//
// `Log` adds the fixed prefixes and colour markup every log line of the system carries; two switches turn
// the chatty calls off. `Logger` sits in front of the engine log's previous handler: it formats tagged
// messages, filters by level and merges the managed stack traces of an exception into its report.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/log.h"

namespace Kavra::Core {

class Log {
 public:
  // Plain, warning and highlight calls write only while OpenLog is on.
  static inline std::atomic<bool> OpenLog{true};
  // Read by the log replacements of managed code; the error calls here always write.
  static inline std::atomic<bool> OpenLogError{true};

  // "[>>] " + str.
  static void Print(std::string_view str);
  // "[Kavra] " + the message's text ("" for none).
  static void Print(std::nullptr_t);
  template <typename T>
  requires(!std::is_convertible_v<const T&, std::string_view>) static void Print(const T& message) {
    PrintObject(Engine::LogArg(message));
  }
  static void PrintObject(const Engine::LogArg& message);

  static void PrintWarning(const Engine::LogArg& message);
  static void Warning(std::string_view str);
  static void Highlight(std::string_view str);
  static void PrintError(const Engine::LogArg& message);
  static void Error(std::string_view str);
  static void Exception(const Engine::Exception& e);
  static void Exception(std::string_view str);
  // Logs nothing: appends str to the installed error record (error_record.h).
  static void ErrorAndRecord(std::string_view str);
};

class Logger : public Engine::Logger {
 public:
  // Enabled, every level passes.
  explicit Logger(std::shared_ptr<Engine::ILogHandler> handler);
  // No handler, logging disabled, level Error.
  Logger();

  // Installs a Logger in front of the engine log's current handler and returns it. When that handler is
  // already a Logger, the new one wraps the handler behind it instead, so start-up after start-up never
  // stacks the trace merge.
  static std::shared_ptr<Logger> Install();

  using Engine::Logger::LogException;
  void LogException(const Engine::Exception& exception, const Engine::Object* context) override;

  // The managed traces along the inner chain, innermost first, joined by a blank line.
  static std::string GetAllExceptionStackTrace(const Engine::Exception& exception);
  // One line naming the runtime whose traces follow.
  static const std::string& TraceHeader();

  static constexpr std::string_view StackTraceKey = "StackTrace";
  static constexpr int MaxTraceChain = 20;
};

}  // namespace Kavra::Core
