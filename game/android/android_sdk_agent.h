#pragma once
// The distribution channel's SDK, which lives in the Android activity's Java code: AndroidSDKAgent calls the
// activity's methods by name with text arguments; AndroidCallBack receives the channel's answers as messages
// from Java ("Run_…") to the scene object that holds it, and calls what game code registered. Without a Java
// activity every call is skipped. Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "android/java_bridge.h"
#include "engine/component.h"
#include "engine/object_ref.h"

namespace Kavra::Game {

// The eleven role fields of the login, role-creation and player reports, in the channel's order.
struct SDKRoleInfo {
  std::string gameUserId, serverId, roleId, roleName, serverName, rank, balance, sociaty, vipRank, roleCreateTime,
      roleRankUpTime;
};

class AndroidSDKAgent final : public Engine::Component {
 public:
  static void Register();  // "AndroidSDKAgent" and "AndroidCallBack"

  static void InitSDK();
  static void SDKLogin();
  static void SDKLogout();
  static void SDKLoginGame(const SDKRoleInfo& role);
  static void SDKCreateRole(const SDKRoleInfo& role);
  static void SDKPlayerInfo(const SDKRoleInfo& role);
  static void SDKRegister(const std::string& gameUserId);
  // None without an activity.
  static std::optional<std::string> SDKChannelId();
  static void showUserAgrement();
  static void helpService(const std::string& SDKUid, const std::string& sid, const std::string& roleName,
                          const std::string& roleId);

  static inline Engine::Android::JavaObject m_Activity;
  static Engine::ObjectRef<AndroidSDKAgent> m_Instance;  // the one that woke last

 protected:
  void OnWake() override;

 private:
  static void CallActivity(const char* method, std::initializer_list<std::string> args = {});
  static void CallRole(const char* method, const SDKRoleInfo& role);
};

class AndroidCallBack final : public Engine::Component {
 public:
  using TextCallBack = std::function<void(const std::string&)>;
  using CallBack = std::function<void()>;

  void Set_LoginSuccessCallBack(TextCallBack callBack) { _LoginSuccessCallBack = std::move(callBack); }
  void Set_LoginFailCallBack(CallBack callBack) { _LoginFailCallBack = std::move(callBack); }
  void Set_LoginOutCallBack(CallBack callBack) { _LoginOutCallBack = std::move(callBack); }
  void Set_InitSuccessCallBack(CallBack callBack) { _InitSuccessCallBack = std::move(callBack); }
  void Set_InitFailCallBack(CallBack callBack) { _InitFailCallBack = std::move(callBack); }
  void Set_TestCallBack(CallBack callBack) { _TestCallBack = std::move(callBack); }

  // The message operations Java sends by name; each does nothing when its callback is not set.
  bool ReceiveMessage(std::string_view method, Engine::MessageArgs args) override;

 protected:
  void OnWake() override;

 private:
  TextCallBack _LoginSuccessCallBack;
  CallBack _LoginFailCallBack, _LoginOutCallBack, _InitSuccessCallBack, _InitFailCallBack, _TestCallBack;
};

}  // namespace Kavra::Game
