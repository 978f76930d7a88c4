/*
 * Checks where rectangles end up when anchors, pivot, size and position are combined, both in an
 * object's own space and on the screen. Each test builds a root canvas, changes some transforms
 * and reads the result straight back without stepping a frame, so the geometry has to be up to
 * date whenever it is asked for. The screen numbers assume the 1920×1080 screen a test starts
 * with.
 */
#include <gtest/gtest.h>

#include "ui/screen.h"
#include "ui_fixture.h"

namespace Engine::UI::Testing {
namespace {

using GeometryTest = UiTest;

struct RectCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
  Rect local;        // GetRect()
  Vector2 worldMin;  // bottom-left corner on the screen, parent 400×200 with its bottom-left at (100, 50)
};

TEST_F(GeometryTest, RectsFollowAnchorsPivotAndSize) {
  // The size is the anchor span plus sizeDelta, and the local rect is measured from the pivot. For
  // "stretched with margins" the span is 400×200, so (-20, -10) leaves 380×190; half of that lies
  // left of and below the central pivot, giving (-190, -95), and from the parent's centre (300,
  // 150) the corner lands on (110, 55).
  const RectCase cases[] = {
      {"centred box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {40, 20}, {0, 0}, {-20, -10, 40, 20}, {280, 140}},
      {"bottom-left pinned", {0, 0}, {0, 0}, {0, 0}, {40, 20}, {5, 6}, {0, 0, 40, 20}, {105, 56}},
      {"top-right pivot", {1, 1}, {1, 1}, {1, 1}, {40, 20}, {0, 0}, {-40, -20, 40, 20}, {460, 230}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -10}, {0, 0}, {-190, -95, 380, 190}, {110, 55}},
      {"stretched across, pinned low", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 10}, {-200, 0, 400, 30}, {100, 60}},
  };
  SceneObject& canvas = MakeCanvas();
  SceneObject& parent = MakeBox("Parent", canvas, {}, {400, 200});
  UiTransformOf(parent)->SetPosition({300, 150, 0});  // bottom-left at (100, 50)
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& o = CreateUiObject(c.name, &parent.GetTransform());
    UiTransform& t = *UiTransformOf(o);
    t.SetAnchors(c.anchorMin, c.anchorMax);
    t.SetPivot(c.pivot);
    t.SetSizeDelta(c.sizeDelta);
    t.SetAnchoredPosition(c.anchoredPosition);
    EXPECT_EQ(t.GetRect(), c.local);
    Vector3 corners[4];
    t.GetWorldCorners(corners);
    EXPECT_EQ(Vector2(corners[0]), c.worldMin);
    // Adding the unrotated local size is enough here because neither the parent nor the child is
    // rotated or scaled.
    EXPECT_EQ(Vector2(corners[2]), c.worldMin + c.local.Size());
    EXPECT_EQ(t.AnchoredPosition(), c.anchoredPosition);
  }
}

TEST_F(GeometryTest, ResizingAParentKeepsChildrenAtTheirAnchors) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& panel = MakeBox("Panel", canvas, {}, {400, 200});
  SceneObject& corner = CreateUiObject("Corner", &panel.GetTransform());
  UiTransform& c = *UiTransformOf(corner);
  c.SetAnchors({1, 1}, {1, 1});
  c.SetSizeDelta({10, 10});
  c.SetAnchoredPosition({-5, -5});
  SceneObject& fill = CreateUiObject("Fill", &panel.GetTransform());
  UiTransformOf(fill)->SetAnchors({0, 0}, {1, 1});
  UiTransformOf(fill)->SetSizeDelta({0, 0});

  UiTransformOf(panel)->SetSizeDelta({600, 300});
  EXPECT_EQ(c.AnchoredPosition(), Vector2(-5, -5));
  // The panel's top-right corner moves from (200, 100) to (300, 150) about its centre, and the
  // offset of -5 gives (295, 145).
  EXPECT_EQ(Vector2(c.LocalPosition()), Vector2(295, 145)) << "still 5 px in from the top-right corner";
  EXPECT_EQ(UiTransformOf(fill)->GetRect(), Rect(-300, -150, 600, 300));
}

TEST_F(GeometryTest, RootCanvasCoversTheScreenAndFollowsItsSize) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& fill = CreateUiObject("Fill", &canvas.GetTransform());
  UiTransformOf(fill)->SetAnchors({0, 0}, {1, 1});
  UiTransformOf(fill)->SetSizeDelta({0, 0});
  Vector3 corners[4];
  UiTransformOf(fill)->GetWorldCorners(corners);
  EXPECT_EQ(Vector2(corners[0]), Vector2(0, 0));
  EXPECT_EQ(Vector2(corners[2]), Vector2(1920, 1080));

  Screen::SetSize(800, 600);
  UiTransformOf(fill)->GetWorldCorners(corners);
  EXPECT_EQ(Vector2(corners[2]), Vector2(800, 600));
  // The upper bounds are exclusive, so on an 800-wide rect x = 799 is inside and x = 800 is not.
  EXPECT_TRUE(UiTransformOf(fill)->ContainsScreenPoint({799, 599}));
  EXPECT_FALSE(UiTransformOf(fill)->ContainsScreenPoint({800, 300})) << "the far edges are outside";
}

TEST_F(GeometryTest, ScreenPointsOnRotatedAndScaledRects) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& box = MakeBox("Box", canvas, {}, {100, 20});
  UiTransform& t = *UiTransformOf(box);
  t.SetLocalEulerAngles({0, 0, 90});  // now tall and thin on the screen
  t.SetLocalScale({2, 2, 1});
  const Vector2 centre = CenterOf(box);
  EXPECT_EQ(centre, Vector2(960, 540));
  // After the turn the 100-long side runs vertically and reaches 50 × 2 = 100 from the centre, so
  // 90 up is inside. Sideways the box reaches only 10 × 2 = 20.
  EXPECT_TRUE(t.ContainsScreenPoint(centre + Vector2(0, 90)));
  EXPECT_FALSE(t.ContainsScreenPoint(centre + Vector2(90, 0)));
  Vector2 local;
  ASSERT_TRUE(t.ScreenPointToLocal(centre + Vector2(0, 90), local));
  // Undoing the quarter turn makes (0, 90) into (90, 0), and undoing the scale of 2 makes that
  // (45, 0).
  EXPECT_EQ(local, Vector2(45, 0));

  t.SetLocalEulerAngles({0, 90, 0});  // edge-on to the screen
  // The line of sight lies in the plane of the rect, so there is no single point to return and the
  // conversion reports failure.
  EXPECT_FALSE(t.ScreenPointToLocal(centre, local));
}

}  // namespace
}  // namespace Engine::UI::Testing
