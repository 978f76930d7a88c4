// The guide and new-player masks: which pointer events the overlay takes through the event system's
// raycasts, the hole mesh, and the highlight's target radius and its animation.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/transform.h"
#include "game/effects/guide_masks.h"
#include "game/effects/new_player_masks.h"
#include "ui/image.h"
#include "ui/input.h"
#include "ui/material.h"
#include "ui/raycaster.h"
#include "ui/ui_fixture.h"

namespace Kavra::Game::Testing {
namespace {

using Engine::SceneObject;
using Engine::Vector2;
using Engine::UI::UiTransformOf;

// Used both to register the shader and to load it, so the two paths cannot drift apart.
constexpr const char* kHighlightShader = "Shaders/Tutorial/Highlight";

// The tutorial layout: a screen-sized overlay with a "Circle/Circle1" child, a highlight image with its own
// material, and a 300 × 150 target right of the centre. The screen is 1920 × 1080, centred at (960, 540).
class MaskTest : public Engine::UI::Testing::UiTest {
 protected:
  // Leaves adding the overlay component to the derived fixture, which does so after this returns;
  // the "Circle/Circle1" child then already exists. Circle1 starts inactive, so a test can see the
  // mask activate it.
  template <class Overlay, class Highlight>
  void Build(const char* canvasName) {
    Engine::UI::Shader::Register(kHighlightShader, "Tutorial/Highlight");
    canvas = &MakeCanvas(canvasName);
    SceneObject& highlightObject = MakeBox("Highlight", *canvas, {}, {1920, 1080});
    auto& image = highlightObject.AddComponent<Engine::UI::Image>();
    // The image refers to the material by name, while the fixture keeps the pointer to read the
    // "_Slider" and "_Center" values that the highlight writes.
    material = &Engine::UI::Material::Create(*Engine::UI::Shader::Load(kHighlightShader));
    image.SetMaterial(material->Name());
    highlightObject.AddComponent<Highlight>();
    overlay = &MakeBox("Overlay", *canvas, {}, {1920, 1080});
    SceneObject& circle = MakeBox("Circle", *overlay, {}, {10, 10});
    MakeBox("Circle1", circle, {}, {10, 10}).SetActive(false);
    target = &MakeBox("Target", *canvas, {200, 100}, {300, 150});
  }
  // Whether the overlay (or anything under it) takes the event at `point`.
  bool Taken(Vector2 point) const {
    // Asks for the full list of hits, so the overlay need not be the topmost. The query is more
    // than a look: it runs the mask's filter, which can run the tap callback or activate the
    // circle, so the number of calls matters in these tests.
    for (const auto& hit : Engine::UI::Raycaster::RaycastAll(point))
      if (hit.object.Get() == overlay) return true;
    return false;
  }
  Engine::UI::UiTransform& TargetRect() const { return *UiTransformOf(*target); }
  Engine::UI::UiTransform& Box(const char* name, Vector2 offset, Vector2 size) {
    return *UiTransformOf(MakeBox(name, *canvas, offset, size));
  }
  // A primary-button release in the frame to come.
  void Release() {
    // The button goes down for one step and is let go without another. The release therefore stays
    // visible to each raycast until the next Step.
    Engine::UI::Input::SetPrimaryButton(true);
    Step();
    Engine::UI::Input::SetPrimaryButton(false);
  }

