// The guide-mask graphic adaptor: which of its 35 members reach managed code, and that a hosted mask stays a
// working graphic.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "adaptors/my_guide_out_mask_adapter.h"
#include "adaptors/ui_adaptor_fixture.h"
#include "bridge/adaptor_factories.h"
#include "managed/glue/engine_object_faces.h"
#include "runtime/member.h"
#include "runtime/method.h"
#include "ui/raycaster.h"

namespace Kavra::Adaptors::Testing {
namespace {

using Engine::Color;
using Engine::Vector2;
using MaskAdapter = ProjectAdapter::MyGuideOutMaskAdapter::Adapter;
using Member = ProjectAdapter::MyGuideOutMaskAdapter::Member;

// The helpers share the fixture's domain and canvas. Mask hosts a managed class the way the
// factory would choose it, and MaskHit asks the real raycaster instead of calling the adaptor
// directly.
class GuideMaskAdapterTest : public UiAdaptorTest {
 protected:
  // A mask over the whole screen, on top of everything else, hosting `klass`.
  MaskAdapter& Mask(const std::string& klass) {
    Engine::SceneObject& object = Engine::UI::CreateUiObject("Mask", &canvas->GetTransform());
    Engine::UI::UiTransformOf(object)->SetSizeDelta({1920, 1080});
    auto made = Core::AdaptorFactories::Make(*domain, Type(klass));
    // The method returns a reference, so a fatal assertion cannot be used here. If the type is
    // wrong, this check reports it and the reference cast on the next line then throws
    // std::bad_cast, which ends the test.
    EXPECT_NE(dynamic_cast<MaskAdapter*>(made.get()), nullptr) << "the registration names the guide-mask adaptor";
    // Ownership of the adaptor passes to the scene object here; the returned reference is valid
    // only as long as that object keeps the component.
    auto& mask = dynamic_cast<MaskAdapter&>(object.AddComponent(std::move(made)));
    // Binding has to come before the wake-up: the wake-up runs the managed Awake, and an unbound
    // adaptor has nothing to wake.
    mask.BindHot(domain.get(), New(klass));
    mask.WakeUp();
    return mask;
  }
  bool MaskHit(Vector2 point) const {
    // The raycaster may return several graphics for one point, so each hit is examined and the
    // mask counts wherever it stands in the list.
    for (const auto& hit : Engine::UI::Raycaster::RaycastAll(point))
      if (dynamic_cast<MaskAdapter*>(hit.graphic.Get()) != nullptr) return true;
    return false;
  }
};

TEST_F(GuideMaskAdapterTest, EveryForwardedMemberReachesItsManagedOverride) {
  MaskAdapter& mask = Mask("HotUpdateScripts.MaskAll");
  Take();
  using Engine::UI::CanvasUpdate;
  // A row ties together the member's number for the override query, the line its managed override
  // traces, and the native call that should lead there. Return values are checked inside the call
  // itself.
  struct Row {
    Member member;
    const char* traced;
    std::function<void(MaskAdapter&)> call;
  };
  // The traced text often contains an argument, so a row also shows that values cross the boundary
  // intact. The arguments within one call differ, which makes a mix-up of fields visible.
  const Row rows[] = {
      {Member::KIsRaycastLocationValid, "KIsRaycastLocationValid",
       [](MaskAdapter& m) {
         EXPECT_TRUE(m.KIsRaycastLocationValid({1, 2}, nullptr));
       }},
      {Member::GetModifiedMaterial, "GetModifiedMaterial base",
       [](MaskAdapter& m) { EXPECT_EQ(m.GetModifiedMaterial("base"), "modified"); }},
      {Member::Cull, "Cull 10 True",
       [](MaskAdapter& m) {
         // The traced 10 is the third number of the rectangle, while the clip rectangle row traces
         // its fourth, 20. Together the two rows cover both size fields and both values of the
         // flag.
         m.Cull({0, 0, 10, 20}, true);
       }},
      {Member::SetClipRect, "SetClipRect 20 False",
       [](MaskAdapter& m) {
         m.SetClipRect({0, 0, 10, 20}, false);
       }},
      {Member::SetClipSoftness, "SetClipSoftness 3",
       [](MaskAdapter& m) {
         // Only the first component, 3, appears in the traced line; the 4 is there so that swapped
         // components would show.
         m.SetClipSoftness({3, 4});
       }},
      {Member::RecalculateClipping, "RecalculateClipping", [](MaskAdapter& m) { m.RecalculateClipping(); }},
      {Member::RecalculateMasking, "RecalculateMasking", [](MaskAdapter& m) { m.RecalculateMasking(); }},
      {Member::GetColor, "get_color", [](MaskAdapter& m) { EXPECT_EQ(m.GetColor(), Color(0, 0, 1, 1)); }},
      {Member::SetColor, "set_color 1", [](MaskAdapter& m) { m.SetColor(Color(1, 0, 0, 1)); }},
      {Member::GetRaycastTarget, "get_raycastTarget", [](MaskAdapter& m) { EXPECT_FALSE(m.RaycastTarget()); }},
      {Member::SetRaycastTarget, "set_raycastTarget True", [](MaskAdapter& m) { m.SetRaycastTarget(true); }},
      {Member::SetAllDirty, "SetAllDirty", [](MaskAdapter& m) { m.SetAllDirty(); }},
      {Member::SetLayoutDirty, "SetLayoutDirty", [](MaskAdapter& m) { m.SetLayoutDirty(); }},
      {Member::SetVerticesDirty, "SetVerticesDirty", [](MaskAdapter& m) { m.SetVerticesDirty(); }},
      {Member::SetMaterialDirty, "SetMaterialDirty", [](MaskAdapter& m) { m.SetMaterialDirty(); }},
      {Member::GetDefaultMaterial, "get_defaultMaterial",
       [](MaskAdapter& m) { EXPECT_EQ(m.DefaultMaterial(), "managed default"); }},
      {Member::GetMaterial, "get_material", [](MaskAdapter& m) { EXPECT_EQ(m.Material(), "managed"); }},
      {Member::SetMaterial, "set_material glow", [](MaskAdapter& m) { m.SetMaterial("glow"); }},
      {Member::GetMaterialForRendering, "get_materialForRendering",
       [](MaskAdapter& m) { EXPECT_EQ(m.MaterialForRendering(), "rendered"); }},
      {Member::GetMainTexture, "get_mainTexture",
       [](MaskAdapter& m) { EXPECT_EQ(m.MainTexture(), "managed texture"); }},
      {Member::OnCullingChanged, "OnCullingChanged", [](MaskAdapter& m) { m.OnCullingChanged(); }},
      {Member::Rebuild, "Rebuild PreRender", [](MaskAdapter& m) { m.Rebuild(CanvasUpdate::PreRender); }},
      {Member::LayoutComplete, "LayoutComplete", [](MaskAdapter& m) { m.LayoutComplete(); }},
      {Member::GraphicUpdateComplete, "GraphicUpdateComplete", [](MaskAdapter& m) { m.GraphicUpdateComplete(); }},
      {Member::UpdateMaterial, "UpdateMaterial", [](MaskAdapter& m) { m.UpdateMaterial(); }},
      {Member::UpdateGeometry, "UpdateGeometry", [](MaskAdapter& m) { m.UpdateGeometry(); }},
      {Member::SetNativeSize, "SetNativeSize", [](MaskAdapter& m) { m.SetNativeSize(); }},
      {Member::Raycast, "Raycast 7",
       [](MaskAdapter& m) {
         // The override's answer is false and it traces 7, the x of the point, so this row checks
         // both the argument and the result.
         EXPECT_FALSE(m.Raycast({7, 8}, nullptr));
       }},
      {Member::CrossFadeColor, "CrossFadeColor 2",
       [](MaskAdapter& m) { m.CrossFadeColor(Color::White(), 2, false, true); }},
      {Member::CrossFadeColorRgb, "CrossFadeColor rgb False",
       [](MaskAdapter& m) { m.CrossFadeColor(Color::White(), 2, false, true, false); }},
      {Member::CrossFadeAlpha, "CrossFadeAlpha 0.5", [](MaskAdapter& m) { m.CrossFadeAlpha(0.5f, 1, false); }},
      {Member::IsActive, "IsActive", [](MaskAdapter& m) { EXPECT_TRUE(m.IsActive()); }},
      {Member::GetTransform, "get_transform",
       [](MaskAdapter& m) { EXPECT_EQ(&m.TransformMember(), &m.GetTransform()); }},
      {Member::GetSceneObject, "get_sceneObject",
       [](MaskAdapter& m) { EXPECT_EQ(&m.SceneObjectMember(), &m.Owner()); }},
  };
  // A member added to the adaptor without a row here stops the build. The check compares numbers
  // only, so a row listed twice in place of another would still compile.
  static_assert(std::size(rows) == ProjectAdapter::MyGuideOutMaskAdapter::kMemberCount - 1,
                "every member but the mesh step, which UpdateGeometry's override keeps from running");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.traced);
    EXPECT_TRUE(mask.Overrides(row.member));
    // Clearing the trace for each row keeps a line left by the previous member, or by the override
    // query, from being taken for this one's.
    Take();
    row.call(mask);
    // Comparing with a list of exactly one line also shows that the call ran its override once and
    // set off no other traced override on the way.
    EXPECT_EQ(Take(), Lines{row.traced});
  }
  // The mesh step has no row, so it is only asked whether the override is known; it is not called
  // here.
  EXPECT_TRUE(mask.Overrides(Member::OnPopulateMesh));
  EXPECT_EQ(CountLogged(Engine::LogType::Exception), 0u);
}

