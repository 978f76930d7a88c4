// The message box as game code uses it: Show and onComplete from C#, answers through the native dialog's
// buttons, routines that wait on a dialog, reuse, CloseAll and Dispose, and a domain that unloads.

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bridge/boot_support.h"
#include "bridge/message_box_icalls.h"
#include "content/message_box.h"
#include "core/coroutine_mgr.h"
#include "engine/scene_object.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/gc_handle.h"
#include "runtime/member.h"
#include "runtime/method.h"
#include "ui/button.h"

namespace KavraTest {
namespace {

using Kavra::Core::MessageBox;
using Runtime::Arg;
using Runtime::ObjectRef;

// Game code of one domain: the fixture's MessageBoxUse.
class Game {
 public:
  // Loads the fixture assembly into a domain of its own. A missing class is thrown, because
  // gtest's ASSERT macros return from the function and cannot be used in a constructor.
  explicit Game(const std::string& name) : domain_(Runtime::Domain::Create(name)) {
    domain_->LoadAssembly(std::as_bytes(std::span(FixtureDll())));
    use_ = domain_->FindClass("HotUpdateScripts.Dialogs.MessageBoxUse");
    if (use_ == nullptr) throw std::runtime_error("the fixture has no MessageBoxUse");
  }

  ObjectRef Call(const std::string& method, std::initializer_list<Arg> args = {}) const {
    // The method is looked up by its name and argument count, so Call("Same", {a, b}) needs a Same
    // with two parameters. The null target in Invoke means the method must be static.
    Runtime::Method* m = use_->FindMethod(method, static_cast<int>(args.size()));
    if (m == nullptr) throw std::runtime_error("no MessageBoxUse." + method);
    return m->Invoke(nullptr, args);
  }
  // For the methods that take just the dialog's face and return a bool; Unbox reads that bool out
  // of the returned object.
  bool Ask(const std::string& method, const Runtime::GcHandle& box) const {
    return Call(method, {Arg(box)}).Unbox<bool>();
  }
  // The face returned by a call, held for the test.
  Runtime::GcHandle Hold(ObjectRef face) const { return Runtime::GcHandle::Strong(face); }
  // Reads the static log that the fixture appends to, each entry led by "|". It grows over a whole
  // test, so a test that wants an exact later part calls Clear first.
  std::string Events() const { return use_->FindField("Events")->Get(nullptr).Utf8(); }
  void Collect() const { domain_->CoreClass("System.GC")->FindMethod("Collect", 0)->Invoke(nullptr, {}); }
  void Unload() { domain_->Unload(); }

 private:
  // Owns the domain; use_ below is a plain pointer to a class found in it.
  std::unique_ptr<Runtime::Domain> domain_;
  Runtime::Class* use_ = nullptr;
};

class MessageBoxFacade : public ::testing::Test {
 protected:
  // The dialog lists are static and outlive a test, so both ends of the fixture empty them. The
  // destructor body runs before the members go, so the dialogs are disposed while game and world
  // still exist.
  MessageBoxFacade() { MessageBox::Dispose(); }
  ~MessageBoxFacade() override { MessageBox::Dispose(); }

  // Index counts in the order of Showed(), which puts the latest shown dialog last. It throws
  // because a function returning a reference cannot use ASSERT.
  static MessageBox& Shown(size_t index = 0) {
    if (MessageBox::Showed().size() <= index) throw std::runtime_error("no shown dialog " + std::to_string(index));
    return *MessageBox::Showed()[index];
  }
  // Any id but Ok presses the No button. A failed ASSERT here leaves only this helper, and the
  // test goes on after the call.
  static void Press(MessageBox& box, MessageBox::EventId id) {
    Engine::UI::Button* button = id == MessageBox::EventId::Ok ? box.OkButton() : box.NoButton();
    ASSERT_NE(button, nullptr);
    button->Click();
  }

