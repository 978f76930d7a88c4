// The hot events as stored data: what Parameter::GetVal gives for each kind of type and which rule wins,
// which methods each event kind may call, and the upkeep that keeps a ComplexHotEvent's arguments in step
// with its method.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "bridge/class_bind.h"
#include "engine/exception.h"
#include "game/ui/hot_event.h"
#include "game_ui/hot_event_world.h"
#include "runtime/wrapped_object.h"

namespace KavraTest {
namespace {

using namespace Kavra::Zell::Runtime::Core;
using Runtime::ObjectRef;

class HotEventData : public HotEventWorld {};

// A table of cases in which several parameters also fill a field that must lose. A boolean with b
// set to true and the text "false" has to come out true, which shows that the type decides which
// field is read.
TEST_F(HotEventData, GetValTakesTheFirstRuleThatAppliesToTheType) {
  Engine::SceneObject& target = Engine::SceneObject::Create("Target");
  struct Case {
    const char* what;
    // Fills a fresh Parameter; check then receives what GetVal made of it.
    std::function<void(Parameter&)> set;
    std::function<void(ObjectRef)> check;
  };
  const Case cases[] = {
      {"bool reads b, not the text", [](Parameter& p) { p.Type = "System.Boolean", p.b = true, p.value = "false"; },
       [](ObjectRef v) { EXPECT_TRUE(v.Unbox<bool>()); }},
      {"an enumeration reads the number, not the name",
       [](Parameter& p) {
         // Three candidates compete: the name Calm, the number 7 and the text "3". The number in
         // enumActualVal must win, so changing the name alone has no effect until SetEnumVal is
         // called.
         p.Type = "HotUpdateScripts.Ui.Mood", p.enumVal = "Calm", p.enumActualVal = 7, p.value = "3";
       },
       [](ObjectRef v) {
         EXPECT_EQ(v.ClassName(), "HotUpdateScripts.Ui.Mood");
         EXPECT_EQ(v.Unbox<int32_t>(), 7);
       }},
      {"a number parses the text", [](Parameter& p) { p.Type = "System.Int32", p.value = "42", p.b = true; },
       [](ObjectRef v) { EXPECT_EQ(v.Unbox<int32_t>(), 42); }},
      {"a float parses culture-free", [](Parameter& p) { p.Type = "System.Single", p.value = "0.5"; },
       [](ObjectRef v) { EXPECT_EQ(v.Unbox<float>(), 0.5f); }},
      {"a text is the text", [](Parameter& p) { p.Type = "System.String", p.value = "你好"; },
       [](ObjectRef v) { EXPECT_EQ(v.Utf8(), "你好"); }},
      {"a vector reads v2",
       [](Parameter& p) {
         // The text "9" is a decoy: a vector comes from v2 and the text is not parsed.
         p.Type = "Engine.Vector2", p.v2 = {1, -2}, p.value = "9";
       },
       [](ObjectRef v) { EXPECT_EQ(v.Unbox<Engine::Vector2>(), Engine::Vector2(1, -2)); }},
      {"a colour reads c",
       [](Parameter& p) {
         p.Type = "Engine.Color", p.c = {0.1f, 0.2f, 0.3f, 0.4f};
       },
       [](ObjectRef v) { EXPECT_EQ(v.Unbox<Engine::Color>(), Engine::Color(0.1f, 0.2f, 0.3f, 0.4f)); }},
      {"a layer mask reads lm", [](Parameter& p) { p.Type = "Engine.LayerMask", p.lm.value = 5; },
       [](ObjectRef v) { EXPECT_EQ(v.Unbox<Engine::LayerMask>().value, 5); }},
      {"a rect reads r",
       [](Parameter& p) {
         p.Type = "Engine.Rect", p.r = {1, 2, 3, 4};
       },
       [](ObjectRef v) { EXPECT_EQ(v.Unbox<Engine::Rect>(), Engine::Rect(1, 2, 3, 4)); }},
      {"an engine object reads obj", [&](Parameter& p) { p.Type = "Engine.SceneObject", p.obj = &target; },
       [&](ObjectRef v) { EXPECT_EQ(Runtime::SceneObjectOf(v), &target); }},
      {"an engine component of the object", [&](Parameter& p) { p.Type = "Engine.Transform", p.obj = &target; },
       [&](ObjectRef v) { EXPECT_EQ(Runtime::EngineObjectOf(v), &target.GetTransform()); }},
      {"a game class gives nothing", [&](Parameter& p) { p.Type = "HotUpdateScripts.Ui.Menu", p.obj = &target; },
       [](ObjectRef v) { EXPECT_TRUE(v.IsNull()); }},
      {"no type gives nothing", [](Parameter& p) { p.value = "1"; }, [](ObjectRef v) { EXPECT_TRUE(v.IsNull()); }},
      {"an unknown type gives nothing", [](Parameter& p) { p.Type = "No.Such", p.value = "1"; },
       [](ObjectRef v) { EXPECT_TRUE(v.IsNull()); }},
  };
  for (const Case& c : cases) {
    // Adds the case's description to any failure inside the loop, since the checks sit in shared
    // lambdas.
    SCOPED_TRACE(c.what);
    // Made anew for each case, so a field set by one case cannot decide the next.
    Parameter p;
    c.set(p);
    c.check(p.GetVal());
  }

  // A known type with unreadable text throws, whereas a missing or unknown type in the table above
  // quietly gives null. Callers have to handle both outcomes.
  Parameter bad;
  bad.Type = "System.Int32";
  bad.value = "many";
  EXPECT_EQ(Thrown([&] { (void)bad.GetVal(); }).Type(), "System.FormatException");
}

TEST_F(HotEventData, KindsOfTypesAndEnumerationValues) {
  Parameter p;
  p.Type = "System.String";
  EXPECT_TRUE(p.IsSystemType());
  EXPECT_FALSE(p.IsBuiltInType());
  // For a type that is not an enumeration EnumVal gives an empty result rather than throwing.
  EXPECT_FALSE(p.EnumVal());
  // The kinds are not exclusive: a Quaternion is both a built-in and an engine type, so the order
  // in which they are tested matters to code that branches on them.
  p.Type = "Engine.Quaternion";
  EXPECT_TRUE(p.IsBuiltInType());
  EXPECT_TRUE(p.IsEngineType()) << "the engine's value types belong to the engine too";
  p.Type = "Engine.SceneObject";
  EXPECT_TRUE(p.IsEngineType());
  EXPECT_FALSE(p.IsSystemType());
  p.Type = "HotUpdateScripts.Ui.Menu";
  EXPECT_FALSE(p.IsEngineType());

  p.Type = "HotUpdateScripts.Ui.Mood";
  EXPECT_EQ(p.EnumVal(), (std::vector<std::string>{"Calm", "Angry", "Sleepy"}));
  p.enumVal = "Sleepy";
  // Turns the chosen name into the number that GetVal reads: "Sleepy" becomes 7 in enumActualVal.
  p.SetEnumVal();
  EXPECT_EQ(p.enumActualVal, 7);
  // A name outside the enumeration throws instead of leaving the old number in place unnoticed.
  p.enumVal = "Furious";
  EXPECT_EQ(Thrown([&] { p.SetEnumVal(); }).Type(), "System.ArgumentException");
}

// Takes the list by value so that it can sort its own copy; the comparison then does not depend on
// the order in which Methods() lists the names.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(HotEventData, EachKindOfEventListsTheMethodsItMayCall) {
  using Info = HotEventSupport::MethodInfo;
  // One signature for each parameter type that matters, plus one with two parameters and one with
  // none, to show that both the number and the type of the parameters count.
  const Info one_int{"A", false, {{"System.Int32", "i"}}}, one_text{"B", false, {{"System.String", "s"}}},
      one_float{"C", false, {{"System.Single", "f"}}}, one_bool{"D", false, {{"System.Boolean", "b"}}},
      one_double{"E", false, {{"System.Double", "d"}}},
      two_bools{"F", false, {{"System.Boolean", "a"}, {"System.Boolean", "b"}}}, none{"G", false, {}};
  struct Case {
    // Refers to the events declared below, which must outlive the table. The reference to the base
    // lets the virtual call pick each kind's own rule.
    const HotEventBase& event;
    // The columns follow the order of the methods array further down; a new signature needs an
    // entry in both.
    std::vector<bool> accepts;  // one_int, one_text, one_float, one_bool, one_double, two_bools, none
  };
  ComplexHotEvent complex;
  DropdownHotEvent dropdown;
  InputFieldHotEvent input;
  SliderHotEvent slider;
  ToggleHotEvent toggle;
  const Case cases[] = {
      {complex, {true, true, true, true, true, true, true}},
      {dropdown, {true, false, false, false, false, false, false}},
      {input, {false, true, false, false, false, false, false}},
      {slider, {false, false, true, false, false, false, false}},
      {toggle, {false, false, false, true, false, false, false}},
  };
  const Info* methods[] = {&one_int, &one_text, &one_float, &one_bool, &one_double, &two_bools, &none};
  // Tries five events against seven methods, 35 pairs. The message names the dynamic type of the
  // event and the method, because the indices alone would say little.
  for (const Case& c : cases)
    for (size_t m = 0; m < std::size(methods); ++m)
      EXPECT_EQ(c.event.MethodRequirement(*methods[m]), c.accepts[m])
          << typeid(c.event).name() << " and " << methods[m]->name;

