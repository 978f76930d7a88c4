// AndroidSDKAgent and AndroidCallBack as game code sees them. Callbacks are managed delegates of their
// domain; a callback of an unloaded domain is a NullReferenceException when Java answers.

#include "game/android/android_icalls.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/exception.h"
#include "engine/object.h"
#include "game/android/android_sdk_agent.h"
#include "runtime/icall.h"
#include "runtime/live_object.h"
#include "runtime/managed_delegate.h"

namespace Kavra::Game {

namespace {

using Runtime::ManagedDelegate;
using Runtime::ObjectRef;

// The three role reports share their eleven text arguments.
template <void (*Report)(const SDKRoleInfo&)>
void RoleReport(std::string a, std::string b, std::string c, std::string d, std::string e, std::string f, std::string g,
                std::string h, std::string i, std::string j, std::string k) {
  // The braces fill SDKRoleInfo by position, so the managed caller's argument order must match the
  // field order: a becomes gameUserId, b serverId, and k roleRankUpTime. All are strings, so a
  // swapped pair would still compile.
  Report({std::move(a), std::move(b), std::move(c), std::move(d), std::move(e), std::move(f), std::move(g),
          std::move(h), std::move(i), std::move(j), std::move(k)});
}

void HelpService(std::string uid, std::string sid, std::string roleName, std::string roleId) {
  AndroidSDKAgent::helpService(uid, sid, roleName, roleId);
}

// Resolved again from the id on each setter call, so no reference to the component is kept between
// calls.
AndroidCallBack& Live(uint64_t id) { return Runtime::LiveObject<AndroidCallBack>(id); }

// Turns a managed delegate into a plain callback. A null delegate gives an empty function, so
// passing null from game code clears the callback set before, and ReceiveMessage then skips it.
AndroidCallBack::CallBack Plain(ObjectRef callBack) {
  if (callBack.IsNull()) return {};
  // std::function needs a copyable target; the shared pointer lets copies of the lambda share one
  // ManagedDelegate.
  auto call = std::make_shared<ManagedDelegate<void()>>(callBack);
  return [call] { (*call)(); };
}

// Works like Plain, but for the one callback that carries text: the string from Java is handed on
// to the managed delegate. With a null delegate, text stays empty and the setter clears the stored
// callback.
void SetLoginSuccess(uint64_t id, ObjectRef callBack) {
  AndroidCallBack::TextCallBack text;
  if (!callBack.IsNull()) {
    auto call = std::make_shared<ManagedDelegate<void(std::string)>>(callBack);
    text = [call](const std::string& s) { (*call)(s); };
  }
  Live(id).Set_LoginSuccessCallBack(std::move(text));
}
void SetLoginFail(uint64_t id, ObjectRef callBack) { Live(id).Set_LoginFailCallBack(Plain(callBack)); }
void SetLoginOut(uint64_t id, ObjectRef callBack) { Live(id).Set_LoginOutCallBack(Plain(callBack)); }

}  // namespace

void RegisterAndroidIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  // The names are the keys the managed side binds to, so they must change together with it. The
  // entries ending in Native go through the adapters above, which take separate strings; the
  // others bind the agent's static methods directly.
  registry.Add(
      "AndroidSDKAgent",
      {Icall<&AndroidSDKAgent::SDKLogin>("SDKLogin"), Icall<&AndroidSDKAgent::SDKLogout>("SDKLogout"),
       Icall<&RoleReport<&AndroidSDKAgent::SDKLoginGame>>("LoginGameNative"),
       Icall<&RoleReport<&AndroidSDKAgent::SDKCreateRole>>("CreateRoleNative"),
       Icall<&RoleReport<&AndroidSDKAgent::SDKPlayerInfo>>("PlayerInfoNative"),
       Icall<&AndroidSDKAgent::SDKChannelId>("SDKChannelId"),
       Icall<&AndroidSDKAgent::showUserAgrement>("showUserAgrement"), Icall<&HelpService>("HelpServiceNative")});
  registry.Add("AndroidCallBack", {Icall<&SetLoginSuccess>("SetLoginSuccess"), Icall<&SetLoginFail>("SetLoginFail"),
                                   Icall<&SetLoginOut>("SetLoginOut")});
}

}  // namespace Kavra::Game
