// The message box, pressed through its interface buttons, and the two reporters of the update road.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/base_updater.h"
#include "content/message_box.h"
#include "content/update_components.h"
#include "content/update_screen.h"
#include "engine/application.h"
#include "engine/engine_state.h"
#include "engine/frame_loop.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "engine/scene_source.h"
#include "ui/button.h"
#include "ui/slider.h"
#include "ui/text.h"
#include "ui/ui_registration.h"

namespace Kavra::Core {
namespace {

using EventId = MessageBox::EventId;

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::EngineState::Reset();
    Engine::UI::RegisterUiComponents();
    RegisterUpdateComponents();
    MessageBox::Dispose();
  }
  void TearDown() override {
    MessageBox::Dispose();
    UpdateScreen::SetHotUpdateStarter(nullptr);
    Engine::EngineState::Reset();
  }
  static void Frame() { Engine::FrameLoop::Get().Step(0.02f); }
};

TEST_F(DialogTest, ShowBuildsTheDialogFromTheTemplateWithItsTexts) {
  auto box = MessageBox::Show("提示", "发现3个资源有更新", "下载", "退出");
  ASSERT_NE(box->sceneObject(), nullptr);
  EXPECT_EQ(box->sceneObject()->Name(), "提示");
  EXPECT_TRUE(box->sceneObject()->ActiveInHierarchy());
  auto textAt = [&](const char* path) {
    Engine::Transform* t = box->sceneObject()->GetTransform().Find(path);
    return t != nullptr ? t->Owner().GetComponent<Engine::UI::Text>()->GetText() : std::string("<missing>");
  };
  EXPECT_EQ(textAt("Title"), "提示");
  EXPECT_EQ(textAt("Content/Text"), "发现3个资源有更新");
  EXPECT_EQ(textAt("Buttons/Ok/Text"), "下载");
  EXPECT_EQ(textAt("Buttons/No/Text"), "退出");
  EXPECT_TRUE(box->Visible());
  EXPECT_FALSE(box->isOk);
  EXPECT_EQ(MessageBox::Showed(), (std::vector<std::shared_ptr<MessageBox>>{box}));
}

TEST_F(DialogTest, EachButtonAnswersOnceWithItsIdAndTheDialogIsReused) {
  struct Case {
    const char* button;
    EventId expected;
    bool isOk;
  };
  for (const Case& c : {Case{"Buttons/Ok", EventId::Ok, true}, Case{"Buttons/No", EventId::No, false}}) {
    SCOPED_TRACE(c.button);
    auto box = MessageBox::Show("t", "c", "ok", "no");
    std::vector<EventId> answers;
    box->onComplete = [&](EventId id) { answers.push_back(id); };
    auto* button = box->sceneObject()->GetTransform().Find(c.button)->Owner().GetComponent<Engine::UI::Button>();
    ASSERT_TRUE(button->Click());
    EXPECT_EQ(answers, std::vector<EventId>{c.expected});
    EXPECT_EQ(box->isOk, c.isOk);
    EXPECT_FALSE(box->Visible());
    EXPECT_FALSE(box->sceneObject()->ActiveSelf());
    EXPECT_TRUE(MessageBox::Showed().empty());
    EXPECT_EQ(MessageBox::Hidden(), (std::vector<std::shared_ptr<MessageBox>>{box}));

    // Reused with new texts; without a new callback a press calls nothing.
    auto again = MessageBox::Show("t2", "c2", "ok2", "no2");
    EXPECT_EQ(again, box);
    EXPECT_TRUE(MessageBox::Hidden().empty());
    EXPECT_EQ(again->Title(), "t2");
    EXPECT_EQ(again->sceneObject()->Name(), "t") << "a reused dialog keeps the name it was made with";
    EXPECT_TRUE(again->sceneObject()->ActiveSelf());
    button->Click();
    EXPECT_EQ(answers.size(), 1u);
    MessageBox::Dispose();
  }
}

TEST_F(DialogTest, TwoShowsMakeTwoDialogsInOrderAndCloseAllKeepsThemForReuse) {
  auto first = MessageBox::Show("a", "", "", "");
  auto second = MessageBox::Show("b", "", "", "");
  EXPECT_NE(first, second);
  EXPECT_EQ(MessageBox::Showed(), (std::vector<std::shared_ptr<MessageBox>>{first, second}));
  int called = 0;
  first->onComplete = [&](EventId) { ++called; };
  MessageBox::CloseAll();
  EXPECT_EQ(called, 0);
  EXPECT_TRUE(MessageBox::Showed().empty());
  EXPECT_EQ(MessageBox::Hidden(), (std::vector<std::shared_ptr<MessageBox>>{first, second}));
  EXPECT_FALSE(first->sceneObject()->ActiveSelf());

  // The reused dialog does not fire the callback of its earlier use.
  auto reused = MessageBox::Show("c", "", "", "");
  EXPECT_EQ(reused, first);
  reused->Answer(EventId::Ok);
  EXPECT_EQ(called, 0);

  Engine::SceneObject* object = first->sceneObject();
  MessageBox::Dispose();
  EXPECT_TRUE(MessageBox::Showed().empty());
  EXPECT_TRUE(MessageBox::Hidden().empty());
  EXPECT_FALSE(Engine::Object::IsAlive(object));
}

