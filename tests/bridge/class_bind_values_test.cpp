// Every kind of stored value, from the scene file to the managed member, read back from the managed object;
// and every kind of bad value logged with the binding prefix and skipped while the rest binds.

#include <gtest/gtest.h>

#include <functional>

#include "bridge/class_bind_engine_objects.h"
#include "bridge/class_bind_plain_adapter.h"
#include "bridge/class_bind_support.h"
#include "bridge/hot_component_adapter.h"
#include "runtime/wrapped_object.h"

namespace KavraTest {
namespace {

using Json = nlohmann::json;
using Plain = Kavra::Core::DO_NOT_USE::ClassBindPlainAdapter::Adaptor;
using Runtime::ObjectRef;

// Builds one scene, binds it and reads the outcome back through the runtime's own member lookup,
// so the tests judge what the managed object holds and not what the binder reports. BindAllKinds
// has to run first, since Get, Length and Item work on the instance it returns or on values read
// from it.
class ClassBindValues : public ClassBindWorld {
 protected:
  // Binds one AllKinds entry with these fields on "Holder", beside "Target" and a bound "Peer".
  ObjectRef BindAllKinds(const Json& fields) {
    // The child is there so that the two-step path "Target/Child" has something to resolve to.
    Json target = {{"name", "Target"}, {"children", Json::array({{{"name", "Child"}}})}};
    // The scene must be loaded before StartBinding, because the manager binds the scene that is
    // active as it wakes. Holder is the first root and Peer the last, so a field on Holder can
    // refer to an object bound further down the scene.
    LoadScene("Kinds", Json::array({Bound("Holder", Json::array({Entry("AllKinds", fields)})), target,
                                    Bound("Peer", Json::array({Entry("Mover")}))}));
    StartBinding();
    // AllKinds is reached through the plain adapter, unlike Mover, which has the component
    // adapter. A missing one throws because gtest's ASSERT macros can't be used in a function that
    // returns a value.
    auto* plain = Object("Holder").GetComponent<Plain>();
    if (plain == nullptr) throw std::runtime_error("AllKinds was not bound");
    return plain->HotInstance();
  }
  // Tries a field first and falls back to a property, so a case can name either sort of member.
  // The name must exist as one of them, since the property lookup is used without a check.
  ObjectRef Get(ObjectRef instance, const char* member) const {
    Runtime::Class& type = Type("HotUpdateScripts.Binding.AllKinds");
    if (Runtime::Field* field = type.FindField(member)) return field->Get(instance);
    return type.FindProperty(member)->Get(instance);
  }
  // Asks the collection's own runtime class for its size: Count where there is one, otherwise
  // Length, which is what a managed array offers. Callers needn't know which sort of collection
  // the member is.
  int32_t Length(ObjectRef collection) const {
    Runtime::Class& type = domain->ClassOf(collection);
    Runtime::Property* count = type.FindProperty("Count");
    return (count ? count : type.FindProperty("Length"))->Get(collection).Unbox<int32_t>();
  }
  // Indexing is left to the fixture's At method, called without a target and with the collection
  // and index as its two arguments. The element comes back as an object, so value types still need
  // Unbox.
  ObjectRef Item(ObjectRef collection, int index) const {
    return Type("HotUpdateScripts.Binding.BindLog").FindMethod("At", 2)->Invoke(nullptr, {collection, index});
  }
};

// Puts the whole table on a single entry and checks the members after one binding run, so the rows
// also show that the kinds don't disturb one another.
TEST_F(ClassBindValues, EveryKindReachesTheManagedMember) {
  Engine::SceneObject& prefab = Engine::SceneObject::CreateDetached("Ball");
  // The loader must be in place before BindAllKinds starts the binding. Any path other than the
  // expected one gives null, so an altered path can't pass unnoticed. The fixture's destructor
  // takes the loader away again, which keeps this lambda from being called in a later test.
  Kavra::Core::ClassBindValues::SetAssetLoader([&prefab](std::string_view path) -> Engine::Object* {
    return path == "Assets/HotUpdateResources/Prefab/Ball.prefab" ? &prefab : nullptr;
  });
  Engine::Matrix4x4 matrix;
  // The JSON list and the matrix get the same numbers 1 to 16, row by row: element (0, 1) is 2 and
  // element (1, 0) is 5.
  Json rows = Json::array();
  for (int i = 0; i < 16; ++i) rows.push_back(i + 1);
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) matrix(row, column) = static_cast<float>(row * 4 + column + 1);

