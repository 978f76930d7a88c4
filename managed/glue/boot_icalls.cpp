/*
 * Forwards the managed boot and text encryption calls to a table of functions that the host
 * supplies through SetBootCalls. Registration works without the table, but a call made before it
 * is set throws an InvalidOperation exception.
 */
#include "managed/glue/boot_icalls.h"

#include <optional>

#include "engine/exception.h"
#include "runtime/domain.h"
#include "runtime/icall.h"

namespace Kavra::Facade {

namespace {

using Text = std::optional<std::string>;

BootCalls g_calls;

const BootCalls& Calls() {
  // This one member stands for the whole table, so a host must fill in all the functions together.
  if (g_calls.appdomain == nullptr)
    throw Engine::Exception::InvalidOperation("The boot component is not available in this host.");
  return g_calls;
}

bool IsLatestDomain() {
  const Runtime::Domain* latest = Calls().appdomain();
  // Outside a domain Current() is null too, so without the null test two nulls would compare equal
  // and answer true.
  return latest != nullptr && latest == Runtime::Domain::Current();
}
bool GetSuccess() { return Calls().success(); }
void HotReload() { Calls().hotReload(); }
std::string EncryptText(Text value, Text key) { return Calls().encryptStr(value.value_or(""), key.value_or("")); }
std::string DecryptText(Text value, Text key) { return Calls().decryptStr(value.value_or(""), key.value_or("")); }

}  // namespace

// Replaces the whole table, and a default one makes the calls unavailable again if its appdomain
// is null.
void SetBootCalls(BootCalls calls) { g_calls = calls; }

void RegisterBootIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  registry.Add("Kavra.Core.InitKavra", {
                                           Icall<&IsLatestDomain>("IsLatestDomain"),
                                           Icall<&GetSuccess>("GetSuccess"),
                                           Icall<&HotReload>("HotReload"),
                                       });
  registry.Add("Kavra.Core.CryptoMgr", {
                                           Icall<&EncryptText>("EncryptText"),
                                           Icall<&DecryptText>("DecryptText"),
                                       });
}

}  // namespace Kavra::Facade
