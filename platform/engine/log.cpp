/*
 * Passes log calls through a level filter to a replaceable handler, which turns format and
 * arguments into text. The root logger starts with the default handler, whose entries go on to
 * Debug::Emit: first to the output, then to the listeners. The capturing handler stores its
 * entries instead and does not call Emit. The handler pointer, the output, the listener list and
 * the captured entries each have a mutex of their own.
 */
#include "engine/log.h"

#include <cstdio>

namespace Engine {
namespace {

struct Listeners {
  std::mutex mutex;
  int nextId = 1;
  // Copied on write so that emitting never holds the lock while a listener runs.
  std::shared_ptr<const std::vector<std::pair<int, Debug::MessageListener>>> list =
      std::make_shared<std::vector<std::pair<int, Debug::MessageListener>>>();
};

// A function-local static is built on first use, thread-safely, so logging also works while other
// statics are still being initialised.
Listeners& GetListeners() {
  static Listeners listeners;
  return listeners;
}

struct OutputSlot {
  std::mutex mutex;
  Debug::Output output;
};

OutputSlot& GetOutput() {
  static OutputSlot slot;
  return slot;
}

void WriteTerminal(LogType, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

std::string ExceptionText(const Exception& e) { return e.Describe(); }

}  // namespace

// --- Logger ---------------------------------------------------------------------------------------

Logger::Logger() : enabled_(false), filter_(LogType::Error) {}

Logger::Logger(std::shared_ptr<ILogHandler> handler)
    : handler_(std::move(handler)), enabled_(true), filter_(LogType::Log) {}

// A none argument would otherwise format as empty text; other arguments pass through with their
// type.
LogArg Logger::GetString(const LogArg& message) { return message.IsNone() ? LogArg("Null") : message; }

std::shared_ptr<ILogHandler> Logger::GetLogHandler() const {
  std::lock_guard lock(handlerMutex_);
  return handler_;
}

void Logger::SetLogHandler(std::shared_ptr<ILogHandler> handler) {
  std::lock_guard lock(handlerMutex_);
  handler_ = std::move(handler);
}

// Hands out a shared_ptr copy, so the handler outlives the log call even when another thread swaps
// it meanwhile.
std::shared_ptr<ILogHandler> Logger::RequireHandler() const {
  auto handler = GetLogHandler();
  if (!handler) throw Exception::NullReference("The logger has no log handler.");
  return handler;
}

// Lower values are more severe: filter Warning (2) passes Error (0), Assert (1) and Warning, and
// stops Log (3). Exception is 4 and would fail that comparison, so it is settled first; as a
// filter it lets only exceptions through.
bool Logger::IsLogTypeAllowed(LogType type) const {
  if (!enabled_) return false;
  if (type == LogType::Exception) return true;
  // Read once, so that both tests below see the same value while another thread changes the
  // filter.
  LogType filter = filter_;
  return filter != LogType::Exception && static_cast<int>(type) <= static_cast<int>(filter);
}

void Logger::Log(LogType type, const LogArg& message) { Log(type, message, nullptr); }

void Logger::Log(LogType type, const LogArg& message, const Object* context) {
  // The filter comes before the handler lookup, so a disabled logger without a handler returns
  // quietly instead of throwing.
  if (!IsLogTypeAllowed(type)) return;
  LogArg args[] = {GetString(message)};
  // The message travels as argument {0}, not as the format, so braces in it are printed as they
  // are.
  RequireHandler()->LogFormat(type, context, NoTagFormat, args);
}

void Logger::LogFormat(LogType type, std::string_view format, std::span<const LogArg> args) {
  LogFormat(type, nullptr, format, args);
}

void Logger::LogFormat(LogType type, const Object* context, std::string_view format, std::span<const LogArg> args) {
  if (!IsLogTypeAllowed(type)) return;
  RequireHandler()->LogFormat(type, context, format, args);
}

// Skips the level check, which would let exceptions pass anyway; only the enabled flag counts.
void Logger::LogException(const Exception& exception, const Object* context) {
  if (!enabled_) return;
  RequireHandler()->LogException(exception, context);
}

void Logger::Log(LogType type, std::string_view tag, const LogArg& message) { Log(type, tag, message, nullptr); }

void Logger::Log(LogType type, std::string_view tag, const LogArg& message, const Object* context) {
  if (!IsLogTypeAllowed(type)) return;
  // The tag fills {0} and the message {1}: tag "Audio" with message 3 gives "Audio: 3".
  LogArg args[] = {LogArg(tag), GetString(message)};
  RequireHandler()->LogFormat(type, context, TagFormat, args);
}

void Logger::Log(const LogArg& message) { Log(LogType::Log, message); }
void Logger::Log(std::string_view tag, const LogArg& message) { Log(LogType::Log, tag, message); }
void Logger::Log(std::string_view tag, const LogArg& message, const Object* context) {
  Log(LogType::Log, tag, message, context);
}
void Logger::LogWarning(std::string_view tag, const LogArg& message) { Log(LogType::Warning, tag, message); }
void Logger::LogWarning(std::string_view tag, const LogArg& message, const Object* context) {
  Log(LogType::Warning, tag, message, context);
}
void Logger::LogError(std::string_view tag, const LogArg& message) { Log(LogType::Error, tag, message); }
void Logger::LogError(std::string_view tag, const LogArg& message, const Object* context) {
  Log(LogType::Error, tag, message, context);
}
void Logger::LogException(const Exception& exception) { LogException(exception, nullptr); }

// --- Handlers -------------------------------------------------------------------------------------

void DefaultLogHandler::LogFormat(LogType type, const Object*, std::string_view format, std::span<const LogArg> args) {
  std::string text;
  try {
    text = FormatComposite(format, args);
  } catch (const Exception& e) {
    // A bad format must not take the caller down; show it as it came.
    text = std::string(format) + " (" + e.Message() + ")";
  }
  Debug::Emit(type, text, {});
}

void DefaultLogHandler::LogException(const Exception& exception, const Object*) {
  Debug::Emit(LogType::Exception, ExceptionText(exception), exception.StackTrace());
}

void CaptureLogHandler::LogFormat(LogType type, const Object* context, std::string_view format,
                                  std::span<const LogArg> args) {
  // Formatted before locking, so the lock covers only the append. A malformed format throws to the
  // caller here, where the default handler prints it instead.
  std::string text = FormatComposite(format, args);
  std::lock_guard lock(mutex_);
  entries_.push_back({type, std::move(text), {}, context});
}

void CaptureLogHandler::LogException(const Exception& exception, const Object* context) {
  std::lock_guard lock(mutex_);
  entries_.push_back({LogType::Exception, ExceptionText(exception), exception.StackTrace(), context});
}

// Returns a copy, so callers can walk it while other threads go on logging.
std::vector<CaptureLogHandler::Entry> CaptureLogHandler::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::vector<std::string> CaptureLogHandler::Texts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> texts;
  texts.reserve(entries_.size());
  for (const auto& e : entries_) texts.push_back(e.text);
  return texts;
}

// Searches stack traces as well as texts, unlike Count, so a fragment found only in a trace
// matches here and counts as 0 there.
bool CaptureLogHandler::Contains(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  for (const auto& e : entries_)
    if (e.text.find(fragment) != std::string::npos || e.stackTrace.find(fragment) != std::string::npos) return true;
  return false;
}

size_t CaptureLogHandler::Count(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const auto& e : entries_) n += e.text.find(fragment) != std::string::npos;
  return n;
}

