/*
 * Checks how images and text turn their settings into vertices, and when that work is done again.
 * Tests about the mesh itself call Rebuild directly, while the one about repeated changes uses
 * Step so that the rebuild comes from the frame. The two mesh effects defined here sit on the same
 * object as an image and are handed its mesh one after the other. Text is laid out with fixed
 * character widths, so its line breaks can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/image.h"
#include "ui/mesh_modifier.h"
#include "ui/text.h"
#include "ui_fixture.h"

namespace Engine::UI::Testing {
namespace {

using GraphicTest = UiTest;

// Adds a shadow: a copy of every triangle, offset and darkened, drawn beneath the original.
class Shadow : public Clonable<Shadow, MeshEffect> {
 public:
  Vector2 offset{2, -2};
  int runs = 0;
  void ModifyMesh(MeshBuilder& mesh) override {
    ++runs;
    std::vector<UiVertex> stream;
    // The stream has three vertices for each triangle with nothing shared, so a quad of 4 vertices
    // and 6 indices arrives as 6 vertices. Writing back the copies and the originals gives 12.
    mesh.GetTriangleStream(stream);
    std::vector<UiVertex> out;
    for (UiVertex v : stream) {
      v.position += Vector3(offset);
      v.color = Color::Black();
      out.push_back(v);
    }
    // The originals go in after the copies because later triangles are drawn on top.
    out.insert(out.end(), stream.begin(), stream.end());
    mesh.SetTriangleStream(out);
  }
};

// Records the vertex count it saw, to show modifiers run in component order on what the one before left.
class CountVertices : public Clonable<CountVertices, MeshEffect> {
 public:
  size_t seen = 0;
  void ModifyMesh(MeshBuilder& mesh) override { seen = mesh.VertexCount(); }
};

TEST_F(GraphicTest, ImageMeshIsOneQuadOverItsRectWithSpriteUvs) {
  SceneObject& canvas = MakeCanvas();
  Image& image = MakeBox("Image", canvas, {}, {40, 20}).AddComponent<Image>();
  image.SetColor(Color::Red());
  image.SetOuterUv({0.25f, 0.5f, 0.75f, 1});
  image.Rebuild();
  ASSERT_EQ(image.Vertices().size(), 4u);
  // The two triangles share the diagonal from corner 0, bottom-left, to corner 2, top-right, which
  // is why the checks below read just those two corners.
  EXPECT_EQ(image.Indices(), (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
  EXPECT_EQ(Vector2(image.Vertices()[0].position), Vector2(-20, -10));
  EXPECT_EQ(Vector2(image.Vertices()[2].position), Vector2(20, 10));
  EXPECT_EQ(Vector2(image.Vertices()[0].uv0), Vector2(0.25f, 0.5f));
  EXPECT_EQ(Vector2(image.Vertices()[2].uv0), Vector2(0.75f, 1));
  EXPECT_EQ(image.Vertices()[1].color, Color::Red());
}

TEST_F(GraphicTest, DirtyGraphicsRebuildOncePerFrameThroughTheirModifiers) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& o = MakeBox("Image", canvas, {}, {40, 20});
  Image& image = o.AddComponent<Image>();
  Shadow& shadow = o.AddComponent<Shadow>();
  // This must be added after the shadow: effects run in component order, and placed first it would
  // see the plain quad instead of 12 vertices.
  CountVertices& after = o.AddComponent<CountVertices>();
  Step();
  EXPECT_EQ(image.GeometryBuilds(), 1u);
  EXPECT_EQ(shadow.runs, 1);
  EXPECT_EQ(after.seen, 12u) << "the later modifier sees the shadow's six extra vertices";
  ASSERT_EQ(image.Vertices().size(), 12u);
  // The first six vertices belong to the shadow, so the corner (-20, -10) appears moved by (2,
  // -2). The image's own vertices start at index 6.
  EXPECT_EQ(Vector2(image.Vertices()[0].position), Vector2(-18, -12));
  EXPECT_EQ(image.Vertices()[0].color, Color::Black());
  EXPECT_EQ(image.Vertices()[6].color, Color::White()) << "the original is drawn over the shadow";

  Step();
  EXPECT_EQ(image.GeometryBuilds(), 1u) << "nothing changed: no rebuild";

  image.SetColor(Color::Green());
  image.SetColor(Color::Blue());
  Step();
  EXPECT_EQ(image.GeometryBuilds(), 2u) << "two changes, one rebuild";
  EXPECT_EQ(image.Vertices()[6].color, Color::Blue());

  shadow.SetEnabled(false);
  Step();
  // With the shadow off nothing expands the mesh into a triangle stream, so the four shared
  // corners remain.
  EXPECT_EQ(image.Vertices().size(), 4u) << "disabling a mesh effect rebuilds without it";
  UiTransformOf(o)->SetSizeDelta({10, 10});
  Step();
  EXPECT_EQ(Vector2(image.Vertices()[2].position), Vector2(5, 5)) << "a size change rebuilds";
}

TEST_F(GraphicTest, DirtyCallbacksMaySetTheTextAgain) {
  SceneObject& canvas = MakeCanvas();
  Text& text = MakeBox("Text", canvas, {}, {200, 50}).AddComponent<Text>();
  int calls = 0;
  // A text fixer: its correction re-dirties the text from inside the callback.
  text.DirtyVerticesCallbacks().Add([&] {
    ++calls;
    // The condition also ends the correction: once the text is "fixed", a further call would not
    // set it again.
    if (text.GetText() == "raw") text.SetText("fixed");
  });
  text.SetText("raw");
  EXPECT_EQ(text.GetText(), "fixed");
  EXPECT_EQ(calls, 1) << "marking dirty from inside the callback does not call it again";
  Step();
  EXPECT_FALSE(text.IsVerticesDirty());
}

struct LayoutCase {
  const char* name;
  const char* text;
  float width;  // of the rect; font size 10, so an ASCII character is 5 wide, a CJK one 10
  bool wrap;
  // Line starts count UTF-16 units, not bytes or glyphs, so a character outside the basic plane
  // takes two. In that case the emoji is 0 and 1, 'a' is 2, the line feed is 3 and the next line
  // starts at 4.
  std::vector<int> lineStarts;
  // Spaces and line feeds add no quad, so "ab\ncd\n" gives 4 although it has six characters and a
  // third, empty line.
  size_t quads;
};

TEST_F(GraphicTest, TextLineInfosFromTheStandInLayout) {
  // A width of 20 holds four ASCII characters. In "ab cdefghij" the long word moves to a line of
  // its own at 3, still does not fit, and is cut after "cdef", so the next line starts at 7. With
  // a no-break space there is no place to break, so "ab", the space and "c" fill the first line
  // and the cut falls at 4.
  const LayoutCase cases[] = {
      {"one line", "abc", 100, true, {0}, 3},
      {"line feeds", "ab\ncd\n", 100, true, {0, 3, 6}, 4},
      {"wraps before the edge", "abcdefgh", 20, true, {0, 4}, 8},
      {"no wrap", "abcdefgh", 20, false, {0}, 8},
      {"spaces take room, draw nothing", "a b", 100, true, {0}, 2},
      {"wide characters", "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C", 25, true, {0, 2}, 4},
      {"outside the basic plane counts two units",
       "\xF0\x9F\x98\x80"
       "a\nb",
       100,
       true,
       {0, 4},
       3},
      {"words wrap after a space", "ab cd", 20, true, {0, 3}, 4},
      {"a long word breaks where it must", "ab cdefghij", 20, true, {0, 3, 7}, 10},
      {"a no-break space keeps words together",
       "ab\xC2\xA0"
       "cd",
       20,
       true,
       {0, 4},
       4},
      {"wide characters break before and after",
       "ab\xE4\xB8\xAD\xE6\x96\x87"
       "cd",
       20,
       true,
       {0, 3},
       6},
  };
  SceneObject& canvas = MakeCanvas();
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& o = CreateUiObject(c.name, &canvas.GetTransform());
    UiTransformOf(o)->SetSizeDelta({c.width, 100});
    Text& text = o.AddComponent<Text>();
    text.SetFontSize(10);
    text.SetWrap(c.wrap);
    text.SetText(c.text);
    text.Rebuild();
    std::vector<int> starts;
    for (const TextLineInfo& line : text.Lines()) starts.push_back(line.startCharIdx);
    EXPECT_EQ(starts, c.lineStarts);
    // Each drawn glyph has its own four vertices, since no mesh effect is attached here.
    EXPECT_EQ(text.Vertices().size(), c.quads * 4);
  }
}

TEST_F(GraphicTest, TextGlyphsStartAtTheTopLeftAndGoDownByLine) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& o = MakeBox("Text", canvas, {}, {100, 40});
  Text& text = o.AddComponent<Text>();
  text.SetFontSize(10);
  text.SetLineSpacing(1.5f);
  text.SetText("a\nb");
  text.Rebuild();
  ASSERT_EQ(text.Vertices().size(), 8u);
  EXPECT_EQ(Vector2(text.Vertices()[1].position), Vector2(-50, 20)) << "top-left of 'a'";
  // The second glyph's vertices are 4 to 7, with the top-left corner second as in the first glyph.
  // The line height is 10 × 1.5 = 15, so the top drops from 20 to 5.
  EXPECT_EQ(Vector2(text.Vertices()[5].position), Vector2(-50, 5)) << "top-left of 'b', one line of 15 lower";
  EXPECT_EQ(text.Lines()[1].topY, 5.0f);
  // The width is that of the widest line, one character of 5, not the rect's 100. The height is
  // two lines of 15.
  EXPECT_EQ(text.PreferredSize(), Vector2(5, 30));
}

}  // namespace
}  // namespace Engine::UI::Testing
