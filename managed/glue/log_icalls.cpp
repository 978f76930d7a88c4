// Kavra.Core.Log: the managed logging front, bound to Kavra::Core::Log. Object messages arrive as text (the
// facade converts them); a null string counts as empty.

#include <optional>
#include <string>

#include "core/log.h"
#include "managed/glue/framework_icalls.h"
#include "runtime/icall.h"

namespace Kavra::Facade {

namespace {
using Core::Log;
using Text = std::optional<std::string>;

std::string Or(const Text& text) { return text.value_or(""); }

bool GetOpenLog() { return Log::OpenLog; }
void SetOpenLog(bool value) { Log::OpenLog = value; }
bool GetOpenLogError() { return Log::OpenLogError; }
void SetOpenLogError(bool value) { Log::OpenLogError = value; }
void PrintText(Text str) { Log::Print(std::string_view(Or(str))); }
void PrintObjectText(Text text) { Log::PrintObject(Engine::LogArg(Or(text))); }
void PrintWarningText(Text text) { Log::PrintWarning(Engine::LogArg(Or(text))); }
void WarningText(Text str) { Log::Warning(Or(str)); }
void HighlightText(Text str) { Log::Highlight(Or(str)); }
void PrintErrorText(Text text) { Log::PrintError(Engine::LogArg(Or(text))); }
void ErrorText(Text str) { Log::Error(Or(str)); }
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
