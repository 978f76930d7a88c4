// The tools over a real domain: culture-free values from stored texts, refusal of values a field cannot
// hold, lookups cached per domain and dropped with it, enums, and hosted instances found on scene objects.

#include "core/tools.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>

#include "bridge/boot_support.h"
#include "bridge/hot_domains.h"
#include "bridge/load_interpreter.h"
#include "core/hot_adaptor.h"
#include "engine/culture.h"
#include "engine/exception.h"
#include "engine/frame_loop.h"
#include "engine/scene_object.h"
#include "runtime/class.h"
#include "runtime/collection_type.h"
#include "runtime/domain.h"
#include "runtime/member.h"
#include "runtime/method.h"
#include "support/comma_locale.h"

namespace KavraTest {
namespace {

using Kavra::Core::Tools;
using Runtime::ObjectRef;

// An adaptor component hosting one managed object, as the adaptors of the bridge do.
class TestAdaptor final : public Engine::Component, public Kavra::Core::IHotAdaptor {
 public:
  // A strong handle, so the managed object cannot be collected while the adaptor holds it. Left
  // empty, it stands for an adaptor hosting nothing.
  Runtime::GcHandle instance;
  // Borrowed: the adaptor does not keep the domain alive.
  const Runtime::Domain* domain = nullptr;
  ObjectRef HotInstance() const override { return instance.Target(); }
  const Runtime::Domain* HotDomain() const override { return domain; }
  void BindHot(Runtime::Domain* owner, ObjectRef object) override {
    domain = owner;
    instance = Runtime::GcHandle::Strong(object);
  }
  // Does nothing, so hosting an instance here starts no game code.
  void WakeUp() override {}
};

class ToolsTest : public ::testing::Test {
 protected:
  ToolsTest() {
    auto next = Runtime::Domain::Create("tools");
    next->LoadAssembly(std::as_bytes(std::span(FixtureDll())));
    Kavra::Core::LoadInterpreter::InitializeInterpreter(*next);
    // Replace takes over ownership and returns the domain at its final place. The pointer is good
    // only until the next Replace.
    domain = &Kavra::Core::HotDomains::Replace(std::move(next));  // the game's domain, as a start-up leaves it
  }
  Runtime::Class& Type(const char* name) const {
    // The loaded assembly is asked first and the core classes second, so one helper serves both
    // kinds of name. A name found in neither throws with the name in the message, where a null
    // would crash at the first use.
    Runtime::Class* type = domain->FindClass(name);
    if (type == nullptr) type = domain->CoreClass(name);
    if (type == nullptr) throw std::runtime_error(std::string("no type ") + name);
    return *type;
  }
  ObjectRef New(const char* name) const { return Type(name).Instantiate(); }
  // A scene object whose adaptors host the given instances (null: an adaptor hosting nothing).
  Engine::SceneObject& Hosting(const char* name, std::initializer_list<ObjectRef> instances) const {
    auto& object = Engine::SceneObject::Create(name);
    // One adaptor is added per instance, in the given order. The lookups tested below depend on
    // this order when several instances fit.
    for (ObjectRef instance : instances) {
      auto& adaptor = object.AddComponent<TestAdaptor>();
      adaptor.instance = Runtime::GcHandle::Strong(instance);
      adaptor.domain = domain;
    }
    return object;
  }
  int32_t Count(ObjectRef collection) const {
    Runtime::Class& klass = domain->ClassOf(collection);
    // Lists have Count. Arrays offer it only through an interface, so the lookup by plain name
    // finds nothing there and Length is used.
    Runtime::Property* count = klass.FindProperty("Count");
    return count ? count->Get(collection).Unbox<int32_t>()
                 : klass.FindProperty("Length")->Get(collection).Unbox<int32_t>();
  }