TEST_F(GuideMaskAdapterTest, AnOverrideOfOnlyTheRaycastLocationTestDecidesEveryLocation) {
  MaskAdapter& mask = Mask("HotUpdateScripts.MaskOnlyRaycast");
  struct Row {
    Vector2 point;
    bool hit;
  };
  // The mask is 1920 wide, so its middle lies at x = 960. The points at 959 and 961 pin the
  // override's border to within a step on either side, and the low and middle y values show that
  // height does not matter there.
  for (const Row& row : {Row{{100, 500}, true}, Row{{959, 10}, true}, Row{{1500, 500}, false}, Row{{961, 10}, false},
                         Row{{100, 1000}, false} /* the override asks the base, which refuses */}) {
    SCOPED_TRACE(testing::Message() << row.point.x << "," << row.point.y);
    EXPECT_EQ(MaskHit(row.point), row.hit);
  }
  // The loop begins at 1 to leave out value 0, the one member this class overrides. The message
  // adds 1 so that members are counted from one when a check fails.
  for (int i = 1; i < ProjectAdapter::MyGuideOutMaskAdapter::kMemberCount; ++i)
    EXPECT_FALSE(mask.Overrides(static_cast<Member>(i))) << "member " << i + 1;
  // Members without an override must still answer from the native graphic, so the colour and
  // material are the untouched defaults.
  EXPECT_EQ(mask.GetColor(), Color::White());
  EXPECT_EQ(mask.Material(), Engine::UI::Graphic::kDefaultMaterial);
}