  // From here the same rules are applied to the methods of a real fixture class instead of
  // hand-made descriptions.
  toggle.className = "HotUpdateScripts.Ui.Menu";
  EXPECT_EQ(Sorted(toggle.Methods()), (std::vector<std::string>{"Flag", "Hidden", "Switch"}))
      << "a private static method counts; the inherited one, the generic one and two bools do not";
  complex.className = "HotUpdateScripts.Ui.Menu";
  // A ComplexHotEvent accepts all seven signatures above, so Pick with its two parameters and
  // Press without any are both listed. Generic methods, constructors and inherited methods still
  // stay out.
  std::vector<std::string> all = complex.Methods();
  EXPECT_NE(std::find(all.begin(), all.end(), "Pick"), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), "Press"), all.end());
  EXPECT_EQ(std::find(all.begin(), all.end(), "Generic"), all.end());
  EXPECT_EQ(std::find(all.begin(), all.end(), ".ctor"), all.end());
  EXPECT_EQ(std::find(all.begin(), all.end(), "Inherited"), all.end());
  // An unknown class and an empty class name both give an empty list, not an exception.
  complex.className = "No.Such";
  EXPECT_TRUE(complex.Methods().empty());
  complex.className.clear();
  EXPECT_TRUE(complex.Methods().empty());
}

