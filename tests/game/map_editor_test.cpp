// The battle map editor: its grid geometry, blocking, footprints and occupancy on their own, then the
// editor in a scene with the three tables: elements from a map row, dragging from the button list, the
// warning, double clicks and the table registration line.

#include <gtest/gtest.h>

#include "game/thrown_type.h"

#include <map>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/exception.h"
#include "engine/frame_loop.h"
#include "engine/game_time.h"
#include "engine/log.h"
#include "engine/render/render_components.h"
#include "engine/scene_object.h"
#include "engine/skeleton/skeleton.h"
#include "engine/transform.h"
#include "game/map_editor/map_editor.h"
#include "game/map_editor/map_editor_util.h"
#include "game/tables/csv_functions.h"
#include "game/tables/csv_reader.h"
#include "ui/button.h"
#include "ui/event_data.h"
#include "ui/input.h"
#include "ui/text.h"
#include "ui/ui_registration.h"
#include "ui/ui_transform.h"

namespace {

using Engine::SceneObject;
using Engine::Vector2;
using Kavra::MapEditing::CheckValid;
using Kavra::MapEditing::FootprintSize;
using Kavra::MapEditing::GetTileGroup;
using Kavra::MapEditing::MapGeometry;
using Kavra::MapEditing::Tile;
using Kavra::MapEditing::TileOccupancy;

using KavraGameTest::ThrownType;

// At 100 pixels to a world unit, 1920 × 1080 pixels with 60-pixel tiles give 1920 / 60 = 32
// columns and 1080 / 60 = 18 rows. A tile is 0.6 units wide, the lower left corner lies at minus
// half the screen (-9.6, -5.4), and a tile's centre is half a tile further in: -9.6 + 0.3 = -9.3.
TEST(MapGeometryTest, TheDesignScreenAtSixtyPixelsGivesThirtyTwoByEighteenTiles) {
  MapGeometry g(19.2f * 100, 10.8f * 100, 60);
  EXPECT_EQ(g.XNum, 32);
  EXPECT_EQ(g.YNum, 18);
  EXPECT_FLOAT_EQ(g.ItemWPos, 0.6f);
  EXPECT_FLOAT_EQ(g.LeftDownPos.x, -9.6f);
  EXPECT_FLOAT_EQ(g.LeftDownPos.y, -5.4f);
  EXPECT_FLOAT_EQ(g.TileCentre({0, 0}).x, -9.3f);
  EXPECT_FLOAT_EQ(g.TileCentre({0, 0}).y, -5.1f);
  // The far corner tile goes to its centre and back, which ties the two conversions to each other
  // at the upper end of both ranges.
  EXPECT_EQ(g.WorldPosToPoint(g.TileCentre({31, 17})), (Tile{31, 17}));
  // x = -10.3 lies 0.7 left of the edge at -9.6, a little more than one tile of 0.6, so the column
  // is 1 and not -1. A caller cannot tell from the result alone that the point was outside the
  // grid.
  EXPECT_EQ(g.CalTileVec({-10.3f, -5.0f}), (Tile{1, 0})) << "left of the grid counts from the edge outward";
  for (int bad : {0, -60})
    EXPECT_EQ(ThrownType([bad] { MapGeometry(1920, 1080, bad); }), "System.ArgumentOutOfRangeException") << bad;
}

// A tile is usable (0) when the camera sees at least part of it and its row is within the
// inclusive range passed in; otherwise it is blocked (1).
TEST(MapGeometryTest, TilesOutsideTheCameraOrTheRowRangeAreBlocked) {
  MapGeometry g(1920, 1080, 60);
  struct Case {
    float size;
    int firstColumn, lastColumn, firstRow, lastRow;  // the usable range, rows also within [down, top]
  };
  // Size 5.4 is the camera's half height and gives a half width of 9.6, so just the rows 2 to 15
  // limit the map. Size 3.3 gives a half width of about 5.87: the edge cuts column 6, which spans
  // -6.0 to -5.4, and that column still counts as usable. The half height cuts row 3 (-3.6 to
  // -3.0) in the same way.
  for (Case c : {Case{5.4f, 0, 31, 2, 15}, Case{3.3f, 6, 25, 3, 14}}) {
    auto data = g.Blocking(c.size, 2, 15);
    // The sizes are asserted first because the loops below index the table unchecked. The outer
    // index is the row and the inner one the column.
    ASSERT_EQ(data.size(), 18u);
    ASSERT_EQ(data[0].size(), 32u);
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool usable = x >= c.firstColumn && x <= c.lastColumn && y >= c.firstRow && y <= c.lastRow;
        ASSERT_EQ(data[y][x], usable ? 0 : 1) << "size " << c.size << " tile " << x << "," << y;
      }
  }
}

