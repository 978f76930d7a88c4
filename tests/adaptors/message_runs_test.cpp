// One message delivered to many adaptors: consecutive adaptors of one domain go to managed code in one call,
// and everything a receiver sees is as when each got the message on its own.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "adaptors/adaptor_fixture.h"
#include "bridge/domain_registration.h"
#include "bridge/hot_component_adapter.h"
#include "core/log.h"
#include "engine/guarded_call.h"
#include "engine/message_delivery.h"
#include "runtime/member.h"

namespace Kavra::Adaptors::Testing {
namespace {

using Adaptor = Core::HotComponentAdapter::Adaptor;

// Answers "OnGUI" natively, in the same record as the managed receivers.
class NativeReceiver : public Engine::Component {
 public:
  NativeReceiver(Lines& heard, std::string tag) : heard_(heard), tag_(std::move(tag)) {}
  bool ReceiveMessage(std::string_view method, Engine::MessageArgs) override {
    if (method != "OnGUI") return false;
    heard_.push_back(tag_ + ".OnGUI");
    return true;
  }

 private:
  Lines& heard_;
  std::string tag_;
};

class MessageRunsTest : public AdaptorTest {
 protected:
  void SetUp() override {
    AdaptorTest::SetUp();
    OnHeard([this](const std::string& what) {
      heard.push_back(what);
      if (react) react(what);
    });
  }

  // An adaptor hosting a Tagged (or another class with a `tag`) of `in` (this test's domain by default).
  Adaptor& Tagged(Engine::SceneObject& object, const std::string& tag, Runtime::Domain* in = nullptr,
                  const char* klass = "HotUpdateScripts.Tagged") {
    Runtime::Domain& d = in != nullptr ? *in : *domain;
    Runtime::Class& type = *d.FindClass(klass);
    Runtime::ObjectRef body = type.Instantiate();
    type.FindField("tag")->Set(body, tag);
    Adaptor& adaptor = object.AddComponent<Adaptor>();
    adaptor.BindHot(&d, body);
    adaptor.WakeUp();
    return adaptor;
  }
  void Fail(Adaptor& adaptor) {
    Runtime::ObjectRef body = adaptor.HotInstance();
    domain->ClassOf(body).FindField("fail")->Set(body, true);
  }
  std::vector<Engine::CaptureLogHandler::Entry> Failures(std::string_view text) const {
    std::vector<Engine::CaptureLogHandler::Entry> found;
    for (const auto& entry : log->Entries())
      if (entry.type == Engine::LogType::Exception && entry.text.find(text) != std::string::npos)
        found.push_back(entry);
    return found;
  }