void CaptureLogHandler::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

// --- Debug ----------------------------------------------------------------------------------------

std::shared_ptr<ILogHandler> Debug::DefaultHandler() {
  static const std::shared_ptr<ILogHandler> handler = std::make_shared<DefaultLogHandler>();
  return handler;
}

ILogger& Debug::Logger() {
  // Engine::Logger is spelled out because plain Logger means this function here.
  static Engine::Logger root(DefaultHandler());
  return root;
}

void Debug::Log(const LogArg& message, const Object* context) { Logger().Log(LogType::Log, message, context); }
void Debug::LogWarning(const LogArg& message, const Object* context) {
  Logger().Log(LogType::Warning, message, context);
}
void Debug::LogError(const LogArg& message, const Object* context) { Logger().Log(LogType::Error, message, context); }
void Debug::LogAssertion(const LogArg& message, const Object* context) {
  Logger().Log(LogType::Assert, message, context);
}

void Debug::LogFormat(LogType type, const Object* context, std::string_view format,
                      std::initializer_list<LogArg> args) {
  Logger().LogFormat(type, context, format, std::span<const LogArg>(args.begin(), args.size()));
}

void Debug::LogException(const Exception& exception, const Object* context) {
  Logger().LogException(exception, context);
}

void Debug::LogCurrentException(const Object* context) { LogException(Exception::FromCurrent(), context); }