TEST_F(DialogTest, ACallbackThatShowsAgainKeepsItsNewCallback) {
  auto box = MessageBox::Show("1", "", "", "");
  std::vector<std::string> seen;
  box->onComplete = [&](EventId) {
    seen.push_back("first");
    auto next = MessageBox::Show("2", "", "", "");
    EXPECT_EQ(next, box);
    next->onComplete = [&](EventId) { seen.push_back("second"); };
  };
  box->OkButton()->Click();
  box->NoButton()->Click();
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}

TEST_F(DialogTest, AnAnswerOutOfRangeIsAnError) {
  auto box = MessageBox::Show("t", "", "", "");
  try {
    box->Answer(2);
    FAIL() << "no error";
  } catch (const Engine::Exception& e) {
    EXPECT_EQ(e.Type(), "System.ArgumentOutOfRangeException");
    EXPECT_NE(e.Message().find("id"), std::string::npos);
  }
  EXPECT_TRUE(box->Visible());
}

TEST_F(DialogTest, ADialogWhoseObjectDiedWithItsSceneIsNotReused) {
  auto box = MessageBox::Show("t", "", "", "");
  box->Close();
  Engine::Object::DestroyNow(box->sceneObject());
  auto fresh = MessageBox::Show("u", "", "", "");
  EXPECT_NE(fresh, box);
  ASSERT_NE(fresh->sceneObject(), nullptr);
  EXPECT_EQ(fresh->Title(), "u");
}

// A component that waits on a dialog in a routine.
class Waiter final : public Engine::Component {
 public:
  std::vector<std::string> steps;
  void Wait(std::shared_ptr<MessageBox> box) {
    StartRoutine([this, box](int step) -> std::optional<Engine::Yield> {
      if (step == 0) {
        steps.push_back("waiting");
        return Engine::Yield::Nested(box);
      }
      steps.push_back("resumed");
      return std::nullopt;
    });
  }
};

TEST_F(DialogTest, ARoutineWaitingOnADialogResumesOnceItIsClosed) {
  auto& waiter = Engine::SceneObject::Create("W").AddComponent<Waiter>();
  auto box = MessageBox::Show("t", "", "", "");
  waiter.Wait(box);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(waiter.steps, std::vector<std::string>{"waiting"});
  box->NoButton()->Click();
  Frame();
  EXPECT_EQ(waiter.steps, (std::vector<std::string>{"waiting", "resumed"}));

  // Already closed: resumes at once.
  waiter.steps.clear();
  waiter.Wait(box);
  EXPECT_EQ(waiter.steps, (std::vector<std::string>{"waiting", "resumed"}));
}

TEST(BaseUpdaterTest, ForwardsEachReportToItsCallbackAndIgnoresTheMissingOnes) {
  std::vector<std::string> seen;
  BaseUpdater all([&](std::string_view m) { seen.push_back("message " + std::string(m)); },
                  [&](float p) { seen.push_back("progress " + std::to_string(p)); },
                  [&](std::string_view v) { seen.push_back("version " + std::string(v)); },
                  [&](float p) { seen.push_back("scene " + std::to_string(p)); },
                  [&] { seen.push_back("scene finish"); },
                  [&](bool r) { seen.push_back(std::string("finish ") + (r ? "true" : "false")); });
  IUpdater& updater = all;
  updater.OnMessage("m");
  updater.OnProgress(0.5f);
  updater.OnVersion("v");
  updater.OnLoadSceneProgress(0.25f);
  updater.OnLoadSceneFinish();
  updater.OnUpdateFinish(false);
  EXPECT_EQ(seen, (std::vector<std::string>{"message m", "progress 0.500000", "version v", "scene 0.250000",
                                            "scene finish", "finish false"}));

  seen.clear();
  BaseUpdater onlyProgress(
      nullptr, [&](float p) { seen.push_back("progress " + std::to_string(p)); }, nullptr, nullptr, nullptr, nullptr);
  IUpdater& partial = onlyProgress;
  partial.OnMessage("m");
  partial.OnVersion("v");
  partial.OnLoadSceneProgress(1);
  partial.OnLoadSceneFinish();
  partial.OnUpdateFinish(true);
  partial.OnProgress(1);
  EXPECT_EQ(seen, std::vector<std::string>{"progress 1.000000"});
}