  // Declared before game, so it is constructed first and destroyed last: the domain lives entirely
  // inside the booted world.
  BootWorld world;
  Game game{"message-box"};
};

TEST_F(MessageBoxFacade, ShowFromGameCodeShowsTheNativeDialogWithItsTexts) {
  Runtime::GcHandle face = game.Hold(game.Call("Ask", {"提示", "发现新版本"}));
  ASSERT_EQ(MessageBox::Showed().size(), 1u);
  MessageBox& box = Shown();
  EXPECT_EQ(box.sceneObject()->Name(), "提示");
  EXPECT_EQ(box.Title(), "提示");
  EXPECT_EQ(box.Content(), "发现新版本");
  EXPECT_EQ(box.OkText(), "确定");
  EXPECT_EQ(box.NoText(), "取消");
  EXPECT_TRUE(box.sceneObject()->ActiveInHierarchy());
  // Step is true while a routine has to go on waiting and false once it may continue.
  EXPECT_TRUE(game.Ask("Step", face)) << "a shown dialog keeps a waiting routine running";
  EXPECT_TRUE(game.Ask("CurrentIsNull", face));
  EXPECT_FALSE(game.Ask("IsOk", face));
  EXPECT_TRUE(game.Ask("HasCallback", face));
}

TEST_F(MessageBoxFacade, PressingAButtonCallsOnCompleteOnceWithItsEventId) {
  struct Case {
    MessageBox::EventId pressed;
    // The entry reads title, event name, event number, then the answer: Ok is 0 with True, No is 1
    // with False.
    const char* events;
    bool isOk;
  };
  for (const Case& c : {Case{MessageBox::EventId::Ok, "|提示:Ok:0:True", true},
                        Case{MessageBox::EventId::No, "|提示:No:1:False", false}}) {
    SCOPED_TRACE(c.events);
    game.Call("Clear");
    Runtime::GcHandle face = game.Hold(game.Call("Ask", {"提示", "内容"}));
    // The reference stays usable after the press, since an answered dialog is hidden for reuse and
    // not destroyed.
    MessageBox& box = Shown();
    Press(box, c.pressed);
    EXPECT_EQ(game.Events(), c.events);
    EXPECT_EQ(box.isOk, c.isOk);
    EXPECT_EQ(game.Ask("IsOk", face), c.isOk);
    EXPECT_FALSE(game.Ask("Step", face)) << "an answered dialog lets a waiting routine go on";
    EXPECT_FALSE(game.Ask("HasCallback", face)) << "the callback runs at most once";
    Press(box, c.pressed);
    EXPECT_EQ(game.Events(), c.events) << "a closed dialog's button does nothing";
  }
  // Shown again without a new onComplete: the earlier callback is not fired by the next answer.
  game.Call("Clear");
  // Goes to the dialog hidden by the last pass, so a callback left over from Ask would show up in
  // Events.
  game.Call("ShowOnly", {"again"});
  Press(Shown(), MessageBox::EventId::Ok);
  EXPECT_EQ(game.Events(), "");
}

TEST_F(MessageBoxFacade, AReusedDialogGivesTheSameManagedObjectBack) {
  Runtime::GcHandle first = game.Hold(game.Call("Ask", {"a", ""}));
  Runtime::GcHandle second = game.Hold(game.Call("Ask", {"b", ""}));
  EXPECT_FALSE(game.Call("Same", {Arg(first), Arg(second)}).Unbox<bool>()) << "nothing was hidden: two dialogs";
  ASSERT_EQ(MessageBox::Showed().size(), 2u);
  EXPECT_EQ(Shown(0).Title(), "a");
  EXPECT_EQ(Shown(1).Title(), "b");

  // Moves "a" from the shown to the hidden list, which gives the next Show something to reuse.
  Press(Shown(0), MessageBox::EventId::Ok);
  Runtime::GcHandle reused = game.Hold(game.Call("ShowOnly", {"c"}));
  EXPECT_TRUE(game.Call("Same", {Arg(first), Arg(reused)}).Unbox<bool>());
  EXPECT_TRUE(MessageBox::Hidden().empty());
  // The reused dialog is appended again: after "a" left, "b" moved to index 0 and "c" took index
  // 1.
  EXPECT_EQ(Shown(1).Title(), "c");
  // The press above left isOk true on this dialog, so Show has to reset it.
  EXPECT_FALSE(game.Ask("IsOk", reused)) << "Show starts a new question";
  EXPECT_TRUE(game.Ask("Step", reused));
}

TEST_F(MessageBoxFacade, ACallbackThatShowsAgainKeepsItsNewCallback) {
  game.Call("AskTwice", {"twice"});
  Press(Shown(), MessageBox::EventId::Ok);
  // The first callback shows the dialog again and gets the same object back, so the dialog must be
  // hidden before its callback runs. The old callback must also be cleared before the call;
  // clearing it afterwards would drop the one just set, and "second:No" would be missing below.
  EXPECT_EQ(game.Events(), "|first:Ok|same:True");
  ASSERT_EQ(MessageBox::Showed().size(), 1u);
  EXPECT_EQ(Shown().Content(), "second");
  Press(Shown(), MessageBox::EventId::No);
  EXPECT_EQ(game.Events(), "|first:Ok|same:True|second:No");
}

TEST_F(MessageBoxFacade, ARoutineWaitingOnTheDialogResumesAfterThePress) {
  // Comes before StartWaiting, which starts the routine that world.Step then drives.
  Kavra::Core::CoroutineMgr::Initialize();
  Runtime::GcHandle face = game.Hold(game.Call("Ask", {"wait", ""}));
  game.Call("StartWaiting", {Arg(face)});
  for (int frame = 0; frame < 5; ++frame) world.Step();
  EXPECT_EQ(game.Events(), "|waiting");

  Press(Shown(), MessageBox::EventId::Ok);
  for (int frame = 0; frame < 2; ++frame) world.Step();
  // The callback writes its entry during the press; the routine follows in a later frame and reads
  // the answer as True.
  EXPECT_EQ(game.Events(), "|waiting|wait:Ok:0:True|resumed:True");

  // Waiting on a dialog that is closed already goes on in the next step.
  game.Call("Clear");
  game.Call("StartWaiting", {Arg(face)});
  world.Step();
  EXPECT_EQ(game.Events(), "|waiting|resumed:True");
}

TEST_F(MessageBoxFacade, CloseAllHidesWithoutAnsweringAndDisposeDestroysEverything) {
  Runtime::GcHandle a = game.Hold(game.Call("Ask", {"a", ""}));
  Runtime::GcHandle b = game.Hold(game.Call("Ask", {"b", ""}));
  // Taken while the dialog is shown. This reference does not keep the object alive: Get gives null
  // once Dispose has destroyed it.
  Engine::ObjectRef<Engine::SceneObject> objectA = Shown(0).sceneObject();
  game.Call("CloseAll");
  EXPECT_TRUE(MessageBox::Showed().empty());
  EXPECT_EQ(MessageBox::Hidden().size(), 2u);
  EXPECT_FALSE(game.Ask("Step", a));
  EXPECT_FALSE(game.Ask("Step", b));
  EXPECT_EQ(game.Events(), "") << "CloseAll answers nothing";
  EXPECT_TRUE(game.Ask("HasCallback", a)) << "nor drops the callbacks";

  game.Call("SetIsOk", {Arg(a), Arg(true)});
  // Hidden()[0] is "a", as CloseAll keeps the order in which the dialogs were shown.
  EXPECT_TRUE(MessageBox::Hidden()[0]->isOk) << "isOk is the native dialog's";
  game.Call("Dispose");
  EXPECT_TRUE(MessageBox::Hidden().empty());
  EXPECT_EQ(objectA.Get(), nullptr);
  EXPECT_FALSE(game.Ask("Step", a));
  // True was written through the face before Dispose. With the native dialog gone the face answers
  // by itself, and it still takes new values, as the next write shows.
  EXPECT_TRUE(game.Ask("IsOk", a)) << "the last answer stays readable once the dialog is gone";
  game.Call("SetIsOk", {Arg(a), Arg(false)});
  EXPECT_FALSE(game.Ask("IsOk", a));
}

TEST_F(MessageBoxFacade, ADialogWhoseObjectDiedLetsItsRoutineGoOn) {
  Kavra::Core::CoroutineMgr::Initialize();
  Runtime::GcHandle face = game.Hold(game.Call("Ask", {"lost", ""}));
  game.Call("StartWaiting", {Arg(face)});
  // Destroys the object without an answer, so no callback entry appears and the routine resumes
  // with isOk still False.
  Engine::Object::DestroyNow(Shown().sceneObject());
  EXPECT_FALSE(game.Ask("Step", face));
  world.Step();
  EXPECT_EQ(game.Events(), "|waiting|resumed:False");
}

TEST_F(MessageBoxFacade, AFailingCallbackIsLoggedAndTheDialogStillCloses) {
  game.Call("AskThrowing", {"boom"});
  MessageBox& box = Shown();
  Press(box, MessageBox::EventId::Ok);
  // The managed exception ends at the native side of the call: it becomes one log entry and Click
  // returns normally.
  EXPECT_EQ(world.Count("answer refused"), 1);
  EXPECT_TRUE(MessageBox::Showed().empty());
  EXPECT_TRUE(box.isOk);
  game.Call("Ask", {"after", ""});
  Press(Shown(), MessageBox::EventId::No);
  EXPECT_EQ(game.Events(), "|after:No:1:False");
}

TEST_F(MessageBoxFacade, AShownDialogKeepsAFaceThatGameCodeDoesNotHold) {
  game.Call("AskAndForget", {"forgotten"});
  // Nothing but the shown dialog can keep the face now. Two collections are run because an object
  // with a finalizer survives the first one.
  game.Collect();
  game.Collect();
  Press(Shown(), MessageBox::EventId::No);
  EXPECT_EQ(game.Events(), "|forgotten:No");
}

TEST_F(MessageBoxFacade, AfterItsDomainUnloadsGameCodeIsNeverCalledBack) {
  {
    Game old("message-box-old");
    old.Call("Ask", {"reload", ""});
    old.Unload();
  }
  // The native dialog belongs to no domain, so it is still on screen after the unload.
  ASSERT_EQ(MessageBox::Showed().size(), 1u);
  MessageBox& box = Shown();
  Press(box, MessageBox::EventId::Ok);
  // gtest evaluates the streamed message only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(world.Errors().empty()) << world.Errors().front();
  EXPECT_TRUE(box.isOk);
  EXPECT_EQ(MessageBox::Hidden().size(), 1u);

  // The next domain reuses the native dialog with a face of its own.
  Runtime::GcHandle face = game.Hold(game.Call("Ask", {"next", ""}));
  // The same address shows that the dialog hidden by the press was taken again and no second one
  // was created.
  EXPECT_EQ(&Shown(), &box);
  Press(box, MessageBox::EventId::No);
  EXPECT_EQ(game.Events(), "|next:No:1:False");
  EXPECT_EQ(Kavra::Core::LiveMessageBoxFaces(), 1u) << "the unloaded domain's face is dropped";
}

}  // namespace
}  // namespace KavraTest