  struct Case {
    // Kept beside the JSON because fieldType is sometimes written as a name; it serves the
    // coverage count below and plays no part in the binding.
    int kind;  // the stored number of the kind
    Json field;
    std::function<void(ObjectRef value)> check;
  };
  // Looks the object up when a check runs. The table is built before the scene is loaded, so a
  // pointer taken here at once would find no object.
  auto scene = [](const char* path) { return &Object(path); };
  // Rows vary the stored form on purpose: fieldType as number or name, values as text or JSON
  // number, paths as a string or an object with "path". Kind 6 stores 9 but must read 5, which
  // shows that its stored value is not written.
  const std::vector<Case> cases = {
      {0,
       {{"fieldName", "number"}, {"fieldType", 0}, {"value", " 42 "}},
       [](ObjectRef v) { EXPECT_EQ(v.Unbox<int32_t>(), 42); }},
      {0,
       {{"fieldName", "ratio"}, {"fieldType", "Number"}, {"value", 0.125}},
       [](ObjectRef v) { EXPECT_EQ(v.Unbox<double>(), 0.125); }},
      {1,
       {{"fieldName", "text"}, {"fieldType", 1}, {"value", "你好, world"}},
       [](ObjectRef v) { EXPECT_EQ(v.Utf8(), "你好, world"); }},
      {2,
       {{"fieldName", "flag"}, {"fieldType", "Bool"}, {"value", "True"}},
       [](ObjectRef v) { EXPECT_TRUE(v.Unbox<bool>()); }},
      {3,
       {{"fieldName", "target"}, {"fieldType", 3}, {"sceneObject", "Target/Child"}},
       [&](ObjectRef v) { EXPECT_EQ(Runtime::SceneObjectOf(v), scene("Target/Child")); }},
      {4,
       {{"fieldName", "part"}, {"fieldType", 4}, {"sceneObject", "Target"}},
       [&](ObjectRef v) { EXPECT_EQ(Runtime::EngineObjectOf(v), &scene("Target")->GetTransform()); }},
      {4,
       {{"fieldName", "peer"}, {"fieldType", "EngineComponent"}, {"sceneObject", {{"path", "Peer"}}}},
       [&](ObjectRef v) {
         // The stored path names the object Peer, yet the member must hold the managed Mover
         // instance and not the adapter component around it.
         EXPECT_TRUE(v == scene("Peer")->GetComponent<Kavra::Core::HotComponentAdapter::Adaptor>()->HotInstance());
       }},
      {5,
       {{"fieldName", "prefab"}, {"fieldType", 5}, {"path", "Assets/HotUpdateResources/Prefab/Ball.prefab"}},
       [&](ObjectRef v) { EXPECT_EQ(Runtime::SceneObjectOf(v), &prefab); }},
      {6,
       {{"fieldName", "skipped"}, {"fieldType", 6}, {"value", "9"}},
       [](ObjectRef v) { EXPECT_EQ(v.Unbox<int32_t>(), 5); }},
      {7,
       {{"fieldName", "ids"}, {"fieldType", 7}, {"primitiveTypeList", {"3", 1, "2"}}},
       [&](ObjectRef v) {
         // ASSERT leaves just this lambda, so a wrong length prevents the indexing below while the
         // remaining rows still run. The stored list mixes texts and a number, and the elements
         // must come out as integers.
         ASSERT_EQ(Length(v), 3);
         EXPECT_EQ(Item(v, 0).Unbox<int32_t>(), 3);
         EXPECT_EQ(Item(v, 2).Unbox<int32_t>(), 2);
       }},
      {7,
       {{"fieldName", "Tags"}, {"fieldType", "PrimitiveTypeList"}, {"primitiveTypeList", {"red", "blue"}}},
       [&](ObjectRef v) {
         // Same kind as the row before, but with text elements: what an element becomes depends on
         // the member and not on the kind.
         ASSERT_EQ(Length(v), 2);
         EXPECT_EQ(Item(v, 1).Utf8(), "blue");
       }},
      {8,
       {{"fieldName", "objects"}, {"fieldType", 8}, {"engineObjectTypeList", {"Target", {{"path", "Peer"}}, nullptr}}},
       [&](ObjectRef v) {
         // A null in the stored list keeps its place as a null element. Dropping it would give
         // length 2 and shift whatever followed it.
         ASSERT_EQ(Length(v), 3);
         EXPECT_EQ(Runtime::SceneObjectOf(Item(v, 0)), scene("Target"));
         EXPECT_EQ(Runtime::SceneObjectOf(Item(v, 1)), scene("Peer"));
         EXPECT_TRUE(Item(v, 2).IsNull());
       }},
      {9,
       {{"fieldName", "color"}, {"fieldType", 9}, {"color", {0.1, 0.2, 0.3, 0.4}}},
       [](ObjectRef v) { EXPECT_EQ(v.Unbox<Engine::Color>(), Engine::Color(0.1f, 0.2f, 0.3f, 0.4f)); }},
      {10,
       {{"fieldName", "v2"}, {"fieldType", 10}, {"v2", {1, -2}}},
       [](ObjectRef v) { EXPECT_EQ(v.Unbox<Engine::Vector2>(), Engine::Vector2(1, -2)); }},
      {11,
       {{"fieldName", "V3"}, {"fieldType", "Vector3"}, {"v3", {1, 2, 3}}},
       [](ObjectRef v) { EXPECT_EQ(v.Unbox<Engine::Vector3>(), Engine::Vector3(1, 2, 3)); }},
      {12,
       {{"fieldName", "v4"}, {"fieldType", 12}, {"v4", {1, 2, 3, 4}}},
       [](ObjectRef v) { EXPECT_EQ(v.Unbox<Engine::Vector4>(), Engine::Vector4(1, 2, 3, 4)); }},
      {13,
       {{"fieldName", "q"}, {"fieldType", 13}, {"q", {0, 0.5, 0, 0.75}}},
       [](ObjectRef v) {
         // The stored order is x, y, z, w, so 0.5 in second place is y and 0.75 in fourth place is
         // w. Both are exact as floats, so plain equality is enough.
         auto q = v.Unbox<Engine::Quaternion>();
         EXPECT_EQ(q.y, 0.5f);
         EXPECT_EQ(q.w, 0.75f);
       }},
      {14,
       {{"fieldName", "m4"}, {"fieldType", 14}, {"m4", rows}},
       [&](ObjectRef v) {
         auto m = v.Unbox<Engine::Matrix4x4>();
         // The flat index goes through the same operator on both matrices, so this loop holds
         // whatever way the elements lie in memory.
         for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], matrix[i]) << "element " << i;
         // Pins the reading order with a plain number: read column by column, the same list would
         // give 5 here.
         EXPECT_EQ(m(0, 1), 2.0f) << "stored row by row";
       }},
      {15,
       {{"fieldName", "r"}, {"fieldType", 15}, {"r", {1, 2, 30, 40}}},
       [](ObjectRef v) { EXPECT_EQ(v.Unbox<Engine::Rect>(), Engine::Rect(1, 2, 30, 40)); }},
      {16,
       {{"fieldName", "lm"}, {"fieldType", 16}, {"lm", 5}},
       [](ObjectRef v) { EXPECT_EQ(v.Unbox<Engine::LayerMask>().value, 5); }},
      {17,
       {{"fieldName", "mood"}, {"fieldType", 17}, {"enumVal", "Angry"}, {"enumActualVal", 3}},
       [](ObjectRef v) { EXPECT_EQ(v.Unbox<int32_t>(), 3); }},
      {17,
       {{"fieldName", "moodByName"}, {"fieldType", "Enum"}, {"enumVal", "Sleepy"}},
       [](ObjectRef v) { EXPECT_EQ(v.Unbox<int32_t>(), 7); }},
  };
  Json fields = Json::array();
  // One flag for each kind from 0 to 17. Kinds with several rows, such as 7, set the same flag
  // again, so the count measures coverage and not the number of rows. A new kind needs a larger
  // vector as well as a row.
  std::vector<bool> kinds(18);
  for (const Case& c : cases) {
    fields.push_back(c.field);
    kinds[static_cast<size_t>(c.kind)] = true;
  }
  ASSERT_EQ(std::count(kinds.begin(), kinds.end(), true), 18) << "the table covers every kind";

  ObjectRef instance = BindAllKinds(fields);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field.dump());
    c.check(Get(instance, c.field.at("fieldName").get<std::string>().c_str()));
  }
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(world.Errors().empty()) << world.Errors().front();
}