  SceneObject* canvas = nullptr;
  SceneObject* overlay = nullptr;
  SceneObject* target = nullptr;
  Engine::UI::Material* material = nullptr;
  // The target spans (1010, 565) to (1310, 715) on the screen, so the second point lies 25 above
  // its top edge.
  const Vector2 inHole{1160, 640};    // the target's centre
  const Vector2 nearHole{1160, 740};  // outside the target, 100 above it
  const Vector2 farAway{100, 100};
};

class GuideMaskTest : public MaskTest {
 protected:
  void SetUp() override {
    MaskTest::SetUp();
    Build<GuideOutMask, GuidCircleShaderMask>("Guide_Canvas");
    // The highlight was added by Build and is fetched here by its concrete type, because the mask
    // needs it as its CircleShaderScript before a hole is set.
    highlight = canvas->GetTransform().Find("Highlight")->Owner().GetComponent<GuidCircleShaderMask>();
    mask = &overlay->AddComponent<GuideOutMask>();
    mask->CircleShaderScript = highlight;
    mask->SetAction([this] { ++taps; });
  }
  GuideOutMask* mask = nullptr;
  GuidCircleShaderMask* highlight = nullptr;
  int taps = 0;
};

// The overlay takes events unless the point lies in a hole. With no hole it takes the target's
// centre as well, so nothing under it can be tapped.
TEST_F(GuideMaskTest, TheFilterDecidesByHoleAndHighlight) {
  struct Row {
    const char* what;
    Vector2 point;
    bool taken;
  };
  const Row noHole[] = {{"centre", {960, 540}, true}, {"target", inHole, true}, {"corner", farAway, true}};
  for (const Row& row : noHole) EXPECT_EQ(Taken(row.point), row.taken) << "no hole: " << row.what;

  mask->SetNewHollowOutRect(&TargetRect());
  const Row hole[] = {{"inside", inHole, false}, {"outside", nearHole, true}, {"far", farAway, true}};
  for (const Row& row : hole) EXPECT_EQ(Taken(row.point), row.taken) << "hole: " << row.what;

  // A larger highlight target: outside the hole but inside it passes, outside both is taken.
  mask->SetNewHollowOutRect(&TargetRect(), &Box("Size", {200, 100}, {600, 300}));
  // The larger rect shares the target's centre and spans (860, 490) to (1460, 790), so the point
  // at (1160, 740) is now let through although the hole itself has not grown.
  const Row sized[] = {
      {"inside the hole", inHole, false}, {"inside the size only", nearHole, false}, {"outside both", farAway, true}};
  for (const Row& row : sized) EXPECT_EQ(Taken(row.point), row.taken) << "sized: " << row.what;
}

// The filter runs the callback when it sees a release inside the hole, then stays quiet until the
// component is disabled and enabled again. The event itself passes through in either case.
TEST_F(GuideMaskTest, AReleaseInTheHoleRunsTheCallbackOncePerEnablePeriod) {
  mask->SetNewHollowOutRect(&TargetRect());
  Release();
  Taken(inHole);
  Taken(inHole);
  EXPECT_EQ(taps, 1) << "a second release in the same enable period only lets the event through";
  // Ends the frame of the first release, so the next one is a new release and not the same one
  // seen again.
  Step();
  Release();
  Taken(inHole);
  EXPECT_EQ(taps, 1);
  mask->SetEnabled(false);
  // Enabling again is what arms the callback for one more run.
  mask->SetEnabled(true);
  Release();
  Taken(inHole);
  EXPECT_EQ(taps, 2);
  // The release is still visible here, so it is the position alone that prevents another call.
  Taken(nearHole);
  EXPECT_EQ(taps, 2) << "a release outside the hole never runs it";
}

// Activation is a side effect of the filter being asked about a point outside the hole; no button
// is involved.
TEST_F(GuideMaskTest, APointOutsideTheHoleActivatesTheCircle) {
  mask->SetNewHollowOutRect(&TargetRect());
  ASSERT_NE(mask->Circle(), nullptr);
  EXPECT_FALSE(mask->Circle()->Owner().ActiveSelf());
  Taken(inHole);
  EXPECT_FALSE(mask->Circle()->Owner().ActiveSelf()) << "not from inside the hole";
  Taken(nearHole);
  EXPECT_TRUE(mask->Circle()->Owner().ActiveSelf());
}

// The mesh is checked in two ways: sample points must be covered once in the frame and not at all
// in the hole, and the total area must be the rect less the hole. Together they catch both gaps
// and overlaps.
TEST_F(GuideMaskTest, TheHoleMeshCoversTheFrameAndNotTheHole) {
  mask->SetNewHollowOutRect(&TargetRect());
  mask->Rebuild();
  // Four outer corners and four hole corners, joined by 24 indices into eight triangles.
  ASSERT_EQ(mask->Vertices().size(), 8u);
  ASSERT_EQ(mask->Indices().size(), 24u);
  // Local space: the overlay spans (-960, -540)…(960, 540), the hole (50, 25)…(350, 175).
  const Engine::Vector3 corners[8] = {{-960, -540, 0}, {-960, 540, 0}, {960, 540, 0}, {960, -540, 0},
                                      {50, 25, 0},     {50, 175, 0},   {350, 175, 0}, {350, 25, 0}};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(mask->Vertices()[i].position, corners[i]) << "vertex " << i;
  // Counts the triangles that contain the point. Signs all one way or all the other mean inside,
  // so winding does not matter. A point on a shared edge counts twice, so the sample points must
  // avoid edges.
  auto covered = [&](Vector2 p) {
    int n = 0;
    const auto& v = mask->Vertices();
    const auto& idx = mask->Indices();
    for (size_t t = 0; t < idx.size(); t += 3) {
      const auto a = v[idx[t]].position, b = v[idx[t + 1]].position, c = v[idx[t + 2]].position;
      auto side = [&](Engine::Vector3 p1, Engine::Vector3 p2) {
        return (p2.x - p1.x) * (p.y - p1.y) - (p2.y - p1.y) * (p.x - p1.x);
      };
      const float s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
      n += (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
    }
    return n;
  };
  for (Vector2 p : {Vector2(200, 100), Vector2(60, 30), Vector2(340, 170)})
    EXPECT_EQ(covered(p), 0) << p.x << "," << p.y;
  for (Vector2 p : {Vector2(0, 0), Vector2(-900, 500), Vector2(900, -500), Vector2(200, 300), Vector2(400, 100)})
    EXPECT_EQ(covered(p), 1) << p.x << "," << p.y;
  double area = 0;
  for (size_t t = 0; t < mask->Indices().size(); t += 3) {
    const auto a = mask->Vertices()[mask->Indices()[t]].position, b = mask->Vertices()[mask->Indices()[t + 1]].position,
               c = mask->Vertices()[mask->Indices()[t + 2]].position;
    // The cross product is twice the triangle's area, hence the halving. The expected total is
    // 2073600 - 45000 = 2028600.
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
  }
  EXPECT_DOUBLE_EQ(area, 1920.0 * 1080.0 - 300.0 * 150.0);

  // A null rect takes the hole away: the overlay catches events there again.
  mask->SetNewHollowOutRect(nullptr);
  mask->Rebuild();
  EXPECT_EQ(mask->Vertices().size(), 4u) << "without a hole: the plain rect";
  EXPECT_FLOAT_EQ(material->GetFloat("_Slider"), 2500) << "the highlight opens over everything";
  EXPECT_TRUE(Taken(inHole));
}

// The final radius is a third of the target's diagonal: 335.4 / 3 = 111.8. The animation starts at
// the distance to the farthest canvas corner, about 1324.8, so the circle first encloses the whole
// canvas.
TEST_F(GuideMaskTest, TheHighlightAimsAtTheTargetAndItsRadiusShrinksOntoIt) {
  mask->SetNewHollowOutRect(&TargetRect());
  EXPECT_NEAR(highlight->Radius(), std::sqrt(300.0f * 300 + 150 * 150) / 3, 1e-3);
  EXPECT_NEAR(highlight->Radius(), 111.8, 0.01);
  const Engine::Vector4 centre = material->GetVector("_Center");
  // The centre is in canvas space, measured from the middle of the screen, and equals the target's
  // offset.
  EXPECT_EQ(centre, Engine::Vector4(200, 100, 0, 0));
  EXPECT_FLOAT_EQ(material->GetFloat("_Slider"), 2500) << "until the first animated frame";
  // The farthest canvas corner from the target centre: (-960, -540).
  EXPECT_NEAR(highlight->CurrentRadius(), std::hypot(1160.0, 640.0), 1e-2);

  float previous = highlight->CurrentRadius();
  // Five seconds in steps of 0.02. The radius may stand still but must not grow or drop below its
  // target, and the material has to follow it in each frame.
  for (int frame = 0; frame < 250; ++frame) {
    Step(0.02f);
    const float now = highlight->CurrentRadius();
    // ASSERT ends the test at the first bad frame, which avoids a failure for each frame after it.
    ASSERT_LE(now, previous) << "frame " << frame;
    ASSERT_GE(now, highlight->Radius()) << "never below the target";
    EXPECT_FLOAT_EQ(material->GetFloat("_Slider"), now);
    previous = now;
  }
  EXPECT_NEAR(highlight->CurrentRadius(), highlight->Radius(), 0.01);

  // Its own filter: with a target, only points outside it.
  EXPECT_FALSE(highlight->IsRaycastLocationValid(inHole, nullptr));
  EXPECT_TRUE(highlight->IsRaycastLocationValid(farAway, nullptr));
}

class NewPlayerMaskTest : public MaskTest {
 protected:
  void SetUp() override {
    MaskTest::SetUp();
    Build<NewPlayerOutMask, NewPlayerCircleShaderMask>("NewPlayer_Canvas");
    highlight = canvas->GetTransform().Find("Highlight")->Owner().GetComponent<NewPlayerCircleShaderMask>();
    mask = &overlay->AddComponent<NewPlayerOutMask>();
    mask->CircleShaderScript = highlight;
  }
  // Checks the resting states, where the highlight has no target and its centre is back at the
  // origin.
  void ExpectHighlight(float slider, const char* state) const {
    EXPECT_FLOAT_EQ(material->GetFloat("_Slider"), slider) << state;
    EXPECT_EQ(material->GetVector("_Center"), Engine::Vector4(0, 0, 0, 0)) << state;
  }
  NewPlayerOutMask* mask = nullptr;
  NewPlayerCircleShaderMask* highlight = nullptr;
};

// The rows run in order on one mask, and each starts from the state the previous one left. The
// whole-overlay row depends on this, since it expects the mesh of the hole set just before it.
TEST_F(NewPlayerMaskTest, TheFiveStatesOfTheOverlay) {
  struct Row {
    const char* state;
    std::function<void()> enter;
    // Whether the overlay takes the event at each of the three sample points.
    bool inHoleTaken, nearTaken, farTaken;
    size_t vertices;
  };
  const Row rows[] = {
      {"before any call", [] {}, true, true, true, 4},
      {"a missing rect", [this] { mask->SetCircleArea(nullptr); }, true, true, true, 4},
      {"a hole", [this] { mask->SetCircleArea(&TargetRect()); }, false, true, true, 8},
      {"the whole overlay", [this] { mask->MaxCircleArea(); }, false, false, false, 8},
      {"cleared", [this] { mask->ClearCircleArea(); }, true, true, true, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.state);
    row.enter();
    EXPECT_EQ(Taken(inHole), row.inHoleTaken);
    EXPECT_EQ(Taken(nearHole), row.nearTaken);
    EXPECT_EQ(Taken(farAway), row.farTaken);
    mask->Rebuild();
    EXPECT_EQ(mask->Vertices().size(), row.vertices);
    // Copied into a string so that == compares the text and not the pointers.
    const std::string state = row.state;
    if (state == "before any call" || state == "a missing rect") ExpectHighlight(1500, row.state);
    if (state == "a missing rect") {
      EXPECT_TRUE(Logged("SetCircleArea Param=rt is null"));
    }
    if (state == "a hole") {
      EXPECT_NEAR(highlight->Radius(), 111.8, 0.01);
    }
    if (state == "the whole overlay") {
      ExpectHighlight(1500, row.state);
      // Vertex 4 is the first corner of the hole: 200 - 150 = 50 and 100 - 75 = 25.
      EXPECT_EQ(mask->Vertices()[4].position, Engine::Vector3(50, 25, 0)) << "the previous hole's frame stays";
    }
    if (state == "cleared") ExpectHighlight(0, row.state);
  }
}

// This mask has no limit per enable period, so a handler that must run once has to see to that
// itself.
TEST_F(NewPlayerMaskTest, EveryReleaseInTheHoleRunsTheCallbackAndTheRadiusScales) {
  int taps = 0;
  mask->_action = [&] { ++taps; };
  mask->SetCircleArea(&TargetRect());
  for (int i = 0; i < 3; ++i) {
    Release();
    EXPECT_FALSE(Taken(inHole));
    // Ends the release before the next round; each release is then seen by exactly one raycast.
    Step();
  }
  EXPECT_EQ(taps, 3) << "no once-per-enable rule here";
  // The last argument multiplies the radius: 111.8 × 2 = 223.6.
  highlight->SetMaskHollowRect(&TargetRect(), 2);
  EXPECT_NEAR(highlight->Radius(), 223.6, 0.01);
}

// Without a highlight script the mask's three calls must still finish without an exception in the
// log. Without a canvas the highlight ignores a new target and starts no animation.
TEST_F(NewPlayerMaskTest, MissingPiecesGiveDefinedResults) {
  mask->CircleShaderScript = nullptr;
  mask->SetCircleArea(&TargetRect());
  mask->MaxCircleArea();
  mask->ClearCircleArea();
  EXPECT_EQ(CountLogged(Engine::LogType::Exception), 0u);
  highlight->SetCanvas(nullptr);
  highlight->SetMaskHollowRect(&TargetRect(), 1);  // no canvas: nothing
  EXPECT_FALSE(highlight->Animating());
  EXPECT_EQ(CircleHighlight::WorldToCanvasPos(nullptr, {5, 5, 0}), Vector2(0, 0));
  // The count covers the whole test, so the calls above must not log an error in addition to the
  // one for the null canvas.
  EXPECT_EQ(CountLogged(Engine::LogType::Error), 1u);
}

}  // namespace
}  // namespace Kavra::Game::Testing
