// The text outline effect on a glyph quad: grown geometry and texture coordinates, the shadow copy, its
// alpha, the gradients, and the meshes that would break the arithmetic.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/application.h"
#include "game/effects/outline_self.h"
#include "ui/image.h"
#include "ui/material.h"
#include "ui/ui_fixture.h"

namespace Kavra::Game::Testing {
namespace {

using Engine::Color;
using Engine::Color32;
using Engine::Vector2;
using Engine::UI::UiVertex;

// The alpha keys are built from the same two colours as the colour keys, so a caller sets the
// alpha at each end through Color::a alone.
Engine::Gradient TwoKeys(Color from, Color to) {
  Engine::Gradient g;
  g.SetKeys({{from, 0}, {to, 1}}, {{from.a, 0}, {to.a, 1}});
  return g;
}

// A 10 × 20 glyph quad (an image centred on its pivot) with uv0 from (0, 0) to (0.1, 0.2), outlined.
class OutlineTest : public Engine::UI::Testing::UiTest {
 protected:
  // The order matters: playing is switched on and the shader registered before the outline is
  // added at the end. The glyph gets its image before the outline, because the effect works on the
  // Graphic of its own object.
  void SetUp() override {
    UiTest::SetUp();
    Engine::Application::SetPlaying(true);  // the effect makes its material only in play
    Engine::UI::Shader::Register(Outline_Self::sOutlineShaderPath, Outline_Self::sOutlineShader);
    canvas = &MakeCanvas();
    glyph = &MakeBox("Glyph", *canvas, {}, {10, 20});
    image = &glyph->AddComponent<Engine::UI::Image>();
    // This gives 0.1 / 10 = 0.01 of texture per unit across and 0.2 / 20 = 0.01 per unit up, so
    // one unit of growth moves uv0 by 0.01 on both axes.
    image->SetOuterUv({0, 0, 0.1f, 0.2f});
    outline = &glyph->AddComponent<Outline_Self>();
  }
  // Rebuilds on demand instead of waiting for a frame. The reference is to the image's own
  // vertices, so read a result before calling Mesh() again.
  const std::vector<UiVertex>& Mesh() {
    image->Rebuild();
    return image->Vertices();
  }
  // Returns the low and high corner of the vertices in [from, to), taken from uv0 or from the
  // positions. The bounds start inverted, so an empty range comes back with lo above hi.
  static std::pair<Vector2, Vector2> Box(const std::vector<UiVertex>& v, size_t from, size_t to, bool uv) {
    Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (size_t i = from; i < to; ++i) {
      const Vector2 p = uv ? Vector2(v[i].uv0.x, v[i].uv0.y) : Vector2(v[i].position.x, v[i].position.y);
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo, hi};
  }