  Lines heard;  // what the receivers heard, managed and native, in order
  std::function<void(const std::string&)> react;
};

// A message may destroy, deactivate or unbind receivers after it in the same delivery; each later receiver
// gets what it would have got had every one been delivered to on its own.
TEST_F(MessageRunsTest, ChangesMadeByAMessageReachTheRestOfTheDelivery) {
  Engine::SceneObject& root = Engine::SceneObject::Create("root");
  auto child = [&](const char* name) -> Engine::SceneObject& {
    Engine::SceneObject& o = Engine::SceneObject::Create(name);
    o.GetTransform().SetParent(&root.GetTransform());
    return o;
  };
  Tagged(root, "a");
  Tagged(root, "b");
  Adaptor& c = Tagged(root, "c");
  Engine::SceneObject& dObject = child("d");
  Tagged(dObject, "d");
  Engine::SceneObject& eObject = child("e");
  Tagged(eObject, "e");
  Adaptor& f = Tagged(child("f"), "f");
  Adaptor& g = Tagged(child("g"), "g");
  react = [&](const std::string& what) {
    if (what == "a.OnGUI") {
      Engine::Object::DestroyNow(&c);
      Engine::Object::DestroyNow(&dObject);
    }
    if (what == "b.OnGUI") eObject.SetActive(false);
    if (what == "e.OnGUI") f.Reset();
  };
  EXPECT_TRUE(root.SendMessageDown("OnGUI"));
  EXPECT_EQ(heard, (Lines{"a.OnGUI", "b.OnGUI", "e.OnGUI", "g.OnGUI"}))
      << "c and d destroyed are skipped, and so is f, unbound; e, whose object went inactive after the targets "
         "were listed, still receives, as one by one";

  react = nullptr;
  heard.clear();
  eObject.SetActive(true);
  EXPECT_TRUE(root.SendMessageDown("OnGUI"));
  EXPECT_EQ(heard, (Lines{"a.OnGUI", "b.OnGUI", "e.OnGUI", "g.OnGUI"}));
  heard.clear();
  EXPECT_TRUE(root.SendMessageDown("OnGUI")) << "the same delivery again, nothing changed since";
  EXPECT_EQ(heard, (Lines{"a.OnGUI", "b.OnGUI", "e.OnGUI", "g.OnGUI"}));
  heard.clear();
  react = [&](const std::string& what) {
    if (what == "b.OnGUI") Engine::Object::DestroyNow(&g);
  };
  EXPECT_TRUE(root.SendMessageDown("OnGUI"));
  EXPECT_EQ(heard, (Lines{"a.OnGUI", "b.OnGUI", "e.OnGUI"})) << "a change inside a delivery like the last one";
  EXPECT_EQ(CountLogged(Engine::LogType::Error) + CountLogged(Engine::LogType::Exception), 0u);
}

// A receiver failing inside a run is logged in its place, with the text and trace of a failure delivered on its
// own, and the rest of the run still receives.
TEST_F(MessageRunsTest, AFailureInARunIsLoggedAsWhenDeliveredAlone) {
  auto logger = Core::Logger::Install();  // merges managed traces into the report, as at start-up
  Engine::SceneObject& object = Engine::SceneObject::Create("o");
  Tagged(object, "a");
  Adaptor& failing = Tagged(object, "f");
  Fail(failing);
  Tagged(object, "c");
  react = [&](const std::string& what) {
    if (what == "c.OnGUI") heard.push_back(Failures("f failed").empty() ? "not yet logged" : "logged");
  };
  EXPECT_TRUE(object.SendMessage("OnGUI"));
  EXPECT_EQ(heard, (Lines{"a.OnGUI", "f.OnGUI", "c.OnGUI", "logged"}));
  ASSERT_EQ(Failures("f failed").size(), 1u);

  react = nullptr;
  Engine::GuardedCall(&failing, [&] { failing.ReceiveMessage("OnGUI", {}); });  // what one by one did
  const std::vector<Engine::CaptureLogHandler::Entry> both = Failures("f failed");
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].text, both[1].text);
  EXPECT_EQ(both[0].stackTrace, both[1].stackTrace);
  EXPECT_EQ(both[0].context, both[1].context);
  EXPECT_NE(both[0].stackTrace.find("  at HotUpdateScripts.Tagged.OnGUI () "), std::string::npos) << both[0].stackTrace;
  EXPECT_NE(both[0].stackTrace.find("  at (wrapper native-to-managed) "
                                    "HotUpdateScripts.Tagged.OnGUI(HotUpdateScripts.Tagged,System.Exception&)"),
            std::string::npos)
      << both[0].stackTrace;
  EXPECT_EQ(both[0].stackTrace.find("LifeCycleBatch"), std::string::npos) << both[0].stackTrace;
}

