// The small interface widgets: press scale, spin, tap particles, polygon, segmented circle, nested scroll
// views and the background scale.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene_manager.h"
#include "engine/transform.h"
#include "game/effects/background_adapter.h"
#include "game/effects/button_transition_scale.h"
#include "game/effects/circle_image.h"
#include "game/effects/click_hua_ban.h"
#include "game/effects/custom_scroll_rect.h"
#include "game/effects/my_ui_polygon.h"
#include "game/effects/rotate.h"
#include "ui/event_system.h"
#include "ui/image.h"
#include "ui/input.h"
#include "ui/particle_system.h"
#include "ui/raycaster.h"
#include "ui/ui_fixture.h"

namespace Kavra::Game::Testing {
namespace {

using Engine::Color32;
using Engine::SceneObject;
using Engine::Vector2;
using Engine::Vector3;
using Engine::UI::EventSystem;

// Supplies only a canvas; each test builds its own objects under it, or outside it where the
// widget needs none.
class WidgetTest : public Engine::UI::Testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas = &MakeCanvas();
  }
  SceneObject* canvas = nullptr;
};

TEST_F(WidgetTest, ThePressScaleShowsMinSizeWhilePressedAndMaxSizeAfter) {
  SceneObject& button = MakeBox("Button", *canvas, {}, {100, 100});
  // Gives the button a graphic for the pointer to hit.
  button.AddComponent<Engine::UI::Image>();
  // Set before the component is added, so the widget starts on an object whose scale is already 2
  // and not 1.
  button.GetTransform().SetLocalScale({2, 2, 2});
  button.AddComponent<ButtonTransition_Scale>();
  Step();
  const Vector2 at = CenterOf(button);
  struct Row {
    const char* what;
    std::function<void()> act;
    float scale;
  };
  // The rows run in order on one button, each starting from the state the previous one left. The
  // last never releases: moving 500 units away leaves the 100 × 100 box while still pressed, and
  // that alone must bring the scale back.
  const Row rows[] = {
      {"pressed", [&] { EventSystem::PointerDown(at); }, 1.7f},
      {"released", [&] { EventSystem::PointerUp(at); }, 2.0f},
      {"pressed again", [&] { EventSystem::PointerDown(at); }, 1.7f},
      {"left", [&] { EventSystem::PointerMove(at + Vector2(500, 500)); }, 2.0f},
  };
  for (const Row& row : rows) {
    row.act();
    // No Step() lies between the event and the check, so the scale has to change within the event
    // itself.
    EXPECT_EQ(button.GetTransform().LocalScale(), Vector3(row.scale, row.scale, row.scale)) << row.what;
  }
}

// Each 0.02 s frame adds 2 degrees about y, so the fifth ends at 10. The angle is checked after
// every frame, which also catches a turn that is right only in total; the tolerance allows for
// float rounding.
TEST_F(WidgetTest, RotateTurnsTwoDegreesPerFrameAtFiftyFramesPerSecond) {
  SceneObject& spinner = SceneObject::Create("Spinner");
  spinner.AddComponent<Rotate>();
  for (int frame = 1; frame <= 5; ++frame) {
    Step(0.02f);
    EXPECT_NEAR(spinner.GetTransform().EulerAngles().y, 2.0f * static_cast<float>(frame), 1e-3) << "frame " << frame;
  }
}

TEST_F(WidgetTest, TheFirstThreeTapsCopyTheParticleAndLaterOnesRestartThePooledCopiesInTurn) {
  SceneObject& particle = SceneObject::CreateDetached("TapParticle_HuaBan");
  particle.AddComponent<Engine::UI::ParticleSystem>();
  int loads = 0;
  // Replaces loading with a function that hands out the local object and counts its calls. It
  // captures locals by reference, so it has to be removed before the test returns.
  UI::ClickHuaBan::SetTemplateLoader([&](const std::string&) {
    ++loads;
    return &particle;
  });
  auto& taps = SceneObject::Create("Taps").AddComponent<UI::ClickHuaBan>();
  // One tap is a frame with the button down and a frame with it up. Without the second frame the
  // next tap would look like the same button still held, not a new press.
  auto tap = [&](Vector2 at) {
    Engine::UI::Input::SetPointerPosition(at);
    Engine::UI::Input::SetPrimaryButton(true);
    Step();
    Engine::UI::Input::SetPrimaryButton(false);
    Step();
  };
  const Vector2 points[] = {{10, 20}, {30, 40}, {50, 60}, {70, 80}, {90, 100}};
  // Only the first three points are used here, enough to fill the pool; the last two are kept for
  // the taps that reuse it.
  for (int i = 0; i < 3; ++i) tap(points[i]);
  ASSERT_EQ(taps._liziList.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SceneObject* copy = taps._liziList[i].Get();
    ASSERT_NE(copy, nullptr);
    // The copy stands at the pointer's own coordinates, with z at 0.
    EXPECT_EQ(copy->GetTransform().Position(), Vector3(points[i].x, points[i].y, 0));
    EXPECT_EQ(copy->GetScene(), Engine::SceneManager::Get().KeptScene()) << "kept across scene loads";
  }
  EXPECT_EQ(loads, 1) << "the template is loaded once";
  tap(points[3]);
  tap(points[4]);
  EXPECT_EQ(taps._liziList.size(), 3u);
  // The fourth tap takes copy 0 and the fifth copy 1, so copy key must now stand at points[3 +
  // key]. One stop and one play each also shows that the first tap, which made the copy, called
  // neither.
  for (int key : {0, 1}) {
    const auto* particles = taps._liziList[key].Get()->GetComponent<Engine::UI::ParticleSystem>();
    EXPECT_EQ(particles->Stops(), 1u) << key;
    EXPECT_EQ(particles->Plays(), 1u) << key;
    EXPECT_EQ(taps._liziList[key].Get()->GetTransform().Position(), Vector3(points[3 + key].x, points[3 + key].y, 0));
  }
  // Copy 2 would be next in turn, so it must still be untouched after five taps.
  EXPECT_EQ(taps._liziList[2].Get()->GetComponent<Engine::UI::ParticleSystem>()->Stops(), 0u);
  // The loader is static and would outlive the locals it refers to.
  UI::ClickHuaBan::SetTemplateLoader(nullptr);
}