TEST_F(GuideMaskAdapterTest, WithoutOverridesTheMaskBehavesNativeAndWakesOnItsOwnObject) {
  MaskAdapter& mask = Mask("HotUpdateScripts.MaskPlain");
  // The line ends in the name of the scene object the mask was placed on, which shows that the
  // managed Awake sees its own host. It is already there before any frame has run.
  EXPECT_EQ(Take(), Lines{"mask.awake Mask"});
  Frame();
  EXPECT_EQ(Take(), (Lines{}));
  // Points left, right and at the exact centre are all refused, so the halves seen with the
  // raycast override come from that override and not from the native graphic.
  for (Vector2 point : {Vector2(100, 500), Vector2(1500, 500), Vector2(960, 540)}) EXPECT_FALSE(MaskHit(point));
  EXPECT_EQ(&mask.SceneObjectMember(), &mask.Owner());
  EXPECT_EQ(&mask.TransformMember(), &mask.GetTransform());
  EXPECT_EQ(mgr->GetCounts().update, 1u);
}

TEST_F(GuideMaskAdapterTest, TheWakeUpWaitsForTheSceneObjectTheClassDeclares) {
  Engine::SceneObject& gate = Box("Gate");
  // The gate must be inactive, and stored in the holder below, before the mask is created, because
  // Mask wakes the component at once and would otherwise find nothing to wait for.
  gate.SetActive(false);
  Runtime::Class& gated = Type("HotUpdateScripts.MaskGated");
  // The field is read without an instance, so it is a static one. The holder it contains is shared
  // by the class, which lets the test set the scene object before any instance exists.
  Runtime::ObjectRef holder = gated.FindField("gate")->Get({});
  Type("HotUpdateScripts.SceneObjectHolder")
      .FindField("value")
      ->Set(holder, Kavra::Facade::EngineObjectFace(*domain, &gate));
  MaskAdapter& mask = Mask("HotUpdateScripts.MaskGated");
  // The component sits on the object named Mask, yet the overridden member answers with the gate.
  // It is therefore the gate's active state that decides when the wake-up happens.
  EXPECT_EQ(&mask.SceneObjectMember(), &gate);
  EXPECT_EQ(Frame(), Lines{}) << "its declared object is inactive";
  gate.SetActive(true);
  EXPECT_EQ(Frame(), Lines{"gated.awake"});
  // The holder is reached through a static field and outlives this mask, so it is emptied to keep
  // it from holding on to the gate.
  Type("HotUpdateScripts.SceneObjectHolder").FindField("value")->Set(holder, nullptr);
}