TEST(MapGeometryTest, FootprintsAndTheirOccupancyAsAMultiset) {
  // "2_3" means two columns by three rows. The given tile is the top left one: the footprint grows
  // to the right and downwards, row by row, so (4, 7) reaches (5, 5).
  const auto tiles = GetTileGroup({4, 7}, FootprintSize::Parse("2_3"));
  EXPECT_EQ(tiles, (std::vector<Tile>{{4, 7}, {5, 7}, {4, 6}, {5, 6}, {4, 5}, {5, 5}}));
  EXPECT_EQ(ThrownType([] { FootprintSize::Parse("2"); }), "System.IndexOutOfRangeException");
  EXPECT_EQ(ThrownType([] { FootprintSize::Parse("a_1"); }), "System.FormatException");

  TileOccupancy occupancy;
  occupancy.Add(tiles);
  const auto overlapping = GetTileGroup({5, 7}, FootprintSize::Parse("1_1"));
  // Tile (5, 7) is now held twice. Removing the first footprint takes away one entry for each of
  // its tiles, so the second holder's entry must survive; a plain set would lose it.
  occupancy.Add(overlapping);
  occupancy.Remove(tiles);
  EXPECT_TRUE(occupancy.Holds({5, 7})) << "the overlapping element keeps its tile";
  EXPECT_FALSE(occupancy.Holds({4, 7}));
  EXPECT_EQ(occupancy.Entries(), overlapping);

  // The table is indexed row first, so the 1 blocks tile (1, 0), while (0, 1) is free in the table
  // and refused just because it is occupied. The asymmetry would expose swapped coordinates.
  std::vector<std::vector<int>> data = {{0, 1}, {0, 0}};
  occupancy.Clear();
  occupancy.Add({{0, 1}});
  EXPECT_TRUE(CheckValid({0, 0}, data, occupancy));
  EXPECT_FALSE(CheckValid({1, 0}, data, occupancy)) << "blocked";
  EXPECT_FALSE(CheckValid({0, 1}, data, occupancy)) << "occupied";
  // One step beyond each side of the 2 × 2 table: the answer must be false, without an index
  // outside the table.
  for (Tile outside : {Tile{-1, 0}, Tile{2, 0}, Tile{0, 2}, Tile{0, -1}})
    EXPECT_FALSE(CheckValid(outside, data, occupancy));
}

// Three header lines, then the rows.
std::string Table(std::initializer_list<const char*> rows) {
  std::string text = "h\nh\nh\n";
  for (const char* row : rows) text += std::string(row) + "\n";
  return text;
}

