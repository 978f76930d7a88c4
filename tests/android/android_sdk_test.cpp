// The channel SDK through a real Java VM: every call reaches the activity's Java method of its name with its
// arguments in order, the channel id comes back, a Java exception reaches the caller, and the channel's answers
// from Java reach the callbacks through messages to the scene object. Without an activity nothing is called.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "android/java_bridge.h"
#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/exception.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "game/android/android_sdk_agent.h"

namespace Kavra::Game {
namespace {

// Calls a static String method or void method of the tests' activity class straight through JNI.
class TestActivity {
 public:
  static void Install() { CallStatic("install", "()V"); }
  // Hands over the calls recorded so far and clears them, so each check sees only what happened
  // since the last one.
  static std::string TakeCalls() { return CallStatic("takeCalls", "()Ljava/lang/String;"); }
  // Arms one failure: the next call to an activity method throws, and those after it work again.
  static void FailNext() {
    JNIEnv* env = Env();
    // On a native thread with no Java caller, FindClass uses the system class loader, so the class
    // has to be on the class path given to JavaVm::Start.
    jclass type = env->FindClass("kavra/tests/TestActivity");
    env->SetStaticBooleanField(type, env->GetStaticFieldID(type, "failNext", "Z"), JNI_TRUE);
    env->DeleteLocalRef(type);
  }

 private:
  static JNIEnv* Env() {
    using GetVms = jint (*)(JavaVM**, jsize, jsize*);
    // Finds the VM through the process's global symbols rather than by linking to it. The result
    // is null when the VM library is not loaded with global visibility.
    auto get = reinterpret_cast<GetVms>(dlsym(RTLD_DEFAULT, "JNI_GetCreatedJavaVMs"));
    JavaVM* vm = nullptr;
    jsize count = 0;
    if (get == nullptr || get(&vm, 1, &count) != JNI_OK || count != 1) throw std::runtime_error("no Java VM");
    void* env = nullptr;
    // GetEnv yields an environment only for a thread attached to the VM, so these helpers must run
    // on such a thread.
    vm->GetEnv(&env, JNI_VERSION_1_6);
    return static_cast<JNIEnv*>(env);
  }
  static std::string CallStatic(const char* name, const char* signature) {
    JNIEnv* env = Env();
    jclass type = env->FindClass("kavra/tests/TestActivity");
    if (type == nullptr) throw std::runtime_error("the tests' activity class is missing");
    jmethodID method = env->GetStaticMethodID(type, name, signature);
    std::string result;
    // The character after "()" is the return type: V in "()V", L in "()Ljava/lang/String;". This
    // holds only for methods without parameters; with "(I)V" index 2 would be the closing bracket.
    if (signature[2] == 'V') {
      env->CallStaticVoidMethod(type, method);
    } else {
      auto text = static_cast<jstring>(env->CallStaticObjectMethod(type, method));
      const char* chars = env->GetStringUTFChars(text, nullptr);
      // Copied before the release below, after which chars is no longer valid.
      result = chars;
      env->ReleaseStringUTFChars(text, chars);
    }
    env->DeleteLocalRef(type);
    return result;
  }
};

class AndroidSDK : public ::testing::Test {
 protected:
  void SetUp() override {
    // This runs before each test, so Start must also succeed when the process already has its VM.
    // The assertion keeps the test body from running without one.
    ASSERT_TRUE(Engine::Android::JavaVm::Start(KAVRA_LIBJVM, KAVRA_JAVA_CLASS_PATH)) << "the Java VM did not start";
    Engine::EngineState::Reset();
    // A manual clock keeps the frames independent of real time.
    Engine::FrameLoop::Get().SetClock(std::make_shared<Engine::ManualClock>(0.0));
    AndroidSDKAgent::Register();
    log.emplace();
  }
  void TearDown() override {
    log.reset();
    // m_Activity is static and would otherwise carry this test's activity into the next one.
    AndroidSDKAgent::m_Activity = {};
    Engine::EngineState::Reset();
  }
  // The agent looks for the activity as it is added, so TestActivity::Install has to come before
  // Wake wherever an activity is wanted.
  void Wake() { Engine::SceneObject::Create("SDK").AddComponent<AndroidSDKAgent>(); }
  static void Frame() { Engine::FrameLoop::Get().Step(0.02f); }