TEST_F(GuideMaskAdapterTest, AnOverrideOfOnlyTheColourGetterLeavesTheNativeSetterStoring) {
  MaskAdapter& mask = Mask("HotUpdateScripts.MaskColourGetter");
  mask.SetColor(Color(1, 0, 0, 1));
  EXPECT_EQ(mask.GetColor(), Color(0, 1, 0, 1)) << "the managed getter answers";
  // The qualified name bypasses virtual dispatch and reads the native field directly. The
  // unqualified call above gives the managed green, this one the red that was set.
  EXPECT_EQ(mask.Engine::UI::Graphic::GetColor(), Color(1, 0, 0, 1)) << "the native setter stored";
  Runtime::ObjectRef stored =
      Type("HotUpdateScripts.MaskColourGetter").FindMethod("Stored", 0)->Invoke(mask.HotInstance());
  EXPECT_EQ(stored.Unbox<Color>(), Color(1, 0, 0, 1)) << "the facade's base getter reads the native colour";
  // Only the outer Rebuild is called without virtual dispatch. The colour lookup inside it is
  // still virtual, which is how the managed green reaches the vertices although red is stored.
  mask.Engine::UI::Graphic::Rebuild();
  // The assertion is fatal because the next line reads element 0, which would not exist in an
  // empty mesh.
  ASSERT_FALSE(mask.Vertices().empty());
  EXPECT_EQ(mask.Vertices()[0].color, Color(0, 1, 0, 1)) << "the mesh takes the colour the managed getter gives";
}

TEST_F(GuideMaskAdapterTest, AManagedMeshStepFillsTheMeshOnlyDuringTheRebuild) {
  MaskAdapter& mask = Mask("HotUpdateScripts.MaskMesh");
  // The late rebuild of a graphic keeps running on the hosted mask.
  EXPECT_EQ(Frame(), Lines{"mesh 5 6"});
  ASSERT_EQ(mask.Vertices().size(), 5u);
  EXPECT_EQ(mask.Vertices()[0].position, Engine::Vector3(1, 2, 0));
  EXPECT_EQ(mask.Vertices()[0].color, Color(1, 0, 0, 1));
  // The managed class has kept the mesh helper from the rebuild and tries it again afterwards. The
  // failure comes back as the name of the exception in the returned text, so Invoke itself does
  // not throw.
  Runtime::ObjectRef late = Type("HotUpdateScripts.MaskMesh").FindMethod("UseKept", 0)->Invoke(mask.HotInstance());
  EXPECT_EQ(late.Utf8(), "InvalidOperationException");

  // The number of builds so far is taken as a base, so the check at the end measures only the
  // rebuild caused by switching the component off and on, which must be exactly one.
  const uint64_t builds = mask.GeometryBuilds();
  mask.SetEnabled(false);
  mask.SetEnabled(true);
  EXPECT_TRUE(mask.IsVerticesDirty()) << "the graphic's own enable step marks it dirty";
  Frame();
  EXPECT_EQ(mask.GeometryBuilds(), builds + 1);
}

}  // namespace
}  // namespace Kavra::Adaptors::Testing
