// Kavra.Core.Log: the managed logging front, bound to Kavra::Core::Log. Object messages arrive as text (the
// facade converts them); a null string counts as empty. In a domain that redirected a call, game code's
// message gets its call stack appended and, for Highlight, Warning and Error, the markup of game code.

#include <optional>
#include <string>

#include "core/log.h"
#include "managed/glue/framework_icalls.h"
#include "runtime/icall.h"
#include "runtime/log_redirect.h"

namespace Kavra::Facade {

namespace {
using Core::Log;
using Text = std::optional<std::string>;

std::string Or(const Text& text) { return text.value_or(""); }

// A log call of game code carries the caller's stack when the domain redirected it.
Text Suffix(std::string_view method) { return Runtime::ManagedLogSuffix(method); }

bool GetOpenLog() { return Log::OpenLog; }
void SetOpenLog(bool value) { Log::OpenLog = value; }
bool GetOpenLogError() { return Log::OpenLogError; }
void SetOpenLogError(bool value) { Log::OpenLogError = value; }
void PrintText(Text str) {
  Text suffix = Suffix("Kavra.Core.Log::Print");
  Log::Print(std::string_view(Or(str) + Or(suffix)));
}
void PrintObjectText(Text text) {
  if (Text suffix = Suffix("Kavra.Core.Log::Print"))
    Log::Print(std::string_view(Or(text) + *suffix));
  else
    Log::PrintObject(Engine::LogArg(Or(text)));
}
void PrintWarningText(Text text) {
  Log::PrintWarning(Engine::LogArg(Or(text) + Or(Suffix("Kavra.Core.Log::PrintWarning"))));
}
void WarningText(Text str) {
  if (Text suffix = Suffix("Kavra.Core.Log::Warning"))
    Engine::Debug::LogWarning(Engine::LogArg("<color=yellow>[热] " + Or(str) + "</color>" + *suffix));
  else
    Log::Warning(Or(str));
}
void HighlightText(Text str) {
  if (Text suffix = Suffix("Kavra.Core.Log::Highlight"))
    Log::Print(std::string_view("<color=green>[HOT] " + Or(str) + "</color>" + *suffix));
  else
    Log::Highlight(Or(str));
}
void PrintErrorText(Text text) { Log::PrintError(Engine::LogArg(Or(text) + Or(Suffix("Kavra.Core.Log::PrintError")))); }
void ErrorText(Text str) {
  if (Text suffix = Suffix("Kavra.Core.Log::Error"))
    Engine::Debug::LogError(Engine::LogArg("<color=red>[热] " + Or(str) + "</color>" + *suffix));
  else
    Log::Error(Or(str));
}
void ExceptionText(Text message) { Log::Exception(std::string_view(Or(message))); }
void ErrorAndRecordText(Text str) { Log::ErrorAndRecord(Or(str)); }

}  // namespace

void RegisterLogIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  registry.Add("Kavra.Core.Log", {
                                     Icall<&GetOpenLog>("GetOpenLog"),
                                     Icall<&SetOpenLog>("SetOpenLog"),
                                     Icall<&GetOpenLogError>("GetOpenLogError"),
                                     Icall<&SetOpenLogError>("SetOpenLogError"),
                                     Icall<&PrintText>("PrintText"),
                                     Icall<&PrintObjectText>("PrintObjectText"),
                                     Icall<&PrintWarningText>("PrintWarningText"),
                                     Icall<&WarningText>("WarningText"),
                                     Icall<&HighlightText>("HighlightText"),
                                     Icall<&PrintErrorText>("PrintErrorText"),
                                     Icall<&ErrorText>("ErrorText"),
                                     Icall<&ExceptionText>("ExceptionText"),
                                     Icall<&ErrorAndRecordText>("ErrorAndRecordText"),
                                 });
}

}  // namespace Kavra::Facade
