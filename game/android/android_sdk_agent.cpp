/*
 * Passes SDK requests to the Java activity and brings its answers back to game code. OnWake stores
 * the activity in a static that the request methods share, so they need no component instance, but
 * while it is null they do nothing. Requests return without waiting for a result, except the
 * channel id, which is read back directly. Answers arrive later as named messages to
 * AndroidCallBack, so callbacks should be set before the request that leads to them.
 */
#include "game/android/android_sdk_agent.h"

#include <any>
#include <vector>

#include "core/log.h"
#include "engine/component_registry.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"

namespace Kavra::Game {

Engine::ObjectRef<AndroidSDKAgent> AndroidSDKAgent::m_Instance;

void AndroidSDKAgent::Register() {
  auto& registry = Engine::ComponentRegistry::Get();
  registry.Register<AndroidSDKAgent>("AndroidSDKAgent");
  registry.Register<AndroidCallBack>("AndroidCallBack");
}

void AndroidSDKAgent::OnWake() {
  // A later instance that wakes replaces this reference and fetches the activity again.
  m_Instance = Engine::ObjectRef<AndroidSDKAgent>(this);
  m_Activity = Engine::Android::JavaObject::GetStatic(Engine::Android::PlayerClass, "currentActivity");
  // Both outcomes are logged through Error, so an entry here is not by itself a sign of failure;
  // the text tells which case it is.
  Core::Log::Error(m_Activity.IsNull() ? "获取m_Activity为null" : "获取成功m_Activity");
  Engine::SceneManager::Get().KeepAcrossLoads(Owner());
}

void AndroidSDKAgent::CallActivity(const char* method, std::initializer_list<std::string> args) {
  if (m_Activity.IsNull()) return;
  const std::vector<std::string> values(args);
  m_Activity.Call(method, values);
}

// The activity receives the fields by position, so this list must keep the order the Java methods
// expect.
void AndroidSDKAgent::CallRole(const char* method, const SDKRoleInfo& r) {
  CallActivity(method, {r.gameUserId, r.serverId, r.roleId, r.roleName, r.serverName, r.rank, r.balance, r.sociaty,
                        r.vipRank, r.roleCreateTime, r.roleRankUpTime});
}

void AndroidSDKAgent::InitSDK() { CallActivity("SDKInit"); }
void AndroidSDKAgent::SDKLogin() { CallActivity("SDKLogin"); }
void AndroidSDKAgent::SDKLogout() { CallActivity("SDKLogout"); }
void AndroidSDKAgent::SDKLoginGame(const SDKRoleInfo& role) { CallRole("SDKLoginGame", role); }
void AndroidSDKAgent::SDKCreateRole(const SDKRoleInfo& role) { CallRole("SDKCreateRole", role); }
void AndroidSDKAgent::SDKPlayerInfo(const SDKRoleInfo& role) { CallRole("SDKPlayerInfo", role); }
void AndroidSDKAgent::SDKRegister(const std::string& gameUserId) { CallActivity("SDKRegister", {gameUserId}); }

// Tests the activity itself because CallActivity gives no result back; nullopt thus differs from
// an empty id.
std::optional<std::string> AndroidSDKAgent::SDKChannelId() {
  if (m_Activity.IsNull()) return std::nullopt;
  return m_Activity.CallString("SDKChannelId");
}

void AndroidSDKAgent::showUserAgrement() { CallActivity("showUserAgrement"); }

void AndroidSDKAgent::helpService(const std::string& SDKUid, const std::string& sid, const std::string& roleName,
                                  const std::string& roleId) {
  CallActivity("helpService", {SDKUid, sid, roleName, roleId});
}

// Registered callbacks live in this component, so its owner has to outlast scene changes for late
// answers to reach them.
void AndroidCallBack::OnWake() { Engine::SceneManager::Get().KeepAcrossLoads(Owner()); }

// Returns true for a known name even when its callback is unset, so the message counts as handled;
// other names go to the base class.
bool AndroidCallBack::ReceiveMessage(std::string_view method, Engine::MessageArgs args) {
  auto run = [](const CallBack& callBack) {
    if (callBack) callBack();
    return true;
  };
  if (method == "Run_LoginSuccessCallBack") {
    // The pointer form of any_cast gives null instead of throwing on a type mismatch. No argument,
    // two arguments or a non-string all reach the callback as an empty text.
    const std::string* text = args.size() == 1 ? std::any_cast<std::string>(&args[0]) : nullptr;
    if (_LoginSuccessCallBack) _LoginSuccessCallBack(text != nullptr ? *text : std::string());
    return true;
  }
  if (method == "Run_LoginFailCallBack") return run(_LoginFailCallBack);
  if (method == "Run_LoginOutCallBack") return run(_LoginOutCallBack);
  if (method == "Run_InitSuccessCallBack") return run(_InitSuccessCallBack);
  if (method == "Run_InitFailCallBack") return run(_InitFailCallBack);
  if (method == "Run_TestCallBack") return run(_TestCallBack);
  return Component::ReceiveMessage(method, args);
}

}  // namespace Kavra::Game
