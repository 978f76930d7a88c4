// The type table and reflective access: lookup by name, assignability, enums, instantiation, invocation with
// checked arguments, fields and properties.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/vector3.h"
#include "runtime/class.h"
#include "runtime/fixture_support.h"
#include "runtime/managed_exception.h"
#include "runtime/member.h"
#include "runtime/method.h"

namespace Runtime::Testing {
namespace {

// Google Test builds a new fixture object for each test, so each one loads its own domain and
// changes to static fields stay out of the others.
class Reflection : public ::testing::Test {
 protected:
  FixtureDomain f = LoadFixture();
  Class& Type(const char* name) { return f.Type(name); }
  // Chooses the overload by argument count and returns the raw result, leaving the caller to unbox
  // it or read it as text. An unknown method throws with its full name.
  ObjectRef CallStatic(const char* type, const char* method, std::initializer_list<Arg> args) {
    Method* m = Type(type).FindMethod(method, static_cast<int>(args.size()));
    if (!m) throw std::runtime_error(std::string("no ") + type + "." + method);
    return m->Invoke(nullptr, args);
  }
};

// Expects the call to be refused by native code. The ManagedException handler stands first, so an
// error raised by managed code fails the test even when its type and text would match. The default
// fragment is found in any message, which leaves only the type to check.
void ExpectError(const std::function<void()>& call, const char* type, const char* fragment = "") {
  try {
    call();
    ADD_FAILURE() << "no error";
  } catch (const ManagedException& e) {
    ADD_FAILURE() << "a managed exception instead of a native argument check: " << e.Describe();
  } catch (const Engine::Exception& e) {
    EXPECT_EQ(e.Type(), type) << e.Message();
    EXPECT_NE(e.Message().find(fragment), std::string::npos) << e.Message();
  }
}

TEST_F(Reflection, FindsTypesByFullNameNestedOnesToo) {
  // Reflection names separate nested types with a plus sign and metadata names use a slash. Lookup
  // accepts both spellings.
  Class* deepest = f.hot->FindClass("HotUpdateScripts.Outer+Inner+Deepest");
  ASSERT_NE(deepest, nullptr);
  EXPECT_EQ(deepest->FullName(), "HotUpdateScripts.Outer+Inner+Deepest");
  EXPECT_EQ(deepest->MetadataName(), "HotUpdateScripts.Outer/Inner/Deepest");
  // The pointers are compared, not the names: both spellings must lead to the same Class object.
  EXPECT_EQ(f.hot->FindClass("HotUpdateScripts.Outer/Inner/Deepest"), deepest);
  // The declaring class is one level up, so Deepest leads to Inner and not to the outermost type.
  EXPECT_EQ(deepest->DeclaringClass(), f.hot->FindClass("HotUpdateScripts.Outer+Inner"));
  // A nested type is not found by a bare outer name, and a missing namespace is not filled in.
  // Each miss gives null rather than an exception.
  for (const char* missing : {"HotUpdateScripts.Nope", "HotUpdateScripts.Outer+Nope", "Outer", "", "HotUpdateScripts."})
    EXPECT_EQ(f.hot->FindClass(missing), nullptr) << missing;
  // The domain searches beyond the hot-update assembly: Engine.Vector3 belongs to the first
  // assembly in its list.
  EXPECT_EQ(f.domain->FindClass("Engine.Vector3")->Image(), f.domain->Assemblies()[0]->Image());
  EXPECT_NE(f.domain->CoreClass("System.Exception"), nullptr);
}

TEST_F(Reflection, TheTypeTableListsEveryDefinedType) {
  std::vector<std::string> names;
  for (Class* k : f.hot->Types()) names.push_back(k->FullName());
  for (const char* expected : {"HotUpdateScripts.Program", "HotUpdateScripts.Outer+Inner+Deepest",
                               "HotUpdateScripts.Suit", "HotUpdateScripts.IPet", "HotUpdateScripts.Point"})
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  // Each .NET module has this pseudo-type for global members in its type table; it must be left
  // out of the listing.
  EXPECT_EQ(std::find(names.begin(), names.end(), "<Module>"), names.end());
}

TEST_F(Reflection, AnswersAssignability) {
  Class &animal = Type("HotUpdateScripts.Animal"), &dog = Type("HotUpdateScripts.Dog"),
        &cat = Type("HotUpdateScripts.Cat"), &pet = Type("HotUpdateScripts.IPet");
  // The receiver is the target of the assignment: an Animal variable can hold a Dog, and the
  // reverse is refused.
  EXPECT_TRUE(animal.IsAssignableFrom(dog));
  EXPECT_FALSE(dog.IsAssignableFrom(animal));
  EXPECT_TRUE(pet.IsAssignableFrom(cat));
  // Cat implements IPet and Dog does not; the argument checks further down rely on the same pair.
  EXPECT_FALSE(pet.IsAssignableFrom(dog));
  EXPECT_TRUE(dog.IsSubclassOf(animal));
  // Subclassing is strict, so a class does not count as a subclass of itself.
  EXPECT_FALSE(animal.IsSubclassOf(animal));
  EXPECT_TRUE(pet.IsInterface());
  EXPECT_TRUE(Type("HotUpdateScripts.Shape").IsAbstract());
  EXPECT_EQ(dog.Parent(), &animal);
}

TEST_F(Reflection, ReadsEnumNamesAndValuesInDefinitionOrder) {
  // Copies the entries into pairs so that whole lists can be compared, order included.
  auto entries = [&](const char* name) {
    std::vector<std::pair<std::string, int64_t>> out;
    for (const EnumEntry& e : Type(name).EnumEntries()) out.emplace_back(e.name, e.value);
    return out;
  };
  using Entries = std::vector<std::pair<std::string, int64_t>>;
  // Sorted by value, Clubs with -3 would come first; the expected list keeps the order of
  // definition.
  EXPECT_EQ(entries("HotUpdateScripts.Suit"), (Entries{{"Hearts", 0}, {"Spades", 5}, {"Clubs", -3}}));
  // 4294967295 is the largest unsigned 32-bit value. Widening it to int64_t with sign extension
  // would give -1 instead.
  EXPECT_EQ(entries("HotUpdateScripts.Wide"), (Entries{{"Zero", 0}, {"Max", 4294967295}}));
  EXPECT_EQ(entries("HotUpdateScripts.Huge"), (Entries{{"Min", INT64_MIN}, {"Max", INT64_MAX}}));
  EXPECT_EQ(Type("HotUpdateScripts.Wide").EnumUnderlyingType(), "System.UInt32");
  // Asking a type that is not an enum gives an empty list, not an error.
  EXPECT_TRUE(Type("HotUpdateScripts.Dog").EnumEntries().empty());
}

TEST_F(Reflection, InstantiatesWithOrWithoutTheConstructor) {
  Class& animal = Type("HotUpdateScripts.Animal");
  Field* created = animal.FindField("Created");
  Field* name = animal.FindField("name");
  // Created is static, so it is read without an instance. The checks below are relative to this
  // value and do not depend on the count starting at zero.
  int32_t before = created->GetValue<int32_t>(nullptr);

  // New only allocates: the counter stays where it was and the name remains null. Instantiate
  // below also runs the constructor.
  ObjectRef raw = animal.New();
  EXPECT_EQ(created->GetValue<int32_t>(nullptr), before);
  EXPECT_TRUE(name->Get(raw).IsNull()) << "no constructor ran, so no field initialiser either";

  ObjectRef made = animal.Instantiate();
  EXPECT_EQ(created->GetValue<int32_t>(nullptr), before + 1);
  EXPECT_EQ(name->Get(made).Utf8(), "animal");
  // One argument selects the constructor that takes the name; without arguments the name was
  // "animal".
  EXPECT_EQ(name->Get(animal.Instantiate({"rex"})).Utf8(), "rex");

  // An abstract type is refused even by New, although New runs no constructor.
  ExpectError([&] { Type("HotUpdateScripts.Shape").New(); }, "System.MissingMethodException", "abstract");
  // No constructor takes three arguments, and the error has to state that count.
  ExpectError([&] { animal.Instantiate({1, 2, 3}); }, "System.MissingMethodException", "3 arguments");
}

TEST_F(Reflection, FindsMethodsInBaseClassesAndCallsThemVirtually) {
  Class &dog = Type("HotUpdateScripts.Dog"), &animal = Type("HotUpdateScripts.Animal");
  // The search goes on into base classes, so Dog finds the method Animal declares. The count must
  // match exactly: asking for three parameters below finds nothing.
  Method* describe = dog.FindMethod("Describe", 4);
  ASSERT_NE(describe, nullptr);
  EXPECT_EQ(&describe->Owner(), &animal);
  EXPECT_EQ(describe->ParamTypeNames(),
            (std::vector<std::string>{"System.Int32", "System.Single", "System.String", "System.Boolean"}));
  EXPECT_EQ(dog.FindMethod("Describe", 3), nullptr);
  // A count of -1 accepts any number of parameters. The override in Dog is found before the method
  // it overrides.
  EXPECT_EQ(dog.FindMethod("Speak", -1)->Owner().FullName(), "HotUpdateScripts.Dog");

  ObjectRef rex = dog.Instantiate();
  EXPECT_EQ(describe->Invoke(rex, {7, 1.5f, "s", true}).Utf8(), "dog:7:1.5:s:True");
  // The method is looked up on Animal but invoked on a Dog. Invoke dispatches by the object and
  // reaches the override, while InvokeNonVirtual runs exactly the method it was given.
  Method* speak = animal.FindMethod("Speak", 0);
  EXPECT_EQ(speak->Invoke(rex).Utf8(), "woof");
  EXPECT_EQ(speak->InvokeNonVirtual(rex, {}).Utf8(), "...");
  EXPECT_EQ(dog.FindMethod("Fetch", 1)->Invoke(rex, {"stick"}).Utf8(), "dog fetches stick");
}

TEST_F(Reflection, PassesAndReturnsEveryKindOfValue) {
  EXPECT_EQ(CallStatic("HotUpdateScripts.Maths", "Add", {2, 3}).Unbox<int32_t>(), 5);
  // 2 to the 40th does not fit into 32 bits, so a narrowed argument or result would not give 2 to
  // the 41st.
  EXPECT_EQ(CallStatic("HotUpdateScripts.Maths", "Twice", {int64_t{1} << 40}).Unbox<int64_t>(), int64_t{1} << 41);
  EXPECT_DOUBLE_EQ(CallStatic("HotUpdateScripts.Maths", "Scale", {1.5, 2.0f}).Unbox<double>(), 3.0);
  // 200 is within the unsigned byte range of 0 to 255; read as a signed byte it would come back as
  // -56.
  EXPECT_EQ(CallStatic("HotUpdateScripts.Maths", "Low", {200u}).Unbox<uint8_t>(), 200);
  EXPECT_EQ(CallStatic("HotUpdateScripts.Maths", "Concat", {"n=", 5}).Utf8(), "n=5");  // boxed for object
  EXPECT_EQ(CallStatic("HotUpdateScripts.Maths", "Concat", {"v=", Engine::Vector3(1, 2, 3)}).Utf8(),
            "v=(1.00, 2.00, 3.00)");
  // Null is a valid argument for reference parameters, in both positions at once.
  EXPECT_EQ(CallStatic("HotUpdateScripts.Maths", "Concat", {nullptr, nullptr}).Utf8(), "null");
  Engine::Vector3 cross =
      CallStatic("HotUpdateScripts.Maths", "Cross", {Engine::Vector3(1, 0, 0), Engine::Vector3(0, 1, 0)})
          .Unbox<Engine::Vector3>();
  // The x axis crossed with the y axis gives the z axis; swapped arguments would give (0, 0, -1).
  EXPECT_TRUE(ExactlyEqual(cross, Engine::Vector3(0, 0, 1)));
  EXPECT_EQ(CallStatic("HotUpdateScripts.Maths", "NextSuit", {0}).Unbox<int32_t>(), 5);  // an enum by its number
  EXPECT_EQ(CallStatic("HotUpdateScripts.Maths", "PetName", {Type("HotUpdateScripts.Cat").Instantiate()}).Utf8(),
            "Cat");
  // The null reaches the managed method, which answers -1; the argument check does not stop it.
  EXPECT_EQ(CallStatic("HotUpdateScripts.Maths", "Length", {nullptr}).Unbox<int32_t>(), -1);
  // Where the parameter takes any object, the box must keep the native type: a bool may not turn
  // into an integer.
  EXPECT_EQ(CallStatic("HotUpdateScripts.Animal", "Kind", {true}).Utf8(), "System.Boolean=True");
  // 4000000000 is above the signed 32-bit maximum of 2147483647, so it must be boxed as unsigned.
  EXPECT_EQ(CallStatic("HotUpdateScripts.Animal", "Kind", {4000000000u}).Utf8(), "System.UInt32=4000000000");
}

TEST_F(Reflection, ChecksArgumentsBeforeManagedCodeRuns) {
  Class& maths = Type("HotUpdateScripts.Maths");
  Method* add = maths.FindMethod("Add", 2);
  Method* low = maths.FindMethod("Low", 1);
  Method* pet = maths.FindMethod("PetName", 1);
  Method* fetch = Type("HotUpdateScripts.Dog").FindMethod("Fetch", 1);
  // The call is stored as a function so that it runs inside ExpectError and not while the table is
  // being built.
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* type;
    const char* fragment;
  };
  const Case cases[] = {
      {"text for an int",
       [&] {
         // Arguments are numbered from one in the message: the text is the first argument and the
         // 3 after it is fine.
         add->Invoke(nullptr, {"2", 3});
       },
       "System.ArgumentException", "argument 1 of HotUpdateScripts.Maths.Add"},
      {"too few arguments", [&] { add->Invoke(nullptr, {2}); }, "System.ArgumentException", "takes 2 arguments"},
      {"too big for a byte", [&] { low->Invoke(nullptr, {300}); }, "System.ArgumentException", "System.Byte"},
      {"negative for a byte", [&] { low->Invoke(nullptr, {-1}); }, "System.ArgumentException", "System.Byte"},
      {"too big for an int",
       [&] {
         // An int64_t is not rejected for its type alone; 2 to the 40th lies outside the range of
         // System.Int32.
         add->Invoke(nullptr, {int64_t{1} << 40, 1});
       },
       "System.ArgumentException", "System.Int32"},
      {"a class not implementing the interface",
       [&] { pet->Invoke(nullptr, {Type("HotUpdateScripts.Dog").Instantiate()}); }, "System.ArgumentException",
       "HotUpdateScripts.IPet"},
      {"a struct for a class", [&] { pet->Invoke(nullptr, {Engine::Vector3()}); }, "System.ArgumentException",
       "Engine.Vector3"},
      {"no instance", [&] { fetch->Invoke(nullptr, {"x"}); }, "System.NullReferenceException", "without an instance"},
      {"the wrong instance", [&] { fetch->Invoke(Type("HotUpdateScripts.Cat").Instantiate(), {"x"}); },
       "System.ArgumentException", "HotUpdateScripts.Cat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ExpectError also fails on a ManagedException, so a check that first happens inside the
    // called method does not pass.
    ExpectError(c.call, c.type, c.fragment);
  }
}

TEST_F(Reflection, GetsAndSetsFieldsAndPropertiesByName) {
  Class& dog = Type("HotUpdateScripts.Dog");
  ObjectRef rex = dog.Instantiate();
  Field* name = dog.FindField("name");  // declared by the base class
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->Owner().FullName(), "HotUpdateScripts.Animal");
  name->Set(rex, "rex");
  EXPECT_EQ(name->Get(rex).Utf8(), "rex");