class MemorySource final : public Engine::SceneSource {
 public:
  std::string text;
  std::optional<std::string> ReadScene(std::string_view path) override {
    return path == "Start.json" ? std::optional<std::string>(text) : std::nullopt;
  }
};

constexpr const char* kStartScene = R"({ "objects": [
  { "name": "Canvas", "components": [ { "type": "UiTransform" }, { "type": "Canvas" } ],
    "children": [
      { "name": "ButtonStart", "id": "start", "components": [ { "type": "UiTransform" }, { "type": "Image" },
                                                              { "type": "Button" } ] },
      { "name": "ProgressBar", "id": "bar", "components": [ { "type": "UiTransform" }, { "type": "Slider" } ] },
      { "name": "ProgressText", "id": "message", "components": [ { "type": "UiTransform" }, { "type": "Text" } ] },
      { "name": "Version", "id": "version", "components": [ { "type": "UiTransform" }, { "type": "Text" } ] },
      { "name": "Screen", "components": [ { "type": "UpdateScreen", "settings": {
          "buttonStart": "start", "progressBar": "bar", "progressText": "message", "version": "version" } } ] } ] } ] })";

class ScreenTest : public DialogTest {
 protected:
  UpdateScreen& LoadScreen() {
    auto source = std::make_shared<MemorySource>();
    source->text = kStartScene;
    Engine::SceneManager::Get().AddSource(source);
    EXPECT_TRUE(Engine::SceneManager::Get().LoadScene("Start.json").IsValid());
    auto* screen = Engine::SceneObject::FindComponent<UpdateScreen>();
    EXPECT_NE(screen, nullptr);
    return *screen;
  }
  static std::string TextOf(const char* path) {
    return Engine::SceneObject::Find(path)->GetComponent<Engine::UI::Text>()->GetText();
  }
};

TEST_F(ScreenTest, ShowsTheReportsOnItsInterfaceObjects) {
  Engine::Application::SetVersion("1.2.3");
  UpdateScreen& screen = LoadScreen();
  Frame();  // the screen starts
  EXPECT_EQ(TextOf("Canvas/Version"), "资源版本号: v1.2.3");

  std::shared_ptr<IUpdater> reporter = screen.Reporter();
  IUpdater& updater = *reporter;
  updater.OnMessage("下载完成");
  updater.OnProgress(0.75f);
  updater.OnVersion("资源版本号: v1.2.3res301");
  EXPECT_EQ(TextOf("Canvas/ProgressText"), "下载完成");
  EXPECT_EQ(TextOf("Canvas/Version"), "资源版本号: v1.2.3res301");
  auto* bar = Engine::SceneObject::Find("Canvas/ProgressBar")->GetComponent<Engine::UI::Slider>();
  EXPECT_FLOAT_EQ(bar->Value(), 0.75f);
  updater.OnLoadSceneProgress(0.25f);
  EXPECT_FLOAT_EQ(bar->Value(), 0.25f);

  Engine::SceneObject* button = Engine::SceneObject::Find("Canvas/ButtonStart");
  screen.SendMessage("OnStart");
  EXPECT_FALSE(button->ActiveSelf());
}

TEST_F(ScreenTest, ShowsTheInitialVersionWhenTheApplicationHasNone) {
  Engine::Application::SetVersion("");
  LoadScreen();
  Frame();
  EXPECT_EQ(TextOf("Canvas/Version"), "初始版本");
}

TEST_F(ScreenTest, TheReporterStartsTheGameAfterTheScreenIsGoneAndFeedsTheMirror) {
  UpdateScreen& screen = LoadScreen();
  std::shared_ptr<IUpdater> reporter = screen.Reporter();
  std::vector<std::string> mirrored;
  UpdateScreen::SetMirror(std::make_shared<BaseUpdater>([&](std::string_view m) { mirrored.push_back(std::string(m)); },
                                                        nullptr, nullptr, nullptr,
                                                        [&] { mirrored.push_back("<scene>"); }, nullptr));
  int started = 0;
  UpdateScreen::SetHotUpdateStarter([&] { ++started; });
  reporter->OnMessage("加载场景");
  Engine::Object::DestroyNow(&screen.Owner());
  reporter->OnMessage("after");  // no screen: only the mirror
  reporter->OnLoadSceneFinish();
  UpdateScreen::SetMirror(nullptr);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(mirrored, (std::vector<std::string>{"加载场景", "after", "<scene>"}));
}

}  // namespace
}  // namespace Kavra::Core
