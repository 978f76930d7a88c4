/*
 * Exposes the host's boot state, hot reload and text encryption to managed code as internal calls.
 * Small adapter functions translate arguments and results, and RegisterBootIcalls binds them to
 * their managed class and method names.
 */
#include "bridge/boot_icalls.h"

#include <optional>
#include <string>

#include "bridge/crypto_mgr.h"
#include "bridge/init_kavra.h"
#include "runtime/domain.h"
#include "runtime/icall.h"

namespace Kavra::Core {

namespace {

using Text = std::optional<std::string>;

bool IsLatestDomain() {
  const Runtime::Domain* latest = InitKavra::Appdomain();
  // With no latest domain the answer is false, even if no domain is current either.
  return latest != nullptr && latest == Runtime::Domain::Current();
}
bool GetSuccess() { return InitKavra::Success(); }
void HotReload() { InitKavra::HotReload(); }
// A null managed string arrives as nullopt and is treated as empty, for the text and the key
// alike.
std::string EncryptText(Text value, Text key) { return CryptoMgr::EncryptStr(value.value_or(""), key.value_or("")); }
std::string DecryptText(Text value, Text key) { return CryptoMgr::DecryptStr(value.value_or(""), key.value_or("")); }

}  // namespace

void RegisterBootIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  registry.Add("Kavra.Core.InitKavra", {
                                           Icall<&IsLatestDomain>("IsLatestDomain"),
                                           Icall<&GetSuccess>("GetSuccess"),
                                           Icall<&HotReload>("HotReload"),
                                       });
  // The adapters are registered in place of CryptoMgr's own functions, so that nulls are replaced
  // before the call.
  registry.Add("Kavra.Core.CryptoMgr", {
                                           Icall<&EncryptText>("EncryptText"),
                                           Icall<&DecryptText>("DecryptText"),
                                       });
}

}  // namespace Kavra::Core