  Field* suit = dog.FindField("suit");
  // An enum field takes the plain number, here the 5 of Spades, and is read back as its underlying
  // integer.
  suit->Set(rex, 5);
  EXPECT_EQ(suit->GetValue<int32_t>(rex), 5);
  Field* position = dog.FindField("position");
  position->Set(rex, Engine::Vector3(1, 2, 3));
  EXPECT_TRUE(ExactlyEqual(position->GetValue<Engine::Vector3>(rex), Engine::Vector3(1, 2, 3)));
  // Static fields take no instance, so null is correct here; for the instance field below it is an
  // error.
  Field* registry = dog.FindField("Registry");
  registry->Set(nullptr, "static text");
  EXPECT_EQ(registry->Get(nullptr).Utf8(), "static text");

  Property* legs = dog.FindProperty("Legs");
  ASSERT_NE(legs, nullptr);
  legs->Set(rex, 3);
  EXPECT_EQ(legs->Get(rex).Unbox<int32_t>(), 3);
  // Reading the field directly shows that the property setter stored its value in the object.
  EXPECT_EQ(dog.FindField("legs")->GetValue<int32_t>(rex), 3);

  // The message names Animal, which declares the field, although the lookup started from Dog.
  ExpectError([&] { dog.FindField("legs")->Set(rex, "three"); }, "System.ArgumentException",
              "field HotUpdateScripts.Animal.legs");
  ExpectError([&] { name->Set(rex, 3); }, "System.ArgumentException", "System.String");
  ExpectError([&] { name->Get(nullptr); }, "System.NullReferenceException");
  // Unknown names give null for fields and properties alike; only using a found member wrongly
  // throws.
  EXPECT_EQ(dog.FindField("nope"), nullptr);
  EXPECT_EQ(dog.FindProperty("Nope"), nullptr);
}

TEST_F(Reflection, CallsMethodsOfBoxedValueTypes) {
  Class& point = Type("HotUpdateScripts.Point");
  // New on a value type gives a boxed instance. The fields are written into that box and Sum reads
  // them from there, so 4 and 5 make 9.
  ObjectRef p = point.New();
  point.FindField("x")->Set(p, 4);
  point.FindField("y")->Set(p, 5);
  EXPECT_EQ(point.FindMethod("Sum", 0)->Invoke(p).Unbox<int32_t>(), 9);
  // Two 32-bit integers take 8 bytes: the size is that of the bare value, without the header of
  // the box.
  EXPECT_EQ(point.ValueSize(), 8);
}

}  // namespace
}  // namespace Runtime::Testing
