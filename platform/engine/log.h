#pragma once
// The engine's log: five levels, a replaceable handler behind a root logger, a message notification that
// may fire on any thread, a terminal handler and a capturing handler for tests. All of it is thread-safe.

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/exception.h"
#include "engine/log_arg.h"

namespace Engine {

class Object;

enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

class ILogHandler {
 public:
  virtual ~ILogHandler() = default;
  virtual void LogFormat(LogType type, const Object* context, std::string_view format,
                         std::span<const LogArg> args) = 0;
  virtual void LogException(const Exception& exception, const Object* context) = 0;
};

// The logger interface, in the order the engine fixes for its virtual operations.
class ILogger : public ILogHandler {
 public:
  virtual std::shared_ptr<ILogHandler> GetLogHandler() const = 0;
  virtual void SetLogHandler(std::shared_ptr<ILogHandler> handler) = 0;
  virtual void Log(LogType type, const LogArg& message) = 0;
  virtual void Log(LogType type, const LogArg& message, const Object* context) = 0;
  virtual void LogFormat(LogType type, std::string_view format, std::span<const LogArg> args) = 0;
  using ILogHandler::LogException;
  using ILogHandler::LogFormat;
  virtual bool GetLogEnabled() const = 0;
  virtual void SetLogEnabled(bool enabled) = 0;
  virtual LogType GetFilterLogType() const = 0;
  virtual void SetFilterLogType(LogType type) = 0;
  virtual bool IsLogTypeAllowed(LogType type) const = 0;
  virtual void Log(LogType type, std::string_view tag, const LogArg& message) = 0;
  virtual void Log(LogType type, std::string_view tag, const LogArg& message, const Object* context) = 0;
  virtual void Log(const LogArg& message) = 0;
  virtual void Log(std::string_view tag, const LogArg& message) = 0;
  virtual void Log(std::string_view tag, const LogArg& message, const Object* context) = 0;
  virtual void LogWarning(std::string_view tag, const LogArg& message) = 0;
  virtual void LogWarning(std::string_view tag, const LogArg& message, const Object* context) = 0;
  virtual void LogError(std::string_view tag, const LogArg& message) = 0;
  virtual void LogError(std::string_view tag, const LogArg& message, const Object* context) = 0;
  virtual void LogException(const Exception& exception) = 0;
};

// The engine's standard logger: a level filter in front of a handler. The handler may be swapped while
// other threads log.
class Logger : public ILogger {
 public:
  Logger();  // no handler, logging disabled, level Error
  explicit Logger(std::shared_ptr<ILogHandler> handler);

  static constexpr std::string_view NoTagFormat = "{0}";
  static constexpr std::string_view TagFormat = "{0}: {1}";
  // The text of a message: "Null" for none, numbers culture-free.
  static LogArg GetString(const LogArg& message);

  std::shared_ptr<ILogHandler> GetLogHandler() const override;
  void SetLogHandler(std::shared_ptr<ILogHandler> handler) override;
  void Log(LogType type, const LogArg& message) override;
  void Log(LogType type, const LogArg& message, const Object* context) override;
  void LogFormat(LogType type, std::string_view format, std::span<const LogArg> args) override;
  void LogFormat(LogType type, const Object* context, std::string_view format, std::span<const LogArg> args) override;
  void LogException(const Exception& exception, const Object* context) override;
  bool GetLogEnabled() const override { return enabled_; }
  void SetLogEnabled(bool enabled) override { enabled_ = enabled; }
  LogType GetFilterLogType() const override { return filter_; }
  void SetFilterLogType(LogType type) override { filter_ = type; }
  bool IsLogTypeAllowed(LogType type) const override;
  void Log(LogType type, std::string_view tag, const LogArg& message) override;
  void Log(LogType type, std::string_view tag, const LogArg& message, const Object* context) override;
  void Log(const LogArg& message) override;
  void Log(std::string_view tag, const LogArg& message) override;
  void Log(std::string_view tag, const LogArg& message, const Object* context) override;
  void LogWarning(std::string_view tag, const LogArg& message) override;
  void LogWarning(std::string_view tag, const LogArg& message, const Object* context) override;
  void LogError(std::string_view tag, const LogArg& message) override;
  void LogError(std::string_view tag, const LogArg& message, const Object* context) override;
  void LogException(const Exception& exception) override;

 protected:
  // The handler, or a defined failure (System.NullReferenceException) when there is none.
  std::shared_ptr<ILogHandler> RequireHandler() const;

 private:
  mutable std::mutex handlerMutex_;
  std::shared_ptr<ILogHandler> handler_;
  std::atomic<bool> enabled_;
  std::atomic<LogType> filter_;
};

// Writes formatted entries to the log output (the terminal unless replaced) and raises the message notification.
class DefaultLogHandler final : public ILogHandler {
 public:
  void LogFormat(LogType type, const Object* context, std::string_view format, std::span<const LogArg> args) override;
  void LogException(const Exception& exception, const Object* context) override;
};

// Records every entry; tests install it as the root logger's handler.
class CaptureLogHandler final : public ILogHandler {
 public:
  struct Entry {
    LogType type;
    std::string text;
    std::string stackTrace;  // exceptions only
    const Object* context;
  };
  void LogFormat(LogType type, const Object* context, std::string_view format, std::span<const LogArg> args) override;
  void LogException(const Exception& exception, const Object* context) override;

  std::vector<Entry> Entries() const;
  std::vector<std::string> Texts() const;
  bool Contains(std::string_view fragment) const;
  // How many entries have `fragment` in their text.
  size_t Count(std::string_view fragment) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

// The static front of the engine's log.
class Debug {
 public:
  static ILogger& Logger();
  static std::shared_ptr<ILogHandler> DefaultHandler();

  static void Log(const LogArg& message, const Object* context = nullptr);
  static void LogWarning(const LogArg& message, const Object* context = nullptr);
  static void LogError(const LogArg& message, const Object* context = nullptr);
  static void LogAssertion(const LogArg& message, const Object* context = nullptr);
  static void LogFormat(LogType type, const Object* context, std::string_view format,
                        std::initializer_list<LogArg> args);
  static void LogException(const Exception& exception, const Object* context = nullptr);
  // Logs the exception being handled in the current catch block (any C++ exception).
  static void LogCurrentException(const Object* context = nullptr);

  // The log-message notification: (text, stack trace, type); may fire on any thread that logs.
  using MessageListener = std::function<void(const std::string&, const std::string&, LogType)>;
  static int AddMessageListener(MessageListener listener);
  static void RemoveMessageListener(int id);

  // Where the default handler's lines go; by default stderr, one entry per write.
  using Output = std::function<void(LogType, const std::string& text)>;
  static void SetOutput(Output output);
  static void ResetOutput();

  // Used by the default handler: writes one entry to the output and notifies listeners.
  static void Emit(LogType type, const std::string& text, const std::string& stackTrace);
};

// Installs a capturing handler on the root logger for the lifetime of the scope.
class ScopedLogCapture {
 public:
  ScopedLogCapture();
  ~ScopedLogCapture();
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
  CaptureLogHandler& operator*() const { return *capture_; }
  CaptureLogHandler* operator->() const { return capture_.get(); }
  const std::shared_ptr<CaptureLogHandler>& Handler() const { return capture_; }

 private:
  std::shared_ptr<CaptureLogHandler> capture_;
  std::shared_ptr<ILogHandler> previous_;
};

}  // namespace Engine