TEST_F(ClassBindValues, ABadValueIsLoggedAndSkippedAndTheRestBinds) {
  // The start shared by the expected messages: the object's name, then the class. Each row adds
  // its member and the reason.
  const std::string head = "自动绑定Holder出错：HotUpdateScripts.Binding.AllKinds.";
  struct Case {
    Json field;
    std::string error;
  };
  // Some expected texts stop before the reason, so those rows pin the member and not the wording.
  // An unknown kind given as a number is reported as it stands, 99, while an unknown name is
  // reported as -1.
  const std::vector<Case> cases = {
      {{{"fieldName", "number"}, {"fieldType", 99}, {"value", "1"}}, head + "number赋值出错：未知的字段类型99，已跳过"},
      {{{"fieldName", "number"}, {"fieldType", "Bogus"}, {"value", "1"}},
       head + "number赋值出错：未知的字段类型-1，已跳过"},
      {{{"fieldName", "number"}, {"fieldType", 0}, {"value", "abc"}},
       head + "number赋值出错：Input string was not in a correct format.，已跳过"},
      {{{"fieldName", "ratio"}, {"fieldType", 1}, {"value", "text"}}, head + "ratio赋值出错："},
      {{{"fieldName", "nope"}, {"fieldType", 0}, {"value", "1"}}, head + "nope赋值出错：nope不存在"},
      {{{"fieldName", "number"}, {"fieldType", 7}, {"primitiveTypeList", {"1"}}},
       head + "number赋值出错：number不是List或Array，已跳过"},
      {{{"fieldName", "target"}, {"fieldType", 3}, {"sceneObject", "No/Such"}},
       head + "target赋值出错：场景中找不到No/Such，已跳过"},
      {{{"fieldName", "mood"}, {"fieldType", 17}, {"enumVal", "Furious"}}, head + "mood赋值出错："},
  };
  Json fields = Json::array();
  for (const Case& c : cases) fields.push_back(c.field);
  // The good value goes last, so it arrives only if none of the eight failures before it ended the
  // entry.
  fields.push_back({{"fieldName", "text"}, {"fieldType", 1}, {"value", "kept"}});

  ObjectRef instance = BindAllKinds(fields);
  EXPECT_EQ(Get(instance, "text").Utf8(), "kept");
  // Four of the rows aim at this member and fail, and none may leave a partial value behind.
  EXPECT_EQ(Get(instance, "number").Unbox<int32_t>(), 0);
  for (const Case& c : cases) EXPECT_GE(world.Count(c.error), 1) << c.field.dump() << "\nwanted: " << c.error;
  // This warning belongs to entries where nothing at all was written; the single value kept in
  // "text" is enough to prevent it.
  EXPECT_EQ(world.Count("没有成功绑定数据"), 0) << "one value was written";
  world.Step();
  EXPECT_EQ(Events(), "Peer.Awake speed=0 ctor=1") << "the other components bound and woke";
}