// Builds a small scene for the editor from table texts held in memory. Tests call Init, move the
// pointer with PointAt, and then Step, since a dragged element takes up the pointer's position
// during a frame. The engine state, the tables and their text source are global, so SetUp starts
// from a reset and TearDown clears them again.
class MapEditorScene : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::EngineState::Reset();
    Engine::UI::ResetUiState();
    Engine::UI::RegisterUiComponents();
    Engine::FrameLoop::Get().SetClock(clock);
    Framework::Utility::CsvHelper::CsvFunctions::Clear();
    // Map 1 keeps its elements in parallel lists joined by "|": element 100 belongs to tile 4_7
    // and 101 to 10_10. The element rows carry the footprints 2_3 and 1_1 and point through 11 and
    // 12 to the skeleton rows, where the look's name and skin come from. The tests' expected
    // tiles, names and button texts depend on these rows.
    const std::map<std::string, std::string> tables = {
        {"Assets/HotUpdateResources/DynamicCsv/BattleMap.csv",
         Table({"1,0,100|101,0|0,4_7|10_10,1_1|1_1,0|0,0|0,forest,60,2,15"})},
        {"Assets/HotUpdateResources/DynamicCsv/MapElement.csv",
         Table({"100,Rock,501,0,1,11,2_3,,,,1,1,1,1,0,0,0", "101,Bush,502,0,1,12,1_1,,,,1,1,1,1,0,0,0"})},
        {"Assets/HotUpdateResources/DynamicCsv/RoleSkeleton.csv",
         Table({"11,rock,false,1,grey,0,1,0_0", "12,bush,false,1,green,0,1,0_0"})},
    };
    Quillon::Framework::Utility::Readers::CsvReader::SetTextSource(
        [tables](std::string_view key) -> std::optional<std::string> {
          auto it = tables.find(std::string(key));
          if (it == tables.end()) return std::nullopt;
          return it->second;
        });
    // A half height of 5.4 units matches the 1080-pixel screen at 100 pixels a unit, which PointAt
    // relies on.
    SceneObject::Create("Main Camera").AddComponent<Engine::Camera>().orthographicSize = 5.4f;
    SceneObject& host = SceneObject::Create("MapEditor");
    editor = &host.AddComponent<MapEditor>();
    ui = &host.AddComponent<MapUI>();
    editor->bg = &SceneObject::Create("bg").AddComponent<Engine::SpriteRenderer>();
    editor->zhangaiGo = &SceneObject::Create("zhangai");
    ui->content = &Engine::UI::CreateUiObject("content");
    SceneObject& model = Engine::UI::CreateUiObject("button");
    model.AddComponent<Engine::UI::Button>();
    Engine::UI::CreateUiObject("label", &model.GetTransform()).AddComponent<Engine::UI::Text>();
    model.SetActive(false);
    ui->buttonTemplate = &model;
    ui->warningTxt = &Engine::UI::CreateUiObject("warning");
    ui->warningTxt->SetActive(false);
    // One frame passes before a test calls Init, so the new components have been through the frame
    // loop once.
    Step();
  }
  void TearDown() override {
    Quillon::Framework::Utility::Readers::CsvReader::SetTextSource(nullptr);
    Framework::Utility::CsvHelper::CsvFunctions::Clear();
    Engine::UI::ResetUiState();
    Engine::EngineState::Reset();
  }
  static void Step(float dt = 0.05f) { Engine::FrameLoop::Get().Step(dt); }
  // Puts the pointer on a world position (screen pixels with the origin at the screen's centre).
  static void PointAt(Vector2 world) {
    // The inverse of the camera's view: the centre of tile (5, 7) at (-6.3, -0.9) becomes pixel
    // (330, 450). It holds for a camera at the origin with the fixture's size.
    Engine::UI::Input::SetPointerPosition({world.x * 100 + 960, world.y * 100 + 540});
  }
  // Finds a placed element by its position in the map row: 0 is the rock, 1 the bush. References
  // whose object is gone are skipped, so a null result also serves the tests as proof of a
  // deletion.
  DragListener* ListenerOf(int index) const {
    for (auto& ref : editor->mapElementList)
      if (SceneObject* o = ref.Get())
        if (auto* l = o->GetComponent<DragListener>(); l && l->index == index) return l;
    return nullptr;
  }
  // Calls the handler directly with blank event data, so no hit test on the collider takes part.
  void Click(DragListener& l) {
    Engine::UI::PointerEventData data;
    l.OnPointerClick(data);
  }
  std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>(0);
  MapEditor* editor = nullptr;
  MapUI* ui = nullptr;
  Engine::ScopedLogCapture log;
};

