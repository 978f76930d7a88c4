// The tutorial masks' and the polygon's operations as game code calls them on their managed faces.

#include <gtest/gtest.h>

#include "engine/engine_fixture.h"
#include "game/effects/effect_registration.h"
#include "game/effects/guide_masks.h"
#include "game/effects/my_ui_polygon.h"
#include "game/effects/new_player_masks.h"
#include "game_managed/game_facade.h"
#include "managed/glue/engine_object_faces.h"
#include "runtime/member.h"
#include "ui/canvas.h"
#include "ui/input.h"
#include "ui/raycaster.h"
#include "ui/ui_registration.h"
#include "ui/ui_transform.h"

namespace KavraGameTest {
namespace {

using Engine::SceneObject;
using Engine::Vector2;

class EffectsFacade : public Engine::Testing::EngineTest {
 protected:
  // State left by an earlier test is cleared before the component types are registered and the
  // canvas is built.
  void SetUp() override {
    EngineTest::SetUp();
    Engine::UI::ResetUiState();
    Engine::UI::RegisterUiComponents();
    Kavra::Game::RegisterEffectComponents();
    canvas = &Engine::UI::CreateUiObject("Canvas");
    canvas->AddComponent<Engine::UI::Canvas>();
  }
  void TearDown() override {
    Engine::UI::ResetUiState();
    EngineTest::TearDown();
  }
  // The offset is measured from the canvas centre, while Taken() expects screen points.
  SceneObject& Box(const char* name, Vector2 offset, Vector2 size) {
    SceneObject& o = Engine::UI::CreateUiObject(name, &canvas->GetTransform());
    Engine::UI::UiTransformOf(o)->SetSizeDelta(size);
    Engine::UI::UiTransformOf(o)->SetAnchoredPosition(offset);
    return o;
  }
  // Wraps a native component or transform in its managed object within this game's domain, the
  // form in which game code receives its arguments.
  Runtime::ObjectRef Face(Engine::Object* object) { return Kavra::Facade::EngineObjectFace(game.Domain(), object); }
  // Looks for the overlay among all hits, not just the front one, so the other boxes cannot hide
  // it. The raycast also consults the mask, so a call can run its callback.
  bool Taken(const SceneObject& overlay, Vector2 point) const {
    for (const auto& hit : Engine::UI::Raycaster::RaycastAll(point))
      if (hit.object.Get() == &overlay) return true;
    return false;
  }

  // A member, so it is constructed before SetUp() and destroyed only after TearDown() has cleared
  // the interface.
  GameCode game;
  SceneObject* canvas = nullptr;
};

TEST_F(EffectsFacade, GameCodeCutsTheGuideHoleAndItsCallbackRunsOnARelease) {
  SceneObject& overlay = Box("Overlay", {}, {1920, 1080});
  auto& mask = overlay.AddComponent<Kavra::Game::GuideOutMask>();
  SceneObject& target = Box("Target", {200, 100}, {300, 150});
  SceneObject& size = Box("Size", {200, 100}, {600, 300});
  // The target's centre on a 1920 × 1080 screen: 960 + 200 = 1160 and 540 + 100 = 640.
  const Vector2 inHole{1160, 640};
  EXPECT_EQ(game.Text("HotUpdateScripts.Effects.EffectUse", "Guide",
                      {Face(&mask), Face(&target.GetTransform()), Face(&size.GetTransform())}),
            "hole around Target");
  EXPECT_FALSE(Taken(overlay, inHole));
  Engine::UI::Input::SetPrimaryButton(true);
  Step();
  Engine::UI::Input::SetPrimaryButton(false);
  // Called for its effect, with the result dropped: the raycast makes the mask look at the button.
  // No Step() comes between, so the release of the line above is still fresh when it does.
  Taken(overlay, inHole);
  // Reads the game code's own counter by reflection; the empty reference stands in for an object,
  // as the field is static. Exactly 1 means that the earlier raycast, made before the press, did
  // not count.
  EXPECT_EQ(game.Domain().FindClass("HotUpdateScripts.Effects.EffectUse")->FindField("taps")->GetValue<int32_t>({}), 1);
  game.Call("HotUpdateScripts.Effects.EffectUse", "GuideClear", {Face(&mask)});
  EXPECT_TRUE(Taken(overlay, inHole)) << "the hole is gone";
}

TEST_F(EffectsFacade, GameCodeStepsTheNewPlayerMaskThroughItsStates) {
  SceneObject& overlay = Box("Overlay", {}, {1920, 1080});
  auto& mask = overlay.AddComponent<Kavra::Game::NewPlayerOutMask>();
  SceneObject& target = Box("Target", {200, 100}, {300, 150});
  // The target spans x from 1010 to 1310 and y from 565 to 715, so the first point is its centre
  // and the second is well clear of it.
  const Vector2 inHole{1160, 640}, outside{100, 100};
  struct Row {
    int step;
    bool inHoleTaken, outsideTaken;
  };
  // One mask goes through the steps in order: at 0 only the hole lets input through, at 1
  // everything passes, and at 2 the overlay takes both points, the former hole included.
  for (const Row& row : {Row{0, false, true}, Row{1, false, false}, Row{2, true, true}}) {
    game.Call("HotUpdateScripts.Effects.EffectUse", "NewPlayer", {Face(&mask), Face(&target.GetTransform()), row.step});
    EXPECT_EQ(Taken(overlay, inHole), row.inHoleTaken) << "step " << row.step;
    EXPECT_EQ(Taken(overlay, outside), row.outsideTaken) << "step " << row.step;
  }
}

TEST_F(EffectsFacade, GameCodeDrawsThePolygonInItsThreeForms) {
  SceneObject& shape = Box("Polygon", {}, {200, 100});
  auto& polygon = shape.AddComponent<Kavra::Game::MyUIPolygon>();
  struct Row {
    int form;
    int sides;
    std::vector<float> distances;
    float rotation;
  };
  // Each list of distances has one entry more than the polygon has sides, the extra one being for
  // the point that closes the ring: 7 for 6 sides, 5 for 4, 4 for 3. All forms are drawn on the
  // same polygon, so each must replace the previous list and not add to it.
  for (const Row& row :
       {Row{0, 6, {1, 1, 1, 1, 1, 1, 0}, 0}, Row{1, 4, {1, 0.5f, 1, 0.5f, 1}, 0}, Row{2, 3, {1, 1, 1, 1}, 90}}) {
    EXPECT_EQ(game.Text("HotUpdateScripts.Effects.EffectUse", "Polygon", {Face(&polygon), row.form}),
              "drawn " + std::to_string(row.form) + ", null refused");
    EXPECT_EQ(polygon.sides, row.sides);
    EXPECT_EQ(polygon.VerticesDistances, row.distances);
    EXPECT_EQ(polygon.rotation, row.rotation);
  }
}

}  // namespace
}  // namespace KavraGameTest