// A stored number is parsed for the type of the member it goes to, decided once per member of a class: the
// same texts land as each member's own type on one entry and fail with that type's message on another.
TEST_F(ClassBindValues, NumbersAreParsedForEachMembersOwnType) {
  // A null good or bad text leaves the member out of that object's entry. An empty error means
  // that the bad text is accepted without a message.
  struct Case {
    const char* member;
    const char* good;  // on "Good"
    std::function<void(ObjectRef value)> check;
    const char* bad;  // on "Bad"
    std::string error;
  };
  const std::string tooLarge = "Value was either too large or too small for ";
  // The bad texts are chosen per type: 5000000000 is beyond an Int32, whose limit is 2147483647,
  // but is the good value of the Int64 member f. 1e40 is beyond a Single, which ends near 3.4e38.
  const std::vector<Case> cases = {
      {"a", "-7", [](ObjectRef v) { EXPECT_EQ(v.Unbox<int32_t>(), -7); }, "5000000000", tooLarge + "an Int32."},
      {"b", "1.5", [](ObjectRef v) { EXPECT_EQ(v.Unbox<float>(), 1.5f); }, "1e40", tooLarge + "a Single."},
      {"c", " -2.25e3 ", [](ObjectRef v) { EXPECT_EQ(v.Unbox<double>(), -2250.0); }, "1,5",
       "Input string was not in a correct format."},
      {"f", "5000000000", [](ObjectRef v) { EXPECT_EQ(v.Unbox<int64_t>(), 5000000000); }, "1.5",
       "Input string was not in a correct format."},
      {"d", "12", [](ObjectRef v) { EXPECT_EQ(v.Utf8(), "12"); }, nullptr, {}},
      {"e", "TRUE", [](ObjectRef v) { EXPECT_TRUE(v.Unbox<bool>()); }, "yes", {}},
      {"g", nullptr, {}, "1", "The field HotUpdateScripts.Binding.Tuned.g is a Engine.Vector2; got null."},
  };
  Json good = Json::array(), bad = Json::array();
  auto number = [](const char* member, const char* text) {
    return Json{{"fieldName", member}, {"fieldType", "Number"}, {"value", text}};
  };
  for (const Case& c : cases) {
    if (c.good != nullptr) good.push_back(number(c.member, c.good));
    // Inserting at the front gives g, e, f, c, b, a against a, b, c, f, d, e on Good, so a lookup
    // remembered by position instead of by name would hit the wrong member.
    if (c.bad != nullptr) bad.insert(bad.begin(), number(c.member, c.bad));  // members in another order
  }
  auto entry = [](Json fields) {
    Json e = Entry("Tuned", std::move(fields));
    return Json::array({e});
  };
  // Both objects carry the same class in one scene, so the same binding run handles the two
  // entries.
  LoadScene("Numbers", Json::array({Bound("Good", entry(good)), Bound("Bad", entry(bad))}));
  StartBinding();
  auto instance = [](const char* object) { return Object(object).GetComponent<Plain>()->HotInstance(); };
  Runtime::Class& type = Type("HotUpdateScripts.Binding.Tuned");
  const std::string head = "自动绑定Bad出错：HotUpdateScripts.Binding.Tuned.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    if (c.check) c.check(type.FindField(c.member)->Get(instance("Good")));
    if (!c.error.empty()) {
      EXPECT_EQ(world.Count(head + c.member + "赋值出错：" + c.error + "，已跳过"), 1);
    }
  }
  EXPECT_FALSE(type.FindField("e")->Get(instance("Bad")).Unbox<bool>()) << "any text but \"true\" is false";
  EXPECT_EQ(world.Count("自动绑定Good出错"), 0) << world.Errors().front();
  // One error each for a, b, c, f and g; the "yes" given to e turns into false without one.
  EXPECT_EQ(world.Errors().size(), 5u);
}