TEST_F(MapEditorScene, InitLaysTheGridAndTheMapsElements) {
  editor->Init(1);
  EXPECT_TRUE(log->Contains("实际检测脚本 = 3 生成 = 3"));
  EXPECT_EQ(editor->XNum, 32);
  EXPECT_EQ(editor->YNum, 18);
  EXPECT_FLOAT_EQ(editor->ItemWPos, 0.6f);
  ASSERT_NE(editor->TileMapNode.Get(), nullptr);
  EXPECT_EQ(editor->TileMapNode->Name(), "地图格子");
  EXPECT_EQ(editor->TileMapNode->GetTransform().ChildCount(), 32u * 18u);
  SceneObject* tile = editor->MapDrawNode[0][0].Get();
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->Name(), "0_0");
  EXPECT_FLOAT_EQ(tile->GetTransform().Position().x, -9.3f);
  EXPECT_EQ(tile->GetComponent<Engine::SpriteRenderer>()->sprite->name, MapEditorUtil::BlockedTile)
      << "row 0 is below row 2";
  // MapDrawNode is indexed row first, so [7][4] is tile (4, 7), the rock's top left tile. Row 8 is
  // just above the rock and stays usable.
  EXPECT_EQ(editor->MapDrawNode[7][4]->GetComponent<Engine::SpriteRenderer>()->sprite->name,
            MapEditorUtil::OccupiedTile);
  EXPECT_EQ(editor->MapDrawNode[8][4]->GetComponent<Engine::SpriteRenderer>()->sprite->name, MapEditorUtil::UsableTile);

  EXPECT_EQ(editor->tileOccList.Entries(),
            (std::vector<Tile>{{4, 7}, {5, 7}, {4, 6}, {5, 6}, {4, 5}, {5, 5}, {10, 10}}));
  EXPECT_EQ(editor->zhangaiGo->GetTransform().ChildCount(), 2u);
  SceneObject& rock = editor->zhangaiGo->GetTransform().GetChild(0).Owner();
  EXPECT_EQ(rock.Name(), "DragContainer100");
  auto* collider = rock.GetComponent<Engine::BoxCollider2D>();
  // The footprint 2_3 at 0.6 units a tile gives a box of 1.2 × 1.8. The element stands on the
  // centre of its top left tile, so the box moves half of the remaining tiles: (2 - 1) × 0.3 to
  // the right and (3 - 1) × 0.3 down.
  EXPECT_FLOAT_EQ(collider->size.x, 1.2f);
  EXPECT_FLOAT_EQ(collider->size.y, 1.8f);
  EXPECT_FLOAT_EQ(collider->offset.x, 0.3f);
  EXPECT_FLOAT_EQ(collider->offset.y, -0.6f);
  auto* look = rock.GetComponentInChildren<Engine::SkeletonAnimation>();
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->Owner().Name(), "rock");
  EXPECT_EQ(look->Skin(), "grey");
  EXPECT_EQ(look->Renderer()->sortingOrder, 1);
  EXPECT_EQ(ui->btnGoList.size(), 2u);
  EXPECT_EQ(ui->btnGoList[0]->Name(), "100");
  // The argument true lets the search include inactive objects.
  EXPECT_EQ(ui->btnGoList[0]->GetComponentInChildren<Engine::UI::Text>(true)->GetText(), "501");

  editor->OutPutOccTile();
  EXPECT_TRUE(log->Contains("(10.0, 10.0)"));
  // Without the clearing, a second Init would leave four children and fourteen occupied entries.
  editor->Init(1);
  EXPECT_EQ(editor->zhangaiGo->GetTransform().ChildCount(), 2u) << "a new Init clears the previous map";
  EXPECT_EQ(editor->tileOccList.Entries().size(), 7u);
  EXPECT_EQ(ThrownType([&] { editor->Init(2); }), "System.NullReferenceException") << "an unknown map";
}