TEST_F(HotEventData, ClassesAndRefreshFollowTheClassBinding) {
  Engine::SceneObject& host = Engine::SceneObject::Create("Host");
  auto& bind = host.AddComponent<Kavra::Core::ClassBind>();
  bind.scriptsToBind.emplace_back(Kavra::Core::ClassData{});
  bind.scriptsToBind.back()->className = "Menu";
  bind.scriptsToBind.back()->classNamespace = "HotUpdateScripts.Ui";
  bind.scriptsToBind.emplace_back(Kavra::Core::ClassData{});
  bind.scriptsToBind.back()->className = "Global";
  // Without a namespace the full name is just "Global", with no leading dot.
  bind.scriptsToBind.back()->classNamespace = "";

  ComplexHotEvent event;
  // An event without a binding has no classes to offer.
  EXPECT_TRUE(event.Classes().empty());
  event.classBind = &bind;
  EXPECT_EQ(event.Classes(), (std::vector<std::string>{"HotUpdateScripts.Ui.Menu", "Global"}));
  event.className = "HotUpdateScripts.Ui.Menu";
  event.methodName = "Press";
  // Takes the scene object from the binding and clears the method, but keeps the class.
  event.RefreshMethod();
  EXPECT_EQ(event.sceneObject.Get(), &host);
  EXPECT_EQ(event.className, "HotUpdateScripts.Ui.Menu");
  EXPECT_EQ(event.methodName, "");
  // Set again because RefreshMethod has just cleared it; otherwise the check after Refresh would
  // pass without proving anything.
  event.methodName = "Press";
  // Goes one step further than RefreshMethod and clears the class name as well.
  event.Refresh();
  EXPECT_EQ(event.className, "");
  EXPECT_EQ(event.methodName, "");

  // The event still refers to the binding after this, so Classes() has to notice that the object
  // is destroyed rather than just test for an unset reference.
  Engine::Object::DestroyNow(&bind);
  EXPECT_TRUE(event.Classes().empty()) << "a destroyed binding counts as none";
}

// Sets only the three fields that the upkeep tests compare; the others keep their defaults.
Parameter Stored(const char* type, const char* name, const char* value) {
  Parameter p;
  p.Type = type;
  p.name = name;
  p.value = value;
  return p;
}