// The radius is half the shorter side, 100 / 2 = 50, so the shape fits the rectangle. Six sides
// need seven quads of four vertices, 28 in all, since the ring is closed by a quad of its own.
TEST_F(WidgetTest, AFilledHexagonOnATwoHundredByHundredRectHasRadiusFifty) {
  SceneObject& shape = MakeBox("Polygon", *canvas, {}, {200, 100});
  auto& polygon = shape.AddComponent<MyUIPolygon>();
  EXPECT_EQ(polygon.sides, 3) << "after waking";
  polygon.DrawPolygon(6);
  Step();
  polygon.Rebuild();
  ASSERT_EQ(polygon.Vertices().size(), 4u * 7u) << "one quad per corner and one closing the ring";
  for (size_t q = 1; q < 7; ++q) {
    // In each group of four, offset 1 is a corner on the ring and offset 2 the inner end, which
    // falls on the centre when the polygon is filled.
    const Vector3 corner = polygon.Vertices()[q * 4 + 1].position;
    EXPECT_NEAR(std::hypot(corner.x, corner.y), 50.0f, 1e-3) << "corner " << q;
    EXPECT_EQ(polygon.Vertices()[q * 4 + 2].position, Vector3(0, 0, 0)) << "filled: the quads meet at the centre";
  }
  // Vertex 5 is offset 1 of quad 1, the corner at 240 degrees: 50 × cos 240 = -25 and 50 × sin 240
  // = -43.301.
  EXPECT_NEAR(polygon.Vertices()[5].position.x, -25.0f, 1e-3);
  EXPECT_NEAR(polygon.Vertices()[5].position.y, -43.301f, 1e-3);

  // With no sides there is no angle to step by, so the mesh must come out empty instead of
  // dividing by zero.
  polygon.DrawPolygon(0);
  polygon.Rebuild();
  EXPECT_TRUE(polygon.Vertices().empty());
  EXPECT_EQ(CountLogged(Engine::LogType::Error), 1u) << "no sides: nothing drawn, one error";
}

TEST_F(WidgetTest, ACircleImageColoursItsRingByPercentAndHitsOnlyInsideIt) {
  SceneObject& disc = MakeBox("Disc", *canvas, {}, {100, 100});
  auto& circle = disc.AddComponent<CircleImage>();
  circle.SetColor(Engine::Color::Red());
  // Four segments keep the mesh small enough to check by hand: one centre and five ring vertices,
  // the last closing the ring on the first, make 6; four triangles of three indices make 12.
  circle.segements = 4;
  circle.SetPercent(0.5f);
  circle.Rebuild();
  const auto& v = circle.Vertices();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(circle.Indices().size(), 12u) << "4 triangles";
  // Centre: grey lightened halfway to white, (255 - 60) × 0.5 = 97.5 rounded up.
  EXPECT_EQ(v[0].color, Color32(158, 158, 158, 255));
  // Half of four segments is two, and two segments are bounded by three ring vertices: 0 to 2 take
  // the image's red and 3 and 4 the grey of the unfilled part.
  for (size_t ring = 0; ring < 5; ++ring)
    EXPECT_EQ(v[ring + 1].color, ring < 3 ? Color32(255, 0, 0, 255) : Color32(60, 60, 60, 255)) << "ring " << ring;

  // A hundred segments bring the outline close to a true circle, which the hit points below are
  // chosen for.
  circle.segements = 100;
  // The segment count is a plain field, so writing it tells the graphic nothing; it has to be
  // marked dirty by hand before the rebuild.
  circle.SetAllDirty();
  circle.Rebuild();
  const Vector2 centre = CenterOf(disc);
  struct Row {
    Vector2 offset;
    bool hit;
  };
  // The radius is 50. (30, 30) lies 42.4 from the centre and hits, while (45, 45) lies 63.6 away
  // and misses although it is inside the 100 × 100 box. (-49, 0) is just within the edge, and (0,
  // 60) is outside the box as well.
  for (const Row& row :
       {Row{{0, 0}, true}, Row{{30, 30}, true}, Row{{45, 45}, false}, Row{{-49, 0}, true}, Row{{0, 60}, false}}) {
    bool hit = false;
    for (const auto& r : Engine::UI::Raycaster::RaycastAll(centre + row.offset))
      hit = hit || r.graphic.Get() == &circle;
    EXPECT_EQ(hit, row.hit) << row.offset.x << "," << row.offset.y;
  }
}

