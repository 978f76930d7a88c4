// Screen points seen through an orthographic camera: where they land in the world and in a rect.

#include <gtest/gtest.h>

#include "engine/render/render_components.h"
#include "ui/rect_geometry.h"
#include "ui/ui_fixture.h"

namespace Engine::UI::Testing {
namespace {

// The default screen is 1920 × 1080: a camera of orthographic size 5 shows 108 pixels per world unit.
TEST_F(UiTest, AnOrthographicCameraMapsScreenPointsIntoTheWorldAndOntoRects) {
  SceneObject& view = SceneObject::Create("Main Camera");
  view.GetTransform().SetPosition({0, 0, -10});
  Camera& camera = view.AddComponent<Camera>();
  struct Row {
    Vector2 screen;
    Vector3 world;
  };
  for (const Row& row :
       {Row{{960, 540}, {0, 0, -10}}, Row{{1068, 648}, {1, 1, -10}}, Row{{0, 0}, {-8.8889f, -5, -10}}}) {
    const Vector3 world = ScreenToWorldPoint(&camera, row.screen);
    EXPECT_NEAR(world.x, row.world.x, 1e-3) << row.screen.x;
    EXPECT_NEAR(world.y, row.world.y, 1e-3) << row.screen.y;
    EXPECT_NEAR(world.z, row.world.z, 1e-3);
  }
  EXPECT_EQ(ScreenToWorldPoint(nullptr, {5, 6}), Vector3(5, 6, 0)) << "no camera: the overlay case";

  // A 2 × 2 unit rect centred at world (1, 1, 0).
  SceneObject& board = CreateUiObject("Board");
  UiTransform& rect = *UiTransformOf(board);
  rect.SetSizeDelta({2, 2});
  rect.SetPosition({1, 1, 0});
  Vector2 local;
  ASSERT_TRUE(ScreenPointToLocal(rect, {1068, 648}, &camera, local));
  EXPECT_NEAR(local.x, 0, 1e-3);
  EXPECT_NEAR(local.y, 0, 1e-3);
  EXPECT_TRUE(ContainsScreenPoint(rect, {1100, 600}, &camera));
  EXPECT_FALSE(ContainsScreenPoint(rect, {900, 540}, &camera));
  EXPECT_FALSE(ContainsScreenPoint(rect, {1100, 600}, nullptr)) << "as an overlay the rect is two pixels wide";

  camera.orthographic = false;
  ScreenToWorldPoint(&camera, {1, 1});
  ScreenToWorldPoint(&camera, {2, 2});
  EXPECT_EQ(CountLogged(LogType::Error), 1u);
}

}  // namespace
}  // namespace Engine::UI::Testing