  // Members are built before the constructor's body runs, so the engine world stands before the
  // domain is created.
  BootWorld world;
  // Not owned. A test that replaces the game's domain must point this at the new one before using
  // the helpers again.
  Runtime::Domain* domain = nullptr;
};

TEST_F(ToolsTest, StoredTextsConvertTheSameInAnyCulture) {
  // The C locale and the engine's culture are both switched to a decimal comma, so a parser that
  // followed either of them would misread "1.5".
  Engine::ScopedCommaLocale comma;
  Engine::Culture::SetDecimalSeparator(",");
  EXPECT_EQ(Tools::GetPrimitiveFromString(Type("System.Single"), "1.5").Unbox<float>(), 1.5f);
  // Blanks around the number and an exponent are accepted: -2.25e3 is -2250.
  EXPECT_EQ(Tools::GetPrimitiveFromString(Type("System.Double"), " -2.25e3 ").Unbox<double>(), -2250.0);
  EXPECT_EQ(Tools::GetPrimitiveFromString(Type("System.Int32"), "+42").Unbox<int32_t>(), 42);
  // The largest unsigned 64-bit value. Going through a signed integer or a double on the way would
  // lose it.
  EXPECT_EQ(Tools::GetPrimitiveFromString(Type("System.UInt64"), "18446744073709551615").Unbox<uint64_t>(),
            18446744073709551615ull);
  EXPECT_EQ(Tools::GetPrimitiveFromString(Type("System.SByte"), "-128").Unbox<int8_t>(), -128);
  // A decimal has no C++ type to unbox into, so managed code turns it into text for the
  // comparison.
  Runtime::Method& invariant = *Type("HotUpdateScripts.Inspect").FindMethod("Invariant", 1);
  EXPECT_EQ(invariant.Invoke(nullptr, {Tools::GetPrimitiveFromString(Type("System.Decimal"), "1.25")}).Utf8(), "1.25");
  EXPECT_TRUE(Tools::GetPrimitiveFromString(Type("System.Boolean"), "TRUE").Unbox<bool>());
  // For booleans, a text that is not recognised means false and is no error, unlike the numbers
  // below.
  EXPECT_FALSE(Tools::GetPrimitiveFromString(Type("System.Boolean"), "yes").Unbox<bool>());
  EXPECT_EQ(Tools::GetPrimitiveFromString(Type("System.String"), "1,5").Utf8(), "1,5");
  // A type that is not a primitive gives null without throwing, even though the text is a valid
  // number.
  EXPECT_TRUE(Tools::GetPrimitiveFromString(Type("Engine.Vector3"), "1").IsNull());

  struct Bad {
    const char* type;
    const char* text;
    const char* error;
  };
  // The error type separates malformed text from a value out of range. 2147483648 is one more than
  // an Int32 holds and 1e40 is beyond a Single, so both overflow and do not wrap or become
  // infinity. A minus sign for a Byte counts as malformed, and so does an empty text.
  for (Bad bad :
       {Bad{"System.Single", "1,5", "System.FormatException"}, Bad{"System.Int32", "12x", "System.FormatException"},
        Bad{"System.Int32", "", "System.FormatException"},
        Bad{"System.Int32", "2147483648", "System.OverflowException"},
        Bad{"System.Byte", "-1", "System.FormatException"}, Bad{"System.Single", "1e40", "System.OverflowException"}}) {
    try {
      Tools::GetPrimitiveFromString(Type(bad.type), bad.text);
      ADD_FAILURE() << bad.type << " accepted \"" << bad.text << "\"";
    } catch (const Engine::Exception& e) {
      EXPECT_EQ(e.Type(), bad.error) << bad.type << " \"" << bad.text << "\"";
    }
  }
}

TEST_F(ToolsTest, AValueReachesAFieldOnlyWhenTheFieldCanHoldIt) {
  ObjectRef player = New("HotUpdateScripts.Player");
  Runtime::Class& type = Type("HotUpdateScripts.Player");
  Runtime::Field& level = *type.FindField("level");
  // A refusal is reported by the return value and not thrown, and the field keeps what it had,
  // here 0.
  EXPECT_FALSE(Tools::TrySetField(player, level, Runtime::Arg("seven")));
  EXPECT_EQ(level.GetValue<int32_t>(player), 0);
  EXPECT_TRUE(Tools::TrySetField(player, level, Runtime::Arg(7)));
  EXPECT_EQ(level.GetValue<int32_t>(player), 7);
  // An object of another class is refused, whatever its name says.
  EXPECT_FALSE(Tools::TrySetField(player, *type.FindField("friends"), Runtime::Arg(New("HotUpdateScripts.Enemy"))));
  EXPECT_TRUE(type.FindField("friends")->Get(player).IsNull());
}

TEST_F(ToolsTest, HostedInstancesAreTakenOnlyWhenAssignable) {
  ObjectRef enemy = New("HotUpdateScripts.Enemy");
  ObjectRef boss = New("HotUpdateScripts.Boss");
  // Boss is a kind of Enemy, so the order matters: nothing first, then the plain enemy, then the
  // boss.
  Engine::SceneObject& object = Hosting("Holder", {ObjectRef(), enemy, boss});

  // The enemy comes first but cannot be used as a Boss, so the search passes over it.
  EXPECT_TRUE(Tools::GetInstanceFromSceneObject(Type("HotUpdateScripts.Boss"), &object).managed.Target() == boss);
  // Both instances would fit Enemy, and the first is taken. Passing the transform searches the
  // scene object it belongs to.
  EXPECT_TRUE(
      Tools::GetInstanceFromSceneObject(Type("HotUpdateScripts.Enemy"), &object.GetTransform()).managed.Target() ==
      enemy);
  EXPECT_TRUE(Tools::GetInstanceFromSceneObject(Type("HotUpdateScripts.Player"), &object).IsEmpty());
  // For an engine type, the answer is in the native part of the result and is the object itself,
  // with no adaptor involved.
  EXPECT_EQ(Tools::GetInstanceFromSceneObject(Type("Engine.SceneObject"), &object).native, &object);

  std::vector<Runtime::GcHandle> found = Tools::GetHotComponent(object, "HotUpdateScripts.Enemy");
  ASSERT_EQ(found.size(), 2u) << "the adaptor hosting nothing is skipped";
  EXPECT_TRUE(found[0].Target() == enemy);
  EXPECT_TRUE(found[1].Target() == boss);
  // An unknown type name gives an empty list, not an exception.
  EXPECT_TRUE(Tools::GetHotComponent(object, "No.Such.Type").empty());
  // All three adaptors count here, including the one hosting nothing that the search by type left
  // out.
  EXPECT_EQ(Tools::GetAllComponentAdapters().size(), 3u);
  // This instance was never put on an adaptor, so it has no scene object.
  EXPECT_EQ(Tools::FindSceneObjectForHotClass(New("HotUpdateScripts.Hero")), nullptr);
}

TEST_F(ToolsTest, HostedInstancesAreDestroyedByTheirOwnEquality) {
  // Each call makes a new object, so two instances with the same key are equal by their own Equals
  // but are never the same reference.
  auto keyed = [&](int key) {
    ObjectRef k = New("HotUpdateScripts.Keyed");
    Type("HotUpdateScripts.Keyed").FindField("key")->Set(k, key);
    return k;
  };
  Engine::SceneObject& object = Hosting("Keyed", {keyed(1), keyed(2), keyed(1)});
  // The instance passed in is hosted nowhere. A comparison by reference would destroy nothing; by
  // key, the first and third adaptors go and the one with key 2 stays.
  Tools::DestroyHotComponent(object, keyed(1));
  // The destruction is carried out with the frame, so one step is needed before counting what is
  // left.
  Engine::FrameLoop::Get().Step(0.02f);
  std::vector<TestAdaptor*> left = object.GetComponents<TestAdaptor>();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(Type("HotUpdateScripts.Keyed").FindField("key")->GetValue<int32_t>(left[0]->HotInstance()), 2);
}

TEST_F(ToolsTest, ArraysAndListsAreBuiltForTheFieldsElementType) {
  Runtime::Class& player = Type("HotUpdateScripts.Player");
  Runtime::GcHandle value;
  std::vector<std::string> texts{"1", "2", "3"};
  // With true, the items are parsed from the texts; with false, they are looked up on the scene
  // objects.
  ASSERT_TRUE(Tools::MakeHotArray(*player.FindField("scores"), true, value, &texts));
  // The full name leaves out the type argument, so this line proves a list but not its element
  // type.
  EXPECT_EQ(domain->ClassOf(value.Target()).FullName(), "System.Collections.Generic.List`1");
  EXPECT_EQ(Count(value.Target()), 3);
  ASSERT_TRUE(Tools::MakeHotArray(*player.FindField("slots"), true, value, &texts));
  EXPECT_EQ(domain->ClassOf(value.Target()).FullName(), "System.Int32[]");
  // The field accepts the value, which shows that the array was built with the field's own type.
  EXPECT_TRUE(Tools::TrySetField(player.Instantiate(), *player.FindField("slots"), Runtime::Arg(value)));

  // Objects: one item per object, none where nothing fits.
  Engine::SceneObject& withEnemy = Hosting("A", {New("HotUpdateScripts.Enemy")});
  Engine::SceneObject& empty = Hosting("B", {});
  Engine::SceneObject& withBoss = Hosting("C", {New("HotUpdateScripts.Boss")});
  std::vector<Engine::Object*> objects{&withEnemy, &empty, &withBoss};
  // The middle object hosts nothing and the last hosts a Boss, which fits a field of enemies. The
  // count stays 3 because no item is dropped.
  ASSERT_TRUE(Tools::MakeHotArray(*player.FindField("enemies"), false, value, nullptr, &objects));
  EXPECT_EQ(Count(value.Target()), 3);
  Runtime::Method& nullAt = *Type("HotUpdateScripts.Inspect").FindMethod("NullAt", 2);
  EXPECT_FALSE(nullAt.Invoke(nullptr, {value, 0}).Unbox<bool>());
  // The empty object leaves a null at its own index, so item i still belongs to object i.
  EXPECT_TRUE(nullAt.Invoke(nullptr, {value, 1}).Unbox<bool>());
  EXPECT_FALSE(nullAt.Invoke(nullptr, {value, 2}).Unbox<bool>());

  EXPECT_FALSE(Tools::MakeHotArray(*player.FindField("level"), true, value, &texts)) << "not a collection";
}

// The collections made natively from a field's declared type hold what the reflective road by the type's
// name makes of the same texts and scene objects (or fail as it fails), for every shape, the refused ones
// included.
TEST_F(ToolsTest, CollectionsOfEveryShapeAreWhatTheReflectiveRoadMakes) {
  struct Row {
    const char* field;
    std::vector<std::string> texts;  // none: from the scene objects
    // Null here means that only the agreement of the two roads is checked.
    const char* made;                // what the collection holds, "not made" or "threw"
  };
  // A bad text among good ones fails the whole collection: {"1", "x"} gives "threw", not an array
  // with a gap. "not made" is the quiet refusal, where false is returned for a field whose shape
  // is not supported.
  const std::vector<Row> rows = {
      {"ints", {"1", "-2", "3"}, "System.Int32[]: Int32 1, Int32 -2, Int32 3"},
      {"intList", {"7"}, "System.Collections.Generic.List`1[System.Int32]: Int32 7"},
      {"ints", {"1", "x"}, "threw"},
      {"floats", {"1.5", "-2"}, "System.Single[]: Single 1.5, Single -2"},
      {"doubles", {"0.25"}, "System.Collections.Generic.List`1[System.Double]: Double 0.25"},
      {"plains", {"1", "2"}, nullptr},
      {"smalls", {"-1"}, nullptr},
      {"texts", {"a", ""}, "System.String[]: String a, String "},
      {"textList", {"b"}, "System.Collections.Generic.List`1[System.String]: String b"},
      {"vectors", {"1,2,3"}, nullptr},
      {"vectorList", {"1,2,3"}, nullptr},
      {"enemies", {}, "HotUpdateScripts.Enemy[]: Enemy HotUpdateScripts.Enemy, null, Boss HotUpdateScripts.Boss"},
      {"enemyList", {}, nullptr},
      {"anything", {}, nullptr},
      {"anythingList", {"1"}, nullptr},
      {"shared", {"4"}, "System.Int32[]: Int32 4"},
      {"grid", {"1"}, nullptr},
      {"jagged", {"1"}, "not made"},
      {"nested", {"1"}, "not made"},
      {"maybe", {"1"}, "not made"},
      {"map", {"1"}, "not made"},
      {"derived", {"1"}, "not made"},
      {"contract", {"1"}, "not made"},
      {"single", {"1"}, "not made"},
  };
  Runtime::Class& collections = Type("HotUpdateScripts.Collections");
  // Gives the field's type as text, which is all that the reflective road has to start from.
  Runtime::Method& fieldTypeName = *Type("Kavra.Core.Internal.ToolsSupport").FindMethod("FieldTypeName", 2);
  // Writes out the type of the collection and of each item, so a value of the right size but the
  // wrong type still shows as a difference.
  Runtime::Method& items = *Type("HotUpdateScripts.Inspect").FindMethod("Items", 1);
  Engine::SceneObject& withEnemy = Hosting("A", {New("HotUpdateScripts.Enemy")});
  Engine::SceneObject& empty = Hosting("B", {});
  Engine::SceneObject& withBoss = Hosting("C", {New("HotUpdateScripts.Boss")});
  const std::vector<Engine::Object*> objects{&withEnemy, &empty, &withBoss};
  // Turns each outcome into text, so that success, refusal and failure can be compared in the same
  // way. Each run gets a new handle, so nothing from an earlier row can pass as a result.
  // Exceptions are only noted as "threw"; their messages are not compared.
  auto made = [&](const std::function<bool(Runtime::GcHandle&)>& make) {
    try {
      Runtime::GcHandle value;
      return make(value) ? items.Invoke(nullptr, {value.Target()}).Utf8() : std::string("not made");
    } catch (const std::exception&) {
      return std::string("threw");
    }
  };
  for (const Row& row : rows) {
    const Runtime::Field& field = *collections.FindField(row.field);
    // A row without texts takes its items from the scene objects.
    const bool primitive = !row.texts.empty();
    const std::vector<Engine::Object*>* objectsOf = primitive ? nullptr : &objects;
    const std::string native = made(
        [&](Runtime::GcHandle& value) { return Tools::MakeHotArray(field, primitive, value, &row.texts, objectsOf); });
    const std::string typeName =
        fieldTypeName.Invoke(nullptr, {"HotUpdateScripts.Collections, HotUpdateScripts", row.field}).Utf8();
    const std::string reflective = made([&](Runtime::GcHandle& value) {
      return Tools::MakeHotArrayOfType(*domain, typeName, primitive, value, &row.texts, objectsOf);
    });
    // Run for every row, so a change to one road must be matched in the other.
    EXPECT_EQ(native, reflective) << row.field;
    if (row.made != nullptr) {
      EXPECT_EQ(native, row.made) << row.field;
    }
  }
  Runtime::Class& holder = Type("HotUpdateScripts.Holder`1");
  Runtime::GcHandle value;
  const std::vector<std::string> texts{"1"};
  // The class is looked up without a type argument, so the field's type is still open and no
  // collection can be made for it.
  EXPECT_FALSE(Tools::MakeHotArray(*holder.FindField("items"), true, value, &texts)) << "a generic class's field";
}

// An item of another type, or none for a value type, is stored as the element type's default.
TEST_F(ToolsTest, ANativeCollectionStoresTheDefaultForItemsOfAnotherType) {
  Runtime::Class& collections = Type("HotUpdateScripts.Collections");
  Runtime::Method& items = *Type("HotUpdateScripts.Inspect").FindMethod("Items", 1);
  // A boxed integer, a string and a boxed float: for each element type tested, at least one of
  // them does not fit.
  const ObjectRef five = Tools::GetPrimitiveFromString(Type("System.Int32"), "5");
  const ObjectRef text = domain->NewString("s");
  const ObjectRef two = Tools::GetPrimitiveFromString(Type("System.Single"), "2");
  struct Row {
    const char* field;
    const char* holds;
  };
  // Items are matched by type and never converted: the float 2 becomes 0 in an array of integers,
  // not 2. A list of objects takes all three as they are, and in the vector array nothing fits, so
  // each item is the zero vector.
  for (Row row :
       {Row{"ints", "System.Int32[]: Int32 5, Int32 0, Int32 0, Int32 0"},
        Row{"intList", "System.Collections.Generic.List`1[System.Int32]: Int32 5, Int32 0, Int32 0, Int32 0"},
        Row{"texts", "System.String[]: null, String s, null, null"},
        Row{"anythingList", "System.Collections.Generic.List`1[System.Object]: Int32 5, String s, Single 2, null"},
        Row{"vectors",
            "Engine.Vector3[]: Vector3 (0.00, 0.00, 0.00), Vector3 (0.00, 0.00, 0.00), Vector3 (0.00, 0.00, 0.00), "
            "Vector3 (0.00, 0.00, 0.00)"}}) {
    const Runtime::CollectionType collection = Runtime::CollectionType::OfField(*collections.FindField(row.field));
    // New gives four items at once, for lists too, so Put can write by index. The strong handle
    // holds the collection while the items are stored and read.
    Runtime::GcHandle made = Runtime::GcHandle::Strong(collection.New(*domain, 4));
    std::size_t index = 0;
    // The final empty reference tests the case of no item: 0 for integers, null for strings and
    // objects.
    for (ObjectRef item : {five, text, two, ObjectRef()}) collection.Put(*domain, made.Target(), index++, item);
    EXPECT_EQ(items.Invoke(nullptr, {made.Target()}).Utf8(), row.holds) << row.field;
  }
}

TEST_F(ToolsTest, LookupsAreCachedPerDomainAndDroppedWithIt) {
  // No domain is passed: the lookup uses the current one of HotDomains, which is why the fixture
  // installs its domain there.
  Runtime::Class* first = Tools::GetHotType("HotUpdateScripts.Player");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Tools::GetHotType("HotUpdateScripts.Player"), first);
  EXPECT_FALSE(Tools::HasHotType("HotUpdateScripts.Missing"));
  // The null is the instance, as for a static method; 7 squared is 49.
  EXPECT_EQ(Tools::InvokeHotMethod("HotUpdateScripts.Overloaded", "Square", nullptr, std::vector<Runtime::Arg>{7})
                .Unbox<int32_t>(),
            49);
  // A missing class and a missing method both give null, so callers cannot tell them from a method
  // that returned null.
  EXPECT_TRUE(Tools::InvokeHotMethod("HotUpdateScripts.Missing", "SetupGame").IsNull());
  EXPECT_TRUE(Tools::InvokeHotMethod("HotUpdateScripts.Program", "Missing").IsNull());