// The inner view lies under the pointer in both drags, so it has to decide by the drag's main
// direction whether to scroll itself or leave the drag to the view around it.
TEST_F(WidgetTest, ADragAcrossTheInnerScrollViewsDirectionMovesTheOuterOneOnly) {
  SceneObject& outerView = MakeBox("Outer", *canvas, {}, {800, 600});
  outerView.SetActive(false);  // the views take their directions when they wake, after these settings
  auto& outer = outerView.AddComponent<CustomScrollRect>();
  outer.horizontal = true;
  outer.vertical = false;
  // Twice as wide as its view and exactly as high, so the outer view has room to scroll sideways
  // only. The inner content below is 1200 high in a view of 400, which gives room vertically.
  SceneObject& outerContent = MakeBox("OuterContent", outerView, {}, {1600, 600});
  outer.SetContent(Engine::UI::UiTransformOf(outerContent));
  SceneObject& innerView = MakeBox("Inner", outerContent, {}, {400, 400});
  innerView.AddComponent<Engine::UI::Image>();
  auto& inner = innerView.AddComponent<CustomScrollRect>();
  inner.horizontal = false;
  inner.vertical = true;
  SceneObject& innerContent = MakeBox("InnerContent", innerView, {}, {400, 1200});
  inner.SetContent(Engine::UI::UiTransformOf(innerContent));
  outerView.SetActive(true);
  EXPECT_EQ(outer.GetDirection(), CustomScrollRect::Direction::Horizontal);
  EXPECT_EQ(inner.GetDirection(), CustomScrollRect::Direction::Vertical);
  const Vector2 at = CenterOf(innerView);
  const Vector2 outerBefore = Engine::UI::UiTransformOf(outerContent)->AnchoredPosition();
  EventSystem::Drag(at, at + Vector2(120, 10), 4);
  // Asks for more than 50 of the 120 units, so the check does not depend on how much of the drag
  // passes before scrolling begins.
  EXPECT_GT(Engine::UI::UiTransformOf(outerContent)->AnchoredPosition().x, outerBefore.x + 50)
      << "the outer view moved";
  // Compared exactly: even the 10 units of vertical movement in this drag must not reach the inner
  // content.
  EXPECT_EQ(Engine::UI::UiTransformOf(innerContent)->AnchoredPosition(), Vector2(0, 0)) << "the inner one did not";

  const Vector2 outerAfter = Engine::UI::UiTransformOf(outerContent)->AnchoredPosition();
  // Taken afresh, because the inner view sits on the outer content and has moved with it.
  const Vector2 at2 = CenterOf(innerView);
  EventSystem::Drag(at2, at2 + Vector2(10, 120), 4);
  EXPECT_GT(Engine::UI::UiTransformOf(innerContent)->AnchoredPosition().y, 50) << "a vertical drag is the inner view's";
  EXPECT_EQ(Engine::UI::UiTransformOf(outerContent)->AnchoredPosition(), outerAfter);
}

TEST_F(WidgetTest, TheBackgroundCoversTheReferenceResolution) {
  canvas->AddComponent<Engine::UI::CanvasScaler>().referenceResolution = {1920, 1080};
  SceneObject& background = MakeBox("Background", *canvas, {}, {2400, 1080});
  background.AddComponent<BackgroundAdapter>();
  Step();
  EXPECT_EQ(background.GetTransform().LocalScale(), Vector3(1.25f, 1.25f, 1.25f));

  // Created outside the canvas, so no scaler is found above it. Two frames are stepped to show
  // that the error is logged once and not on every frame.
  SceneObject& stray = SceneObject::Create("Stray");
  stray.AddComponent<BackgroundAdapter>();
  Step();
  Step();
  EXPECT_EQ(CountLogged(Engine::LogType::Error), 1u) << "no scaler: one error, no scale";
}

}  // namespace
}  // namespace Kavra::Game::Testing