TEST_F(MapEditorScene, ADraggedElementSnapsToTilesAndIsPlacedOnlyOnFreeOnes) {
  editor->Init(1);
  PointAt(editor->PointListToWorldPos({5, 7}, {}));
  ui->btnGoList[1]->GetComponent<Engine::UI::Button>()->Click();  // the bush, 1 × 1
  SceneObject* dragged = editor->curDragGoContainer.Get();
  ASSERT_NE(dragged, nullptr);
  auto* listener = dragged->GetComponent<DragListener>();
  EXPECT_TRUE(listener->isDraging);
  // The button click has already started the drag; the frame is what turns the pointer's position
  // into tileVec.
  Step();
  EXPECT_EQ(listener->tileVec, (Tile{5, 7}));
  // A refused drop leaves the drag running, so the same element can be dropped again further on.
  listener->EndDrag();
  EXPECT_TRUE(listener->isDraging) << "(5, 7) is the rock's";
  EXPECT_TRUE(ui->warningTxt->ActiveSelf());
  for (int i = 0; i < 5; ++i) Step(0.1f);
  // Five frames of 0.1 s are 5/6 of a rise of 350 that lasts 0.6 s, about 291.7.
  EXPECT_NEAR(ui->warningTxt->GetTransform().LocalPosition().y, 350 * 5 / 6.0f, 0.5f);
  // The sixth frame reaches 0.6 s and the seventh goes past it, so the check does not hang on the
  // rounding of the summed frame times.
  Step(0.1f);
  Step(0.1f);
  EXPECT_FALSE(ui->warningTxt->ActiveSelf()) << "hidden once the rise ends";
  EXPECT_EQ(ui->warningTxt->GetTransform().LocalPosition().y, 0);

  // The shift stays within half a tile (0.3) of the centre, so the tile is still (7, 8), and x
  // must come out as -5.1, the tile's centre, and not as the pointer's -5.0.
  PointAt(editor->PointListToWorldPos({7, 8}, {}) + Vector2{0.1f, -0.2f});
  Step();
  EXPECT_EQ(listener->tileVec, (Tile{7, 8}));
  EXPECT_FLOAT_EQ(dragged->GetTransform().Position().x, editor->PointListToWorldPos({7, 8}, {}).x)
      << "snapped to the centre";
  listener->EndDrag();
  EXPECT_FALSE(listener->isDraging);
  // Placing must let go of the dragged element; otherwise the next button click would destroy it
  // as unplaced.
  EXPECT_EQ(editor->curDragGoContainer.Get(), nullptr);
  EXPECT_TRUE(editor->tileOccList.Holds({7, 8}));
  EXPECT_EQ(&dragged->GetTransform().Parent()->Owner(), editor->zhangaiGo.Get());

  PointAt({0, 0});
  ui->btnGoList[1]->GetComponent<Engine::UI::Button>()->Click();
  SceneObject* second = editor->curDragGoContainer.Get();
  ui->btnGoList[0]->GetComponent<Engine::UI::Button>()->Click();
  EXPECT_FALSE(Engine::Object::IsAlive(second)) << "a new button click destroys the unplaced element";
  EXPECT_NE(editor->curDragGoContainer.Get(), nullptr);
}

TEST_F(MapEditorScene, TwoClicksWithinThreeTenthsOfASecondDeleteAnElement) {
  editor->Init(1);
  Step(1.0f);
  struct Case {
    float gap;
    bool deleted;
  };
  // The slow pair comes first because it must leave the rock in place for the fast pair.
  for (Case c : {Case{0.35f, false}, Case{0.25f, true}}) {
    DragListener* rock = ListenerOf(0);
    ASSERT_NE(rock, nullptr);
    // Keeps the last click of one pair from counting with the first click of the next.
    Step(1.0f);
    Click(*rock);
    Step(c.gap);
    Click(*rock);
    EXPECT_EQ(ListenerOf(0) == nullptr, c.deleted) << c.gap << " s apart";
    EXPECT_EQ(editor->tileOccList.Holds({4, 7}), !c.deleted) << c.gap << " s apart";
  }
  EXPECT_TRUE(editor->tileOccList.Holds({10, 10})) << "the other element keeps its tile";
  EXPECT_EQ(editor->MapDrawNode[7][4]->GetComponent<Engine::SpriteRenderer>()->sprite->name, MapEditorUtil::UsableTile);
}

TEST_F(MapEditorScene, RedraggingAPlacedElementFreesItsTilesUntilItIsDroppedAgain) {
  editor->Init(1);
  DragListener* rock = ListenerOf(0);
  PointAt(editor->PointListToWorldPos({4, 7}, {}));
  Engine::UI::PointerEventData data;
  // Beginning a drag gives the tiles back, so the element does not stand in its own way when it is
  // dropped near its old place.
  rock->OnBeginDrag(data);
  EXPECT_FALSE(editor->tileOccList.Holds({4, 7}));
  PointAt(editor->PointListToWorldPos({20, 12}, {}));
  Step();
  rock->OnEndDrag(data);
  EXPECT_FALSE(rock->isDraging);
  // The bush now comes first: the rock's entries were removed and its new ones added at the end.
  EXPECT_EQ(editor->tileOccList.Entries(),
            (std::vector<Tile>{{10, 10}, {20, 12}, {21, 12}, {20, 11}, {21, 11}, {20, 10}, {21, 10}}));
  editor->SetTileMapActive();
  EXPECT_FALSE(editor->TileMapNode->ActiveSelf());
}

}  // namespace