  Engine::SceneObject* canvas = nullptr;
  Engine::SceneObject* glyph = nullptr;
  Engine::UI::Image* image = nullptr;
  Outline_Self* outline = nullptr;
};

// The fixture sets no width, so the default of 1 is added on each side: 10 + 2 = 12 by 20 + 2 =
// 22. The texture box grows along with it, from 0 - 0.01 to 0.1 + 0.01 and 0.2 + 0.01.
TEST_F(OutlineTest, AGlyphQuadGrowsByTheWidthWithItsTextureBox) {
  const auto& v = Mesh();
  ASSERT_EQ(v.size(), 6u) << "two triangles";
  const auto [lo, hi] = Box(v, 0, 6, false);
  EXPECT_EQ(hi - lo, Vector2(12, 22));
  const auto [uvLo, uvHi] = Box(v, 0, 6, true);
  EXPECT_NEAR(uvLo.x, -0.01f, 1e-6);
  EXPECT_NEAR(uvLo.y, -0.01f, 1e-6);
  EXPECT_NEAR(uvHi.x, 0.11f, 1e-6);
  EXPECT_NEAR(uvHi.y, 0.21f, 1e-6);
  for (const UiVertex& vertex : v) {
    // Each vertex also carries the texture box from before the growth: uv1 holds its low corner
    // and uv2 its high corner. They stay at (0, 0) and (0.1, 0.2) although uv0 now reaches beyond
    // them.
    EXPECT_EQ(vertex.uv1, Engine::Vector4(0, 0, 0, 0));
    EXPECT_EQ(vertex.uv2, Engine::Vector4(0.1f, 0.2f, 0, 0));
    EXPECT_EQ(vertex.uv3.x, 0) << "text vertices keep their uv3";
  }
  // The effect made its own material for the outline shader and gave it the settings.
  const Engine::UI::Material* material = Engine::UI::Material::Find(image->Material());
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->ShaderName(), Outline_Self::sOutlineShader);
  EXPECT_EQ(outline->iMatHash, material->HashCode());
  EXPECT_FLOAT_EQ(material->GetFloat("_OutlineWidth"), 1);
  EXPECT_EQ(material->GetVector("_OutlineOffset"), Engine::Vector4(1, 1, 0, 0));
  // Only the three lowest bits are compared, so the canvas may have further channels switched on.
  EXPECT_EQ(canvas->GetComponent<Engine::UI::Canvas>()->AdditionalShaderChannels() & 7u, 7u);
}

// The shadow fills the first six vertices and the text the last six, so the text is drawn over it.
// Vertex i of the shadow and vertex i + 6 of the text are the same corner, which lets the loop
// compare them pairwise.
TEST_F(OutlineTest, TheShadowComesFirstDisplacedAndMarked) {
  outline->SetShadowGradient(TwoKeys(Color(0, 0, 0, 1), Color(0, 0, 0, 1)));
  outline->SetBUseShadow(true);
  const auto& v = Mesh();
  ASSERT_EQ(v.size(), 12u) << "twice the triangles";
  for (size_t i = 0; i < 6; ++i) {
    // uv3.x tells the two copies apart: -1 on a shadow vertex, 0 on a text vertex.
    EXPECT_EQ(v[i].uv3.x, -1.0f) << i;
    EXPECT_EQ(v[i].position.x - v[i + 6].position.x, 1.0f) << i;
    EXPECT_EQ(v[i].position.y - v[i + 6].position.y, 1.0f) << i;
    EXPECT_EQ(v[i].color, Color32(0, 0, 0, 255));
    EXPECT_EQ(v[i + 6].uv3.x, 0) << i;
  }
}

// Without alphaStand the gradient's alpha is multiplied by the vertex's: 128 × 100 / 255 = 50.2,
// stored as 50. With it the shadow keeps 128 whatever the vertex has. At a vertex alpha of 255
// both ways give 128, so the rows with 100 are the ones that tell them apart.
TEST_F(OutlineTest, TheShadowAlphaTable) {
  struct Row {
    uint8_t vertexAlpha;
    bool alphaStand;
    uint8_t shadowAlpha;
  };
  for (const Row& row : {Row{255, false, 128}, Row{255, true, 128}, Row{100, false, 50}, Row{100, true, 128}}) {
    SCOPED_TRACE(testing::Message() << int(row.vertexAlpha) << (row.alphaStand ? " standing" : " multiplied"));
    image->SetColor(Color(1, 1, 1, row.vertexAlpha / 255.0f));
    // The shadow gradient is not switched on, so only its start colour counts: red 0.5 × 255 =
    // 127.5, rounded to 128. Were the gradient applied, v[0], a bottom corner, would take the blue
    // end with alpha 255 and both checks below would fail.
    outline->SetShadowGradient(TwoKeys(Color(0.5f, 0, 0, 128 / 255.0f), Color(0, 0, 1, 1)));
    outline->SetBShadowAlphaStand(row.alphaStand);
    outline->SetBUseShadow(true);
    const auto& v = Mesh();
    EXPECT_EQ(v[0].color.a, row.shadowAlpha);
    EXPECT_EQ(v[0].color.r, 128);
    EXPECT_EQ(v[6].color.a, row.vertexAlpha) << "the text keeps its alpha";
  }
}

// Gradient time runs downwards: the start key colours the top edge and the end key the bottom. The
// quad is centred on its pivot, so the sign of y is enough to tell the edges apart.
TEST_F(OutlineTest, ATextGradientColoursTopAndBottom) {
  outline->SetTextGradient(TwoKeys(Color::Red(), Color::Blue()));
  outline->SetBUseTextGradient(true);
  const auto& v = Mesh();
  for (const UiVertex& vertex : v) {
    const Color32 expected = vertex.position.y > 0 ? Color32(255, 0, 0, 255) : Color32(0, 0, 255, 255);
    EXPECT_EQ(vertex.color, expected) << vertex.position.y;
  }
  // The shadow's gradient colours the shadow the same way.
  outline->SetShadowGradient(TwoKeys(Color::Green(), Color::Black()));
  outline->SetBUseShadowGradient(true);
  outline->SetBUseShadow(true);
  const auto& shadowed = Mesh();
  // Within a quad's first triangle vertex 0 is the bottom-left and vertex 1 the top-left, so these
  // two indices cover both ends of the shadow's gradient.
  EXPECT_EQ(shadowed[1].color, Color32(0, 255, 0, 255)) << "top-left of the shadow";
  EXPECT_EQ(shadowed[0].color, Color32(0, 0, 0, 255)) << "bottom-left of the shadow";
}

TEST_F(OutlineTest, AWidthSetThroughItsPropertyUpdatesTheShaderAndTheMesh) {
  // Builds once first, so that the dirty flag checked below comes from the setter and not from the
  // image being new.
  Mesh();
  outline->SetOutlineWidth(3);
  EXPECT_TRUE(image->IsVerticesDirty());
  // Read before the next rebuild: the setter itself passes the width to the material, while the
  // geometry follows only with Mesh().
  EXPECT_FLOAT_EQ(Engine::UI::Material::Find(image->Material())->GetFloat("_OutlineWidth"), 3);
  const auto& v = Mesh();
  const auto [lo, hi] = Box(v, 0, 6, false);
  // 3 on each side: 10 + 6 = 16 and 20 + 6 = 26.
  EXPECT_EQ(hi - lo, Vector2(16, 26));
}

TEST_F(OutlineTest, MeshesThatWouldBreakTheArithmeticStayDefined) {
  // An empty gradient, and a missing one: white, with one warning for the missing one.
  Engine::Gradient empty;
  empty.SetKeys({}, {});
  outline->SetTextGradient(empty);
  outline->SetBUseTextGradient(true);
  outline->SetBUseShadow(true);  // no shadow gradient at all
  const auto& v = Mesh();
  // Covers all the vertices, so the shadow with its missing gradient and the text with its empty
  // one both have to come out white.
  for (const UiVertex& vertex : v) {
    EXPECT_EQ(vertex.color, Color32(255, 255, 255, 255));
    EXPECT_FALSE(std::isnan(vertex.uv0.x) || std::isnan(vertex.uv0.y));
  }
  // A second rebuild with the same settings must not log the warning again, hence a count of
  // exactly 1.
  Mesh();
  EXPECT_EQ(CountLogged(Engine::LogType::Warning), 1u);

  // A degenerate triangle (an empty glyph), a flat list for the gradient, and a trailing incomplete one.
  std::vector<UiVertex> verts(7, UiVertex::At({3, 4, 0}, Color::White(), {0.5f, 0.5f}));
  // The second triangle has width but no height: its three corners lie on y = 0 and two of them
  // coincide, so its area is zero.
  verts[3].position = {0, 0, 0};
  verts[4].position = {10, 0, 0};
  verts[5].position = {10, 0, 0};
  const std::vector<UiVertex> before = verts;
  outline->_ProcessVertices(verts, 1);
  // Neither triangle can be grown without dividing by zero, so positions and uv0 must come back as
  // they were, the leftover vertex 6 included.
  for (size_t i = 0; i < verts.size(); ++i) {
    EXPECT_EQ(verts[i].position, before[i].position) << "vertex " << i;
    EXPECT_EQ(verts[i].uv0, before[i].uv0) << "vertex " << i;
  }
  // All three vertices are at y = 7, so the height range a gradient position would be divided by
  // is zero.
  std::vector<UiVertex> flat(3, UiVertex::At({1, 7, 0}, Color::White()));
  Outline_Self::ApplyGradient(flat, TwoKeys(Color::Red(), Color::Blue()));
  EXPECT_EQ(flat[0].color, Color32(255, 0, 0, 255)) << "one height: the gradient's start";
  // An empty list has no lowest or highest vertex; the check is simply that the call returns.
  std::vector<UiVertex> none;
  Outline_Self::ApplyGradient(none, TwoKeys(Color::Red(), Color::Blue()));
}

TEST_F(OutlineTest, TheMaterialItMadeGoesWithItAndCheckShaderNamesWhatIsMissing) {
  // The name is copied while the effect is alive, because the image falls back to the default
  // material once the effect is destroyed. The outline pointer must not be used after that either.
  const std::string made = image->Material();
  Engine::Object::DestroyNow(outline);
  EXPECT_EQ(Engine::UI::Material::Find(made), nullptr);
  EXPECT_EQ(image->Material(), Engine::UI::Graphic::kDefaultMaterial);

  // This object has no Graphic for the effect to work on, which is reported as soon as the
  // component is added.
  Engine::SceneObject& bare = MakeBox("Bare", *canvas, {}, {10, 10});
  bare.AddComponent<Outline_Self>();
  EXPECT_TRUE(Logged("No Graphic Component !"));
}

}  // namespace
}  // namespace Kavra::Game::Testing