// Entries of one class share its member lookups within a run: members named in another order, a missing one,
// a failing one and a path to a root whose name two roots share must still land on each entry's own instance,
// with each entry's own object in its messages.
TEST_F(ClassBindValues, EntriesOfOneClassKeepTheirOwnValuesAndMessages) {
  auto number = [](const char* member, const char* value) {
    return Json{{"fieldName", member}, {"fieldType", 0}, {"value", value}};
  };
  // Only the first Twin root has a Child, so choosing the other root would leave this path
  // unresolved.
  const Json target = {{"fieldName", "target"}, {"fieldType", 3}, {"sceneObject", "Twin/Child"}};
  Json twin = {{"name", "Twin"}, {"children", Json::array({{{"name", "Child"}}})}};
  LoadScene(
      "Shapes",
      Json::array(
          {Bound("First", Json::array({Entry("AllKinds",
                                             Json::array({number("number", "1"), number("ratio", "1.5"), target}))})),
           twin, Json{{"name", "Twin"}},
           Bound("Second", Json::array({Entry("AllKinds", Json::array({number("ratio", "2.5"), number("nope", "1"),
                                                                       number("number", "2")}))})),
           Bound("Third",
                 Json::array({Entry("AllKinds", Json::array({number("number", "x"), number("ratio", "3.5")}))}))}));
  StartBinding();
  auto instance = [](const char* object) { return Object(object).GetComponent<Plain>()->HotInstance(); };
  EXPECT_EQ(Get(instance("First"), "number").Unbox<int32_t>(), 1);
  EXPECT_EQ(Get(instance("First"), "ratio").Unbox<double>(), 1.5);
  // Root 0 is First, so index 1 is the Twin that has the child. The roots' order in the scene
  // above matters here.
  Engine::SceneObject* first = Engine::SceneManager::Get().ActiveScene().GetRootObjects()[1];
  EXPECT_EQ(Runtime::EngineObjectOf(Get(instance("First"), "target")), &first->GetTransform().GetChild(0).Owner())
      << "the path starts at the first root of that name";
  // The missing "nope" stands between ratio and number in this entry, so a 2 here shows that a
  // failed lookup doesn't shift the values after it.
  EXPECT_EQ(Get(instance("Second"), "number").Unbox<int32_t>(), 2);
  EXPECT_EQ(Get(instance("Second"), "ratio").Unbox<double>(), 2.5);
  // The unreadable "x" must leave 0, and not the 1 or 2 parsed for the same member on the other
  // objects.
  EXPECT_EQ(Get(instance("Third"), "number").Unbox<int32_t>(), 0);
  EXPECT_EQ(Get(instance("Third"), "ratio").Unbox<double>(), 3.5);
  const std::string head = "HotUpdateScripts.Binding.AllKinds.";
  EXPECT_EQ(world.Count("自动绑定Second出错：" + head + "nope赋值出错：nope不存在"), 1);
  EXPECT_EQ(
      world.Count("自动绑定Third出错：" + head + "number赋值出错：Input string was not in a correct format.，已跳过"),
      1);
  EXPECT_EQ(world.Errors().size(), 2u) << world.Errors().front();
}

TEST_F(ClassBindValues, AnEntryWithoutAnyWrittenValueIsWarnedAboutAndStillActivated) {
  // Failing names one member that doesn't exist, while Empty has no fields at all. Both end with
  // nothing written, but only the first has something to warn about.
  LoadScene("Main",
            Json::array({Bound("Failing",
                               Json::array({Entry("Mover", Json::array({{{"fieldName", "nope"}, {"fieldType", 0}}}))})),
                         Bound("Empty", Json::array({Entry("Mover")}))}));
  StartBinding();
  EXPECT_EQ(
      world.Count(
          "自动绑定Failing出错：HotUpdateScripts.Binding.Mover没有成功绑定数据，自动激活成功，但可能会抛出空异常！"),
      1);
  EXPECT_EQ(world.Count("自动绑定Empty出错："), 0);
  world.Step();
  // The warning doesn't hold activation back: both components wake, in the order of their roots.
  EXPECT_EQ(Events(), "Failing.Awake speed=0 ctor=1|Empty.Awake speed=0 ctor=1");
}

}  // namespace
}  // namespace KavraTest