  std::optional<Engine::ScopedLogCapture> log;
};

// The values stand in the order in which the Java side must receive them. The name is not ASCII,
// so a wrong text conversion on the way would show.
const SDKRoleInfo Role{"u1", "s2", "r3", "名字", "server", "10", "99", "guild", "v3", "1700000000", "1700000100"};

TEST_F(AndroidSDK, WithoutAnActivityNothingIsCalled) {
  Wake();
  EXPECT_TRUE((*log)->Contains("获取m_Activity为null"));
  AndroidSDKAgent::SDKLogin();
  AndroidSDKAgent::SDKLoginGame(Role);
  EXPECT_EQ(AndroidSDKAgent::SDKChannelId(), std::nullopt) << "none, not an empty text";
  // The Java record confirms it from the other side: neither login call got through.
  EXPECT_EQ(TestActivity::TakeCalls(), "");
}

TEST_F(AndroidSDK, EachCallReachesItsJavaMethodWithItsArgumentsInOrder) {
  TestActivity::Install();
  Wake();
  EXPECT_TRUE((*log)->Contains("获取成功m_Activity"));
  const std::string role = "u1,s2,r3,名字,server,10,99,guild,v3,1700000000,1700000100";
  // The call is a plain function pointer, so the lambdas below cannot capture; they use Role
  // because it lives at namespace scope.
  struct Case {
    void (*call)();
    std::string expected;
  };
  const Case cases[] = {
      {[] { AndroidSDKAgent::InitSDK(); }, "SDKInit"},
      {[] { AndroidSDKAgent::SDKLogout(); }, "SDKLogout"},
      {[] { AndroidSDKAgent::SDKLoginGame(Role); }, "SDKLoginGame:" + role},
      {[] { AndroidSDKAgent::SDKCreateRole(Role); }, "SDKCreateRole:" + role},
      {[] { AndroidSDKAgent::SDKPlayerInfo(Role); }, "SDKPlayerInfo:" + role},
      {[] { AndroidSDKAgent::SDKRegister("u1"); }, "SDKRegister:u1"},
      {[] { AndroidSDKAgent::showUserAgrement(); }, "showUserAgrement"},
      {[] { AndroidSDKAgent::helpService("uid", "sid", "name", "rid"); }, "helpService:uid,sid,name,rid"},
  };
  for (const Case& c : cases) {
    c.call();
    // Compared as the whole record, so a second call, a swapped argument or a call to another
    // method also fails the case.
    EXPECT_EQ(TestActivity::TakeCalls(), c.expected);
  }
  EXPECT_EQ(AndroidSDKAgent::SDKChannelId(), "channel-7");
  EXPECT_EQ(TestActivity::TakeCalls(), "SDKChannelId");
}

TEST_F(AndroidSDK, AJavaExceptionReachesTheCaller) {
  TestActivity::Install();
  Wake();
  TestActivity::FailNext();
  try {
    AndroidSDKAgent::SDKLogin();
    // FAIL only records the failure and returns from the test; it is not caught by the handler
    // below.
    FAIL() << "the Java exception was lost";
  } catch (const Engine::Exception& e) {
    EXPECT_EQ(e.Type(), "Engine.AndroidJavaException");
    EXPECT_NE(std::string(e.what()).find("SDKLogin failed in the channel"), std::string::npos) << e.what();
  }
  AndroidSDKAgent::SDKLogout();  // the bridge is still usable
  // Only the logout is on record, so the failed login left no entry behind.
  EXPECT_EQ(TestActivity::TakeCalls(), "SDKLogout");
}

TEST_F(AndroidSDK, TheChannelsAnswersReachTheCallbacksOnTheNextFrame) {
  TestActivity::Install();
  Wake();
  // The answers arrive as messages to a scene object, so the receiver has to be in place before
  // the frame that delivers them.
  auto& callBack = Engine::SceneObject::Create("SDKCallBack").AddComponent<AndroidCallBack>();
  std::vector<std::string> seen;
  // Replaced by the next line. Setting a callback overwrites the earlier one, so "first:" must
  // never be seen.
  callBack.Set_LoginSuccessCallBack([&](const std::string& text) { seen.push_back("first:" + text); });
  callBack.Set_LoginSuccessCallBack([&](const std::string& text) { seen.push_back("login:" + text); });
  callBack.Set_LoginOutCallBack([&] { seen.push_back("logout"); });
  AndroidSDKAgent::SDKLogin();
  AndroidSDKAgent::SDKLogout();
  EXPECT_TRUE(seen.empty()) << "answers are delivered on the main thread in the next frame";
  // Both answers arrive in this one frame, in the order in which the calls were made.
  Frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"login:token:42 ü", "logout"})) << "only the second callback is kept";
  callBack.Owner().SendMessage("Run_InitFailCallBack");  // no callback set: nothing
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace Kavra::Game
