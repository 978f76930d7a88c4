// The class-binding data: fixed kind numbers, entry defaults and names, the inspector choice lists over the
// game's classes, the stored form's references and refusals, and copies made by cloning.

#include <gtest/gtest.h>

#include "bridge/class_bind_support.h"
#include "bridge/field_type.h"
#include "engine/component_registry.h"

namespace KavraTest {
namespace {

using Kavra::Core::ClassBind;
using Kavra::Core::ClassData;
using Kavra::Core::FieldType;
using Json = nlohmann::json;

TEST(FieldTypeNumbers, AreFixedAndNamed) {
  // The position in this array is the expected number, so the order matters: index 4 must stay
  // EngineComponent because stored scenes may write the kind as a plain 4.
  const char* names[] = {"Number",
                         "String",
                         "Bool",
                         "SceneObject",
                         "EngineComponent",
                         "HotUpdateResource",
                         "NotSupported",
                         "PrimitiveTypeList",
                         "EngineObjectTypeList",
                         "Color",
                         "Vector2",
                         "Vector3",
                         "Vector4",
                         "Quaternion",
                         "Matrix4x4",
                         "Rect",
                         "LayerMask",
                         "Enum"};
  // Checks both directions, number to name and name to number, so a kind added to one mapping but
  // not to the other shows up here.
  for (int32_t number = 0; number < 18; ++number) {
    EXPECT_EQ(Kavra::Core::FieldTypeName(static_cast<FieldType>(number)), names[number]);
    EXPECT_EQ(Kavra::Core::FieldTypeFromName(names[number]), static_cast<FieldType>(number));
  }
  // 18 and -1 lie just outside the two ends of the known range 0 to 17.
  EXPECT_FALSE(Kavra::Core::IsKnown(static_cast<FieldType>(18)));
  EXPECT_FALSE(Kavra::Core::IsKnown(static_cast<FieldType>(-1)));
  // Names are matched with their exact case, and an unknown one gives an empty optional, not an
  // exception.
  EXPECT_EQ(Kavra::Core::FieldTypeFromName("number"), std::nullopt);
}

TEST(ClassDataEntry, DefaultsNamesAndCopies) {
  ClassData data;
  // The default namespace and an empty class name still get the joining dot. Once the namespace is
  // empty, the dot is dropped as well.
  EXPECT_EQ(data.GetClassTypeName(), "HotUpdateScripts.");
  EXPECT_TRUE(data.activeAfter);
  EXPECT_TRUE(data.fields.empty());
  data.className = "Mover";
  EXPECT_EQ(data.GetClassTypeName(), "HotUpdateScripts.Mover");
  data.classNamespace.clear();
  EXPECT_EQ(data.GetClassTypeName(), "Mover");

  data.fields.resize(2);
  // Copies the entry's full type name into the field at that index. The namespace was cleared
  // above, so field 1 receives plain "Mover"; index 2 equals the field count and is refused.
  data.SetFieldEleType(1);
  EXPECT_EQ(data.fields[1].FieldTypeDef, "Mover");
  EXPECT_EQ(Thrown([&] { data.SetFieldEleType(2); }).Type(), "System.ArgumentOutOfRangeException");

  // All three flags are raised first so that the copy has something to drop.
  data.Added = data.BoundData = data.Activated = true;
  ClassData copy = data;
  EXPECT_EQ(copy.className, "Mover");
  EXPECT_EQ(copy.fields.size(), 2u);
  EXPECT_FALSE(copy.Added || copy.BoundData || copy.Activated) << "run-time flags are never copied";
}

class ClassBindData : public ClassBindWorld {};

TEST_F(ClassBindData, TheChoiceListsOfferTheGamesClasses) {
  std::vector<std::string> namespaces = ClassData::Namespace();
  ASSERT_FALSE(namespaces.empty());
  EXPECT_EQ(namespaces.front(), "");
  EXPECT_TRUE(std::is_sorted(namespaces.begin(), namespaces.end()));
  EXPECT_NE(std::find(namespaces.begin(), namespaces.end(), "HotUpdateScripts.Binding"), namespaces.end());
  // adjacent_find compares neighbours only, so it proves the names distinct because the list was
  // shown to be sorted above.
  EXPECT_EQ(std::adjacent_find(namespaces.begin(), namespaces.end()), namespaces.end()) << "distinct";

  ClassData data;
  data.classNamespace = "HotUpdateScripts.Binding";
  std::vector<std::string> classes = data.Classes();
  for (const char* name : {"AllKinds", "Mover", "PairA", "BindLog"})
    EXPECT_NE(std::find(classes.begin(), classes.end(), name), classes.end()) << name;
  EXPECT_EQ(std::find(classes.begin(), classes.end(), "Mood"), classes.end()) << "enums are left out";
  // A name with '<' cannot be declared in C# source, so it would be no use as a choice.
  for (const std::string& name : classes) EXPECT_EQ(name.find('<'), std::string::npos) << name;

  data.classNamespace.clear();
  // With no namespace chosen, the list may hold only top-level classes: a dot would mean a
  // namespace and a plus sign a nested type.
  for (const std::string& name : data.Classes()) EXPECT_EQ(name.find_first_of(".+"), std::string::npos) << name;
}

TEST_F(ClassBindData, EnumHelpersWorkOnlyForEnumEntries) {
  Kavra::Core::ClassField field;
  field.FieldTypeDef = "HotUpdateScripts.Binding.AllKinds";
  field.fieldName = "mood";
  field.enumVal = "Sleepy";
  field.enumActualVal = 1;
  // The field starts as a Number although its enum members are filled in, which shows that the
  // helpers go by fieldType alone.
  field.fieldType = FieldType::Number;
  EXPECT_EQ(field.EnumVal(), std::nullopt);
  field.SetEnumVal();
  EXPECT_EQ(field.enumActualVal, 1) << "unchanged for another kind";
  field.fieldType = FieldType::Enum;
  EXPECT_EQ(field.EnumVal(), (std::vector<std::string>{"Calm", "Angry", "Sleepy"}));
  field.SetEnumVal();
  // SetEnumVal looks the name up in the enum: "Sleepy" is third in the list, at index 2, but its
  // value is 7.
  EXPECT_EQ(field.enumActualVal, 7);
}

TEST_F(ClassBindData, TheStoredFormReadsReferencesAndRefusesWrongShapes) {
  // The three fields give their kind by name, by number and by an unknown name; the last also
  // stores its value as a JSON number instead of text.
  Json fields = Json::array(
      {{{"fieldName", "a"}, {"fieldType", "Rect"}, {"sceneObject", {{"id", "t"}}}},
       {{"fieldName", "b"}, {"fieldType", 4}, {"sceneObject", {{"id", "t"}, {"component", "Kavra.Core.ClassBind"}}}},
       {{"fieldName", "c"}, {"fieldType", "Whatever"}, {"value", 12}}});
  Json bound = Bound("Holder", Json::array({Entry("AllKinds", fields), nullptr}));
  Json target = Bound("Target", Json::array());
  target["id"] = "t";
  // v3 needs three numbers and gets two, which makes the settings of this component unreadable.
  Json broken = Bound("Broken", Json::array({Entry("AllKinds", Json::array({{{"fieldName", "x"}, {"v3", {1, 2}}}}))}));
  LoadScene("Stored", Json::array({bound, target, broken}));

  ClassBind& cb = *Object("Holder").GetComponent<ClassBind>();
  // The null entry keeps its slot as an empty optional, so the positions of the other entries do
  // not shift.
  ASSERT_EQ(cb.scriptsToBind.size(), 2u) << world.Log().Texts().front();
  EXPECT_FALSE(cb.scriptsToBind[1].has_value());
  const auto& read = cb.scriptsToBind[0]->fields;
  EXPECT_EQ(read[0].fieldType, FieldType::Rect);
  // An id alone refers to the scene object; an id with a component name refers to that component
  // on it. Target comes after Holder in the scene, so references may point forward.
  EXPECT_EQ(read[0].sceneObject.Get(), &Object("Target"));
  EXPECT_EQ(read[1].sceneObject.Get(), Object("Target").GetComponent<ClassBind>());
  EXPECT_EQ(static_cast<int32_t>(read[2].fieldType), -1) << "an unknown kind is kept for the value pass to refuse";
  EXPECT_EQ(read[2].value, "12");

  // The whole list stays empty: one bad field discards every entry of its component, while Holder
  // in the same scene still loads.
  EXPECT_TRUE(Object("Broken").GetComponent<ClassBind>()->scriptsToBind.empty());
  EXPECT_EQ(world.Count("the settings of 'Broken"), 1) << "a wrong shape fails that component's settings only";
}

TEST_F(ClassBindData, ACloneCopiesTheEntriesAfreshWithReferencesIntoTheCopy) {
  auto& original = Engine::SceneObject::Create("Original");
  auto& child = Engine::SceneObject::Create("Child");
  child.GetTransform().SetParent(&original.GetTransform(), false);
  auto& outside = Engine::SceneObject::Create("Outside");
  auto& cb = original.AddComponent<ClassBind>();
  ClassData entry;
  entry.Added = true;
  entry.fields.resize(1);
  entry.fields[0].sceneObject = &child;
  entry.fields[0].engineObjectTypeList = {&child, &outside};
  cb.scriptsToBind.emplace_back(std::move(entry));
  // Run-time flags do not survive a copy, so Added is raised again on the stored entry itself.
  // Otherwise the check on the clone could pass with nothing to reset.
  cb.scriptsToBind[0]->Added = true;

  Engine::SceneObject& copy = Engine::SceneObject::Clone(original);
  ClassBind* copied = copy.GetComponent<ClassBind>();
  ASSERT_NE(copied, nullptr);
  const ClassData& data = *copied->scriptsToBind.at(0);
  EXPECT_FALSE(data.Added);
  Engine::Object* copiedChild = &copy.GetTransform().GetChild(0).Owner();
  // References inside the cloned tree are redirected to the copied child, while the one to
  // Outside, which is not part of the tree, keeps its target.
  EXPECT_EQ(data.fields[0].sceneObject.Get(), copiedChild);
  EXPECT_EQ(data.fields[0].engineObjectTypeList[0].Get(), copiedChild);
  EXPECT_EQ(data.fields[0].engineObjectTypeList[1].Get(), &outside);
}

}  // namespace
}  // namespace KavraTest
