// The enumerations and numbered constants that C++ and the facades both spell out agree, name by name.

#include <gtest/gtest.h>

#include <map>

#include "bridge/clone_redirections.h"
#include "bridge/field_type.h"
#include "content/load_state.h"
#include "content/message_box.h"
#include "engine/log.h"
#include "engine/message.h"
#include "engine/scene_object.h"
#include "managed/glue/asset_kind.h"
#include "managed/glue/life_cycle_icalls.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/member.h"
#include "ui/graphic.h"

namespace Runtime::Testing {
namespace {

using Numbers = std::map<std::string, int64_t>;

// Takes the text and the value from the same token, so a table entry cannot pair a name with
// another enumerator's number. KAVRA_NUMBER(EventId, Ok) becomes {"Ok",
// static_cast<int64_t>(EventId::Ok)}. It fits only where both sides use the same name.
#define KAVRA_NUMBER(Scope, Name) \
  { #Name, static_cast < int64_t>(Scope::Name) }

// Pairs a managed enumeration's full name with its complete list of native names and values. The
// list must be complete because the test compares whole maps.
struct MirroredEnum {
  const char* managed;
  Numbers native;
};

TEST(MirroredNumbers, FacadeEnumerationsHaveTheNativeNamesAndValues) {
  using Kavra::Core::FieldType;
  using EventId = Kavra::Core::MessageBox::EventId;
  // FieldType must stay the first row, because the size check after the table reads enums[0]. A
  // new enumerator has to be added to its row here as well as to both declarations. The plus sign
  // in "Kavra.Core.MessageBox+EventId" is how the runtime writes a nested type.
  const std::vector<MirroredEnum> enums = {
      {"Kavra.Core.FieldType",
       {KAVRA_NUMBER(FieldType, Number), KAVRA_NUMBER(FieldType, String), KAVRA_NUMBER(FieldType, Bool),
        KAVRA_NUMBER(FieldType, SceneObject), KAVRA_NUMBER(FieldType, EngineComponent),
        KAVRA_NUMBER(FieldType, HotUpdateResource), KAVRA_NUMBER(FieldType, NotSupported),
        KAVRA_NUMBER(FieldType, PrimitiveTypeList), KAVRA_NUMBER(FieldType, EngineObjectTypeList),
        KAVRA_NUMBER(FieldType, Color), KAVRA_NUMBER(FieldType, Vector2), KAVRA_NUMBER(FieldType, Vector3),
        KAVRA_NUMBER(FieldType, Vector4), KAVRA_NUMBER(FieldType, Quaternion), KAVRA_NUMBER(FieldType, Matrix4x4),
        KAVRA_NUMBER(FieldType, Rect), KAVRA_NUMBER(FieldType, LayerMask), KAVRA_NUMBER(FieldType, Enum)}},
      {"Vessa.LoadState",
       {KAVRA_NUMBER(Vessa::LoadState, NoLoad), KAVRA_NUMBER(Vessa::LoadState, Loading),
        KAVRA_NUMBER(Vessa::LoadState, Finish)}},
      {"Kavra.Core.MessageBox+EventId", {KAVRA_NUMBER(EventId, Ok), KAVRA_NUMBER(EventId, No)}},
      {"Engine.LogType",
       {KAVRA_NUMBER(Engine::LogType, Error), KAVRA_NUMBER(Engine::LogType, Assert),
        KAVRA_NUMBER(Engine::LogType, Warning), KAVRA_NUMBER(Engine::LogType, Log),
        KAVRA_NUMBER(Engine::LogType, Exception)}},
      {"Engine.MessageReceiver",
       {KAVRA_NUMBER(Engine::MessageReceiver, Required), KAVRA_NUMBER(Engine::MessageReceiver, Optional)}},
      {"Engine.UI.CanvasUpdate",
       {KAVRA_NUMBER(Engine::UI::CanvasUpdate, Prelayout), KAVRA_NUMBER(Engine::UI::CanvasUpdate, Layout),
        KAVRA_NUMBER(Engine::UI::CanvasUpdate, PostLayout), KAVRA_NUMBER(Engine::UI::CanvasUpdate, PreRender),
        KAVRA_NUMBER(Engine::UI::CanvasUpdate, LatePreRender)}},
  };
  // The field-type numbers are stored in scene files: the native table must list every one.
  ASSERT_EQ(enums[0].native.size(), static_cast<std::size_t>(Kavra::Core::kFieldTypeCount));

  auto domain = Domain::Create("mirrored-enums");
  for (const MirroredEnum& e : enums) {
    SCOPED_TRACE(e.managed);
    Class* klass = domain->FindClass(e.managed);
    // Ends the test on a missing type, because klass is dereferenced next.
    ASSERT_NE(klass, nullptr);
    ASSERT_TRUE(klass->IsEnum());
    Numbers managed;
    // Keyed by name, so the order of declaration does not matter, and two names sharing one number
    // remain separate entries.
    for (const EnumEntry& entry : klass->EnumEntries()) managed[entry.name] = entry.value;
    // Comparing the maps works in both directions: a name missing, added or renumbered on either
    // side fails.
    EXPECT_EQ(managed, e.native);
  }
}

// Lists only the constants to check, unlike MirroredEnum, which must be complete.
struct MirroredConstants {
  const char* managed;
  Numbers native;  // constants of the class; it may declare others
};

TEST(MirroredNumbers, FacadeConstantsHaveTheNativeValues) {
  using Kavra::Core::CloneRedirections::CloneShape;
  using Kavra::Facade::AssetKind;
  using Kavra::Facade::LifeCycleList;
  using Spread = Engine::SceneObject::Spread;
  // The Engine.Internal.Redirected rows are written by hand because the managed names carry a
  // prefix that the native ones lack, such as SpreadUp for Spread::Up, and the macro would look
  // for plain Up.
  const std::vector<MirroredConstants> constants = {
      {"Kavra.Core.LifeCycleMgr",
       {KAVRA_NUMBER(LifeCycleList, Awake), KAVRA_NUMBER(LifeCycleList, Enable), KAVRA_NUMBER(LifeCycleList, Start),
        KAVRA_NUMBER(LifeCycleList, Fixed), KAVRA_NUMBER(LifeCycleList, Update), KAVRA_NUMBER(LifeCycleList, Late)}},
      {"Engine.Internal.Redirected",
       {{"SpreadSelf", static_cast<int64_t>(Spread::Self)},
        {"SpreadUp", static_cast<int64_t>(Spread::Up)},
        {"SpreadDown", static_cast<int64_t>(Spread::Down)},
        {"CloneUnsupported", CloneShape::Unsupported},
        {"CloneSource", CloneShape::Source},
        {"CloneParent", CloneShape::Parent},
        {"CloneParentFlag", CloneShape::ParentFlag},
        {"ClonePlaced", CloneShape::Placed},
        {"ClonePlacedParent", CloneShape::PlacedParent}}},
      {"Vessa.AssetKind",
       {KAVRA_NUMBER(AssetKind, Any), KAVRA_NUMBER(AssetKind, TextFile), KAVRA_NUMBER(AssetKind, Template),
        KAVRA_NUMBER(AssetKind, Shader)}},
  };
  auto domain = Domain::Create("mirrored-constants");
  for (const MirroredConstants& c : constants) {
    SCOPED_TRACE(c.managed);
    Class* klass = domain->FindClass(c.managed);
    // Only existence is required here. These are classes holding constants, so there is no IsEnum
    // check as in the test above.
    ASSERT_NE(klass, nullptr);
    // Looks up each native name on the managed side only, so a constant that exists just in the
    // facade goes unnoticed.
    for (const auto& [name, value] : c.native) {
      Field* field = klass->FindField(name);
      ASSERT_NE(field, nullptr) << name;
      // A literal is a compile-time constant whose value the compiler copies into the code that
      // uses it. A static field with the same number would pass the value check but fail this one.
      EXPECT_TRUE(field->IsLiteral()) << name;
      // A literal belongs to the type, so an empty ObjectRef serves as the instance. The field is
      // read as 32 bits and widened for the comparison with the 64-bit native value.
      EXPECT_EQ(field->GetValue<int32_t>(ObjectRef()), value) << name;
    }
  }
}

#undef KAVRA_NUMBER

}  // namespace
}  // namespace Runtime::Testing