// Adaptors of two domains, native components, adaptors that take their message alone (a method with a result,
// a class without the message, no object) keep their places in one delivery; the result says whether anybody
// handled it.
TEST_F(MessageRunsTest, MixedReceiversKeepTheirOrderAndTheResultIsWhetherAnyHandledIt) {
  std::unique_ptr<Runtime::Domain> other = LoadFixtureDomain("other");
  Engine::SceneObject& object = Engine::SceneObject::Create("mixed");
  std::vector<Engine::Component*> all;
  all.push_back(&Tagged(object, "a"));
  all.push_back(&Tagged(object, "b"));
  all.push_back(&object.AddComponent<NativeReceiver>(heard, "native"));
  all.push_back(&Tagged(object, "o1", other.get()));
  all.push_back(&Tagged(object, "o2", other.get()));
  all.push_back(&Tagged(object, "c"));
  all.push_back(&Host<Adaptor>(object, "HotUpdateScripts.Silent"));
  all.push_back(&object.AddComponent<Adaptor>());  // no object
  all.push_back(&Tagged(object, "r", nullptr, "HotUpdateScripts.TaggedWithResult"));
  all.push_back(&Tagged(object, "d"));
  Take();
  EXPECT_TRUE(Engine::DeliverMessage(all, "OnGUI", {}));
  EXPECT_EQ(heard, (Lines{"a.OnGUI", "b.OnGUI", "native.OnGUI", "o1.OnGUI", "o2.OnGUI", "c.OnGUI", "d.OnGUI"}));
  EXPECT_EQ(Take(), (Lines{"a.OnGUI", "b.OnGUI", "c.OnGUI", "r.OnGUI", "d.OnGUI"})) << "this domain's record";
  heard.clear();
  EXPECT_TRUE(object.SendMessage("OnGUI"));
  EXPECT_EQ(heard, (Lines{"a.OnGUI", "b.OnGUI", "native.OnGUI", "o1.OnGUI", "o2.OnGUI", "c.OnGUI", "d.OnGUI"}));
  Take();

  struct Case {
    const char* name;
    std::vector<size_t> receivers;  // indices into `all`
    const char* message;
    bool handled;
  };
  const Case cases[] = {
      {"managed ones only", {0, 1, 5}, "OnGUI", true},
      {"one handles it among those that do not", {6, 7, 3, 6}, "OnGUI", true},
      {"a result dropped still handles it", {6, 8}, "OnGUI", true},
      {"nobody has the message", {6, 7, 2}, "OnMouseDown", false},
      {"a message only some have", {2, 0, 8}, "OnMouseOver", true},
      {"a name that is no message", {0, 1}, "Hello", false},
      {"nobody at all", {}, "OnGUI", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Engine::Component*> targets;
    for (size_t i : c.receivers) targets.push_back(all[i]);
    EXPECT_EQ(Engine::DeliverMessage(targets, c.message, {}), c.handled);
  }
  // What an adaptor answered stands only until its binding changes.
  heard.clear();
  Runtime::Class& tagged = Type("HotUpdateScripts.Tagged");
  Runtime::ObjectRef late = tagged.Instantiate();
  tagged.FindField("tag")->Set(late, "late");
  static_cast<Adaptor*>(all[7])->BindHot(domain.get(), late);
  static_cast<Adaptor*>(all[1])->Reset();
  EXPECT_TRUE(object.SendMessage("OnGUI"));
  EXPECT_EQ(heard, (Lines{"a.OnGUI", "native.OnGUI", "o1.OnGUI", "o2.OnGUI", "c.OnGUI", "late.OnGUI", "d.OnGUI"}));

  Adaptor& failing = Tagged(Engine::SceneObject::Create("failing"), "f");
  Fail(failing);
  EXPECT_TRUE(failing.Owner().SendMessage("OnGUI")) << "a failure counts as handled";
  EXPECT_FALSE(Logged("has no receiver"));
  EXPECT_FALSE(all[6]->Owner().SendMessage("OnMouseDown"));
  EXPECT_TRUE(Logged("SendMessage OnMouseDown has no receiver!"));

  Engine::EngineState::Reset();  // before the other domain unloads
  Core::Registrations::Forget(*other);
  other->Unload();
}

}  // namespace
}  // namespace Kavra::Adaptors::Testing