// Stored arguments are matched to the method's parameters by position and type, not by name. In
// the first case the Int32 called "old" keeps its value "5" and is renamed "count".
TEST_F(HotEventData, CheckParamKeepsTheArgumentsInStepWithTheMethod) {
  struct Case {
    const char* what;
    const char* className;
    const char* method;
    std::vector<Parameter> stored;
    std::vector<std::tuple<std::string, std::string, std::string>> expected;  // type, name, value
  };
  // Where the type at a position differs, the stored value is lost: "0.5" as a Single does not
  // carry over into a String. The list is then lengthened or cut to the method's parameter count.
  // If the class or method cannot be found, the list stays untouched, so a temporarily missing
  // method does not cost the stored values.
  const Case cases[] = {
      {"the same types keep their values and take the method's names",
       "HotUpdateScripts.Ui.Menu",
       "Pick",
       {Stored("System.Int32", "old", "5"), Stored("System.String", "x", "abc")},
       {{"System.Int32", "count", "5"}, {"System.String", "name", "abc"}}},
      {"a changed type gets a fresh entry",
       "HotUpdateScripts.Ui.Menu",
       "Pick",
       {Stored("System.Int32", "count", "5"), Stored("System.Single", "name", "0.5")},
       {{"System.Int32", "count", "5"}, {"System.String", "name", ""}}},
      {"missing entries are appended",
       "HotUpdateScripts.Ui.Menu",
       "Pick",
       {},
       {{"System.Int32", "count", ""}, {"System.String", "name", ""}}},
      {"extra entries are cut",
       "HotUpdateScripts.Ui.Menu",
       "Count",
       {Stored("System.Int32", "count", "5"), Stored("System.String", "name", "abc")},
       {{"System.Int32", "count", "5"}}},
      {"an entry without a type is replaced",
       "HotUpdateScripts.Ui.Menu",
       "Count",
       {Stored("", "count", "5")},
       {{"System.Int32", "count", ""}}},
      {"an unknown method leaves the list",
       "HotUpdateScripts.Ui.Menu",
       "Vanished",
       {Stored("System.Int32", "a", "1")},
       {{"System.Int32", "a", "1"}}},
      {"an unknown class leaves the list",
       "No.Such",
       "Pick",
       {Stored("System.Int32", "a", "1")},
       {{"System.Int32", "a", "1"}}},
      {"an empty method leaves the list",
       "HotUpdateScripts.Ui.Menu",
       "",
       {Stored("System.Int32", "a", "1")},
       {{"System.Int32", "a", "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComplexHotEvent event;
    event.className = c.className;
    event.methodName = c.method;
    // Assigned even when the stored list is empty, so the optional holds a value and can be
    // dereferenced below.
    event.complexParameters = c.stored;
    event.CheckParam();
    std::vector<std::tuple<std::string, std::string, std::string>> got;
    for (const Parameter& p : *event.complexParameters) got.emplace_back(p.Type, p.name, p.value);
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(HotEventData, SetTypeAndCheckValUpkeep) {
  ComplexHotEvent event;
  event.className = "HotUpdateScripts.Ui.Menu";
  event.methodName = "Pick";
  // The first entry has no type and the second has the wrong one for Pick, which takes an Int32
  // and a String.
  event.complexParameters = {Stored("", "a", "7"), Stored("System.Single", "b", "0.5")};
  // Fills in missing types before the check runs. The order matters: CheckParam alone replaces an
  // entry without a type and would lose the "7".
  event.SetType();
  ASSERT_EQ(event.complexParameters->size(), 2u);
  EXPECT_EQ((*event.complexParameters)[0].Type, "System.Int32");
  EXPECT_EQ((*event.complexParameters)[0].value, "7") << "a missing type is filled in and the value kept";
  EXPECT_EQ((*event.complexParameters)[1].Type, "System.String");
  EXPECT_EQ((*event.complexParameters)[1].value, "") << "then CheckParam replaces the entry of another type";

  // The older form keeps arguments as plain texts. They are copied by position, "1" and "two" into
  // the two arguments, and the surplus "3" has no place to go.
  event.parameters = std::vector<std::string>{"1", "two", "3"};
  event.CheckVal();
  EXPECT_EQ((*event.complexParameters)[0].value, "1");
  EXPECT_EQ((*event.complexParameters)[1].value, "two");
  EXPECT_FALSE(event.parameters.has_value());
  // The first call has emptied the older form, so repeating the step cannot overwrite values that
  // were edited since.
  event.CheckVal();
  EXPECT_EQ((*event.complexParameters)[1].value, "two") << "without the older form nothing happens";
}

}  // namespace
}  // namespace KavraTest