// Swaps in a changed copy, so an Emit that already took the old list walks it undisturbed. Ids
// start at 1 and rise, so a removed id is not handed out again.
int Debug::AddMessageListener(MessageListener listener) {
  auto& l = GetListeners();
  std::lock_guard lock(l.mutex);
  auto next = std::make_shared<std::vector<std::pair<int, MessageListener>>>(*l.list);
  int id = l.nextId++;
  next->emplace_back(id, std::move(listener));
  l.list = std::move(next);
  return id;
}

// An unknown id leaves the entries as they were. An Emit that took its list earlier may still call
// the listener after this returns, so whatever the listener refers to must stay valid until then.
void Debug::RemoveMessageListener(int id) {
  auto& l = GetListeners();
  std::lock_guard lock(l.mutex);
  auto next = std::make_shared<std::vector<std::pair<int, MessageListener>>>(*l.list);
  std::erase_if(*next, [id](const auto& p) { return p.first == id; });
  l.list = std::move(next);
}

void Debug::SetOutput(Output output) {
  auto& slot = GetOutput();
  std::lock_guard lock(slot.mutex);
  slot.output = std::move(output);
}

// An empty function makes Emit fall back to the terminal.
void Debug::ResetOutput() { SetOutput(nullptr); }

void Debug::Emit(LogType type, const std::string& text, const std::string& stackTrace) {
  {
    auto& slot = GetOutput();
    // Held while the output function runs, so that function must not log through the default
    // handler or change the output itself: the mutex is not recursive.
    std::lock_guard lock(slot.mutex);  // one entry at a time, whole lines
    std::string line = stackTrace.empty() ? text : text + "\n" + stackTrace;
    if (slot.output)
      slot.output(type, line);
    else
      WriteTerminal(type, line);
  }
  std::shared_ptr<const std::vector<std::pair<int, MessageListener>>> list;
  {
    auto& l = GetListeners();
    std::lock_guard lock(l.mutex);
    // Copies only the pointer; listeners run after the lock is released and may themselves add or
    // remove listeners.
    list = l.list;
  }
  for (const auto& [id, listener] : *list) {
    try {
      listener(text, stackTrace, type);
    } catch (...) {
      // A failing listener must not break logging for the caller.
    }
  }
}

// --- ScopedLogCapture -----------------------------------------------------------------------------

ScopedLogCapture::ScopedLogCapture()
    : capture_(std::make_shared<CaptureLogHandler>()), previous_(Debug::Logger().GetLogHandler()) {
  Debug::Logger().SetLogHandler(capture_);
}

// Puts back the handler found at construction, whatever is installed now, so nested captures must
// end in the reverse order of their start.
ScopedLogCapture::~ScopedLogCapture() { Debug::Logger().SetLogHandler(previous_); }

}  // namespace Engine
