/*
 * Puts prefixes and colour markup on log text and passes it to the engine's Debug log; the plain
 * and warning calls first check OpenLog, the error calls do not. The Logger half works in the
 * handler chain: Install places it at the root, and LogException rewrites an exception that
 * carries a managed trace before handing it to the wrapped handler.
 */
#include "core/log.h"

#include <vector>

#include "core/error_record.h"

namespace Kavra::Core {

using Engine::Debug;
using Engine::LogArg;

// --- Log ------------------------------------------------------------------------------------------

void Log::Print(std::string_view str) {
  if (OpenLog) Debug::Log(LogArg("[>>] " + std::string(str)));
}

void Log::Print(std::nullptr_t) { PrintObject(LogArg()); }

void Log::PrintObject(const LogArg& message) {
  if (OpenLog) Debug::Log(LogArg("[Kavra] " + message.Text()));
}

void Log::PrintWarning(const LogArg& message) {
  if (OpenLog) Debug::LogWarning(LogArg("<color=#ffa673>[Warnning]</color> " + message.Text()));
}

void Log::Warning(std::string_view str) {
  if (OpenLog) Debug::LogWarning(LogArg("<color=yellow>[主] " + std::string(str) + "</color>"));
}

void Log::Highlight(std::string_view str) {
  if (OpenLog) Debug::Log(LogArg("<color=green>[>>] " + std::string(str) + "</color>"));
}

void Log::PrintError(const LogArg& message) {
  Debug::LogError(LogArg("<color=#db4259>[Error]</color> " + message.Text()));
}

void Log::Error(std::string_view str) { Debug::LogError(LogArg("<color=red>[主] " + std::string(str) + "</color>")); }

void Log::Exception(const Engine::Exception& e) {
  Debug::LogError(LogArg("<color=red>[Exception] " + e.Message() + "</color>"));
}

void Log::Exception(std::string_view str) { Exception(Engine::Exception(std::string(str))); }

// Without an installed record the text is dropped silently.
void Log::ErrorAndRecord(std::string_view str) {
  if (ErrorRecord* record = ErrorRecord::Installed()) record->Append(str);
}

// --- Logger ---------------------------------------------------------------------------------------

Logger::Logger(std::shared_ptr<Engine::ILogHandler> handler) : Engine::Logger(std::move(handler)) {}

Logger::Logger() = default;

std::shared_ptr<Logger> Logger::Install() {
  auto& root = Debug::Logger();
  auto inner = root.GetLogHandler();
  if (auto existing = std::dynamic_pointer_cast<Logger>(inner)) inner = existing->GetLogHandler();
  auto logger = std::make_shared<Logger>(std::move(inner));
  root.SetLogHandler(logger);
  return logger;
}

const std::string& Logger::TraceHeader() {
  static const std::string header = "==========Mono StackTrace==========\n";
  return header;
}

// Walks from the outer exception inwards and stops at the first one without a trace, even if
// deeper ones have one, or after MaxTraceChain of them. The traces are then joined in reverse:
// outer "A" with inner "B" gives "B", a blank line, "A".
std::string Logger::GetAllExceptionStackTrace(const Engine::Exception& exception) {
  std::vector<std::string> traces;
  const Engine::Exception* current = &exception;
  for (int taken = 0; current && taken < MaxTraceChain; ++taken) {
    auto trace = current->DataValue(StackTraceKey);
    if (!trace) break;
    traces.push_back(std::move(*trace));
    current = current->InnerException().get();
  }
  std::string joined;
  for (auto it = traces.rbegin(); it != traces.rend(); ++it) {
    // The second test still puts the separator in when the traces joined so far were empty
    // strings.
    if (!joined.empty() || it != traces.rbegin()) joined += "\n\n";
    joined += *it;
  }
  return joined;
}

void Logger::LogException(const Engine::Exception& exception, const Engine::Object* context) {
  if (!GetLogEnabled()) return;
  // Only the outermost exception decides: without a trace of its own it goes on unchanged, even if
  // an inner one has a trace.
  if (!exception.DataValue(StackTraceKey)) {
    RequireHandler()->LogException(exception, context);
    return;
  }
  // The readability step of the platform is the identity here: managed traces are already readable.
  Engine::Exception merged = exception;
  std::string traces = GetAllExceptionStackTrace(merged);
  // The traces go ahead of the exception's own stack trace, set on the local copy because the
  // parameter is const. When it cannot be set, they are logged first as a separate error entry.
  if (merged.StackTraceWritable()) {
    merged.SetStackTrace(TraceHeader() + traces + "\n\n==========Normal StackTrace=========\n" + merged.StackTrace());
  } else {
    // Through the engine's log, so the entry passes this handler again like any other.
    Debug::LogError(LogArg("下面的报错的额外信息：\n" + TraceHeader() + traces));
  }
  RequireHandler()->LogException(merged, context);
}

}  // namespace Kavra::Core