  // A new start-up: the lookups answer from the new domain, never with the unloaded one's classes.
  auto next = Runtime::Domain::Create("tools-2");
  // The registration steps are not run on this domain; looking up a type needs only the loaded
  // assembly.
  next->LoadAssembly(std::as_bytes(std::span(FixtureDll())));
  // From here on, first points into the domain that was replaced and must not be used.
  Runtime::Domain& replaced = Kavra::Core::HotDomains::Replace(std::move(next));
  Runtime::Class* again = Tools::GetHotType("HotUpdateScripts.Player");
  ASSERT_NE(again, nullptr);
  // The owner is compared and not the two class pointers, because a new class might be given the
  // address of an old one.
  EXPECT_EQ(&again->Owner(), &replaced);
  // Keeps the fixture's helpers off the replaced domain.
  domain = &replaced;
}

TEST_F(ToolsTest, MethodParametersByNameFailOnAmbiguity) {
  Runtime::Class& overloaded = Type("HotUpdateScripts.Overloaded");
  EXPECT_EQ(Tools::GetHotMethodParams(overloaded, "Once"), (std::vector<std::string>{"System.Int32", "System.String"}));
  EXPECT_EQ(Tools::GetHotMethodParams(overloaded, "None"), std::nullopt);
  // Two methods share this name, and the call throws instead of choosing one of them.
  EXPECT_THROW(Tools::GetHotMethodParams(overloaded, "Twice"), Engine::Exception);
  EXPECT_TRUE(Tools::IsKBehaviourType("HotUpdateScripts.Player"));
  EXPECT_FALSE(Tools::IsKBehaviourType(Type("HotUpdateScripts.Enemy")));
  // An unknown name throws here, while HasHotType answers false for one.
  EXPECT_THROW(Tools::IsKBehaviourType("HotUpdateScripts.Missing"), Engine::Exception);
  // The instance comes first and the wanted type second: a Boss passes as an Enemy, but not the
  // reverse.
  EXPECT_TRUE(Tools::CanAssignTo(New("HotUpdateScripts.Boss"), "HotUpdateScripts.Enemy"));
  EXPECT_FALSE(Tools::CanAssignTo(New("HotUpdateScripts.Enemy"), "HotUpdateScripts.Boss"));
}

TEST_F(ToolsTest, EnumsByNameAndNumberKeepTheirUnderlyingRange) {
  EXPECT_EQ(Tools::GetEnumAllNames(&Type("HotUpdateScripts.Plain")),
            (std::vector<std::string>{"First", "Second", "Third"}));
  // A class that is not an enum gives no list at all, which differs from an empty one.
  EXPECT_EQ(Tools::GetEnumAllNames(&Type("HotUpdateScripts.Enemy")), std::nullopt);
  // The number is widened by the signedness of the underlying type: all 32 bits set stay
  // 4294967295 for an unsigned enum, while the signed byte below keeps its -1.
  EXPECT_EQ(Tools::GetEnumValueAsNumber(&Type("HotUpdateScripts.Wide"), "All"), 4294967295);
  EXPECT_EQ(Tools::GetEnumValueAsNumber(&Type("HotUpdateScripts.Small"), "Minus"), -1);
  EXPECT_EQ(Tools::GetEnumValueAsNumber(&Type("HotUpdateScripts.Long"), "Low"), -5000000000);
  // A null class gives 0, but an unknown constant of a real enum throws.
  EXPECT_EQ(Tools::GetEnumValueAsNumber(nullptr, "Low"), 0);
  EXPECT_THROW(Tools::GetEnumValueAsNumber(&Type("HotUpdateScripts.Plain"), "Fourth"), Engine::Exception);

  EXPECT_EQ(Tools::GetEnumObjectFromNumber(Type("HotUpdateScripts.Small"), -1).Unbox<int8_t>(), -1);
  EXPECT_EQ(Tools::GetEnumObjectFromNumber(Type("HotUpdateScripts.Wide"), 4294967295).Unbox<uint32_t>(), 4294967295u);
  // A signed byte ends at 127. A plain cast would turn 200 into -56 without a word, so the range
  // is checked first.
  EXPECT_THROW(Tools::GetEnumObjectFromNumber(Type("HotUpdateScripts.Small"), 200), Engine::Exception);
  // Cut to 32 bits, this would become 705032704, so it is refused as well.
  EXPECT_THROW(Tools::GetEnumObjectFromNumber(Type("HotUpdateScripts.Plain"), 5000000000), Engine::Exception);
  // The constant of the enum itself, of every underlying size.
  Runtime::Method& invariant = *Type("HotUpdateScripts.Inspect").FindMethod("Invariant", 1);
  struct Row {
    const char* type;
    int64_t value;
    const char* text;
  };
  // Only the range is checked, not whether a constant exists: 7 is accepted for Plain and prints
  // as its number.
  for (Row row : {Row{"HotUpdateScripts.Small", -1, "Minus"}, Row{"HotUpdateScripts.Small", 127, "Max"},
                  Row{"HotUpdateScripts.Wide", 4294967295, "All"}, Row{"HotUpdateScripts.Long", -5000000000, "Low"},
                  Row{"HotUpdateScripts.Plain", 1, "Second"}, Row{"HotUpdateScripts.Plain", 7, "7"}}) {
    ObjectRef boxed = Tools::GetEnumObjectFromNumber(Type(row.type), row.value);
    // The box must carry the enum's own class. A box of the underlying integer would print "-1"
    // where "Minus" is expected.
    EXPECT_EQ(domain->ClassOf(boxed).FullName(), row.type);
    EXPECT_EQ(invariant.Invoke(nullptr, {boxed}).Utf8(), row.text) << row.type << " " << row.value;
  }
}

TEST_F(ToolsTest, ConversionsThatFailAreLoggedAndGiveTheDefault) {
  Runtime::Class& int32 = Type("System.Int32");
  EXPECT_EQ(Tools::ConvertSimpleType(domain->NewString("12"), int32).Unbox<int32_t>(), 12);
  // An empty text gives the default and logs nothing, as the error count below confirms.
  // GetPrimitiveFromString throws for the same input.
  EXPECT_EQ(Tools::ConvertSimpleType(domain->NewString(""), int32).Unbox<int32_t>(), 0);
  EXPECT_EQ(world.Errors().size(), 0u);
  EXPECT_EQ(Tools::ConvertSimpleType(domain->NewString("abc"), int32).Unbox<int32_t>(), 0);
  ASSERT_EQ(world.Errors().size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a test of the
  // prefix; what follows the line break is left open.
  EXPECT_EQ(world.Errors()[0].rfind("<color=#db4259>[Error]</color> 类型转换出错：'abc' ==> System.Int32\n", 0), 0u)
      << world.Errors()[0];
  // For a class, the default is null.
  EXPECT_TRUE(Tools::ConvertSimpleType(domain->NewString("x"), Type("HotUpdateScripts.Enemy")).IsNull());
}

// Needs no domain, so it runs without the fixture.
TEST(ToolsFormatting, SizesStampsAndSuffixes) {
  EXPECT_EQ(Tools::GetDisplaySize(1023), "1023.00B");
  EXPECT_EQ(Tools::GetDisplaySize(1024), "1.00KB");
  // The unit is chosen before rounding: 1048575 is one byte short of the next unit, so it stays in
  // KB, and 1023.999 rounds to 1024.00.
  EXPECT_EQ(Tools::GetDisplaySize(1048575), "1024.00KB");
  EXPECT_EQ(Tools::GetDisplaySize(1048576), "1.00MB");
  std::string path = "a/b";
  Tools::EnsureEndWith(path, "/");
  // The second call must change nothing, since the path already has its ending.
  Tools::EnsureEndWith(path, "/");
  EXPECT_EQ(path, "a/b/");
  EXPECT_GT(Tools::TimeStamp(), 1700000000);
}

}  // namespace
}  // namespace KavraTest
