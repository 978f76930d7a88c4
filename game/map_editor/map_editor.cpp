/*
 * Rebuilds a battle map in the scene from its table row and keeps the look of each usable tile in
 * step with which tiles are taken. Init loads the tables, fetches the row, clears the old scene,
 * then builds the grid before the elements, because placing an element reads the geometry. A
 * dragged element goes through CreateDragContainer and CreateMapElenmentTile and ends in
 * PutDragContainer or a delete method. AddOccTile and RemoveOccTile change tileOccList and then
 * repaint the grid from it.
 */
#include "game/map_editor/map_editor.h"

#include <cmath>
#include <string>

#include "core/log.h"
#include "engine/exception.h"
#include "engine/number_text.h"
#include "engine/transform.h"
#include "game/map_editor/map_editor_util.h"
#include "game/tables/csv_assistant.h"
#include "game/tables/csv_functions.h"

using Engine::SceneObject;
using Engine::Vector2;
using Engine::Vector3;
using Kavra::MapEditing::MapGeometry;
using Kavra::MapEditing::Tile;

void MapEditor::Init(int mapId) {
  InitRowData();
  _battleMapRow = CsvAssistant::GetBattleMapCsv()->GetRowByKey(mapId);
  if (!_battleMapRow) throw Engine::Exception::NullReference("No battle map " + std::to_string(mapId) + ".");
  // The new sprite must be in place before InitTileMap, which derives the grid size from the
  // background's extents.
  if (Engine::SpriteRenderer* background = bg.Get())
    background->sprite = MapEditorUtil::Instance().LoadSpriteAsset("Assets/HotUpdateResources/UI/Wd/MapImg/" +
                                                                   _battleMapRow->MapName + ".png");
  ClearMap();
  InitTileMap();
  if (MapUI* ui = UI()) ui->Init();
}

void MapEditor::InitRowData() {
  int accessors = 0;
  for (std::string_view name : CsvAssistant::MemberNames())
    if (name.starts_with("Get") && name.ends_with("Csv")) ++accessors;
  int created = 0;
  for (const auto& type : CsvAssistant::AllTableTypes()) {
    auto table = type.create();
    std::string name(type.className);
    // A type named FooCsvPlus is registered as FooCsv. Each pass erases one occurrence, wherever
    // it stands, until none is left.
    if (name.ends_with("Plus")) {
      for (std::size_t at; (at = name.find("Plus")) != std::string::npos;) name.erase(at, 4);
    }
    Framework::Utility::CsvHelper::CsvFunctions::RegisterCsv(name, table);
    table->InitCsv(nullptr);
    ++created;
  }
  Kavra::Core::Log::Error("实际检测脚本 = " + std::to_string(created) + " 生成 = " + std::to_string(accessors));
}

void MapEditor::ClearMap() {
  MapDrawNode.clear();
  mapElementList.clear();
  tileOccList.Clear();
  if (SceneObject* node = TileMapNode.Get()) Engine::Object::DestroyNow(node);
  TileMapNode = nullptr;
  if (SceneObject* parent = zhangaiGo.Get()) {
    Engine::Transform& t = parent->GetTransform();
    for (std::size_t i = t.ChildCount(); i-- > 0;) Engine::Object::DestroyNow(&t.GetChild(i).Owner());
  }
  if (MapUI* ui = UI()) ui->Clear();
  if (SceneObject* dragged = curDragGoContainer.Get()) Engine::Object::DestroyNow(dragged);
  curDragGoContainer = nullptr;
}

void MapEditor::InitTileMap() {
  ItemW = static_cast<float>(_battleMapRow->TileWidth);
  ItemWPos = ItemW / 100.0f;
  const Vector2 extents = bg ? bg->Extents() : Vector2{0, 0};
  // Extents are half sizes in world units of 100 pixels, hence the factor 200: 9.6 by 5.4 gives
  // 1920 by 1080 pixels. Without a background the size is 0 by 0 and the grid has no tiles.
  loadTile(extents.x * 200.0f, extents.y * 200.0f);
  CreateElementsSprite(_battleMapRow->MapElements, _battleMapRow->MapElementsTilePoint, _battleMapRow->XYTileNum,
                       _battleMapRow->TileWidth);
  if (SceneObject* parent = zhangaiGo.Get()) parent->GetTransform().SetAsLastSibling();
}

void MapEditor::loadTile(float mapW, float mapH) {
  // The public fields below are copies of this geometry. If its constructor throws, geometry_ is
  // left empty and Geometry() throws too.
  geometry_.emplace(mapW, mapH, _battleMapRow->TileWidth);
  ItemW = geometry_->ItemW;
  ItemWPos = geometry_->ItemWPos;
  XNum = geometry_->XNum;
  YNum = geometry_->YNum;
  LeftDownPos = geometry_->LeftDownPos;
  Engine::Camera* camera = Engine::Camera::Main();
  // Without a main camera the view shrinks to a point, and only the tile at the world origin can
  // stay usable.
  MapData = geometry_->Blocking(camera ? camera->orthographicSize : 0.0f, _battleMapRow->MapDownTile,
                                _battleMapRow->MapTopTile);
  DrawTileMapItem();
}

void MapEditor::DrawTileMapItem() {
  SceneObject& node = SceneObject::Create("地图格子");
  TileMapNode = &node;
  MapDrawNode.clear();
  for (int y = 0; y < YNum; ++y) {
    for (int x = 0; x < XNum; ++x) {
      // The name is data: RefreshOccTile parses row and column back out of it, so 3_7 is row 3,
      // column 7.
      SceneObject& tile = SceneObject::Create(std::to_string(y) + "_" + std::to_string(x));
      auto& sprite = tile.AddComponent<Engine::SpriteRenderer>();
      sprite.sortingLayerName = "UI";
      sprite.sprite =
          MapEditorUtil::TileSprite(MapData[y][x] == 1 ? MapEditorUtil::BlockedTile : MapEditorUtil::UsableTile);
      Engine::Transform& t = tile.GetTransform();
      // Tile sprites are 0.1 units wide, so this scale makes them one tile wide: 60 pixels give
      // scale 6 and a width of 0.6 units.
      t.SetLocalScale({ItemW / 10, ItemW / 10, ItemW / 10});
      t.SetPosition({LeftDownPos.x + ItemWPos * x + ItemWPos / 2, LeftDownPos.y + ItemWPos * y + ItemWPos / 2, 0});
      MapDrawNode[y][x] = &tile;
      t.SetParent(&node.GetTransform(), true);
    }
  }
}

// The footprint size is ignored: an element is positioned by the centre of its anchor tile, and
// its other tiles are laid out from there.
Vector2 MapEditor::PointListToWorldPos(Tile p, Vector2) const { return Geometry().TileCentre(p); }

// Percent is a fraction and is not clamped. From (0, 0) to (3, 4) at 0.5, the distance is 5 and
// the result (1.5, 2).
Vector2 MapEditor::GetBetweenPoint(Vector2 start, Vector2 end, float percent) {
  const float dx = end.x - start.x, dy = end.y - start.y;
  const float distance = std::sqrt(dx * dx + dy * dy);
  if (distance == 0) return start;
  return {start.x + dx / distance * (distance * percent), start.y + dy / distance * (distance * percent)};
}

void MapEditor::CreateElementsSprite(const std::vector<int>& mapElements, const std::vector<Vector2>& points,
                                     const std::vector<Vector2>& xyNums, int) {
  // The lists run in parallel. Checking them before the loop means a short list creates no element
  // at all; surplus entries are ignored.
  if (points.size() < mapElements.size() || xyNums.size() < mapElements.size())
    throw Engine::Exception("System.IndexOutOfRangeException", "Index was outside the bounds of the array.");
  for (std::size_t i = 0; i < mapElements.size(); ++i) {
    const Tile tile{static_cast<int>(points[i].x), static_cast<int>(points[i].y)};
    CreateElementSprite(mapElements[i], PointListToWorldPos(tile, xyNums[i]), xyNums[i]);
  }
}

void MapEditor::CreateElementSprite(int mapElementID, Vector2 postion, Vector2) {
  SceneObject& container = CreateDragContainer(postion, mapElementID, false, false);
  CreateMapElenmentTile(mapElementID, container);
  if (SceneObject* parent = zhangaiGo.Get()) container.GetTransform().SetParent(&parent->GetTransform(), true);
  DragListener* listener = container.GetComponent<DragListener>();
  AddOccTile(MapEditorUtil::Instance().GetTileGroup(listener->CalTileVec(postion), mapElementID));
}

SceneObject& MapEditor::CreateDragContainer(Vector2 pos, int id, bool isStartDrag, bool isSetCurDrag) {
  SceneObject& container = SceneObject::Create("DragContainer" + std::to_string(id));
  container.GetTransform().SetPosition({pos.x, pos.y, 0});
  container.GetTransform().SetLocalScale({1, 1, 1});
  auto& listener = container.AddComponent<DragListener>();
  listener._mapEditor = this;
  listener.mapElementId = id;
  // ClearMap does not reset the counter, so indices are not reused after a map change.
  listener.index = idIndex++;
  if (isStartDrag) listener.BeginDrag(false);
  // The collider gets its size in CreateMapElenmentTile, which looks it up on the container and so
  // must run after this.
  dragBoxCollider2D = &container.AddComponent<Engine::BoxCollider2D>();
  mapElementList.emplace_back(container);
  if (isSetCurDrag) curDragGoContainer = &container;
  return container;
}

// The container's origin is the centre of the top-left tile and rows go down from it, matching the
// tiles that MapEditorUtil::GetTileGroup returns for occupancy.
void MapEditor::CreateMapElenmentTile(int id, SceneObject& container) {
  auto row = CsvAssistant::GetMapElementCsv()->GetRowByKey(id);
  if (!row) throw Engine::Exception::NullReference("No map element " + std::to_string(id) + ".");
  const auto size = Kavra::MapEditing::FootprintSize::Parse(row->Size);
  for (int d = 0; d < size.height; ++d) {
    for (int f = 0; f < size.width; ++f) {
      MapTileItem item;
      item.Init(ItemW / 10, f, d);
      Engine::Transform& t = item.tileGo->GetTransform();
      t.SetParent(&container.GetTransform(), false);
      t.SetLocalPosition({f * ItemWPos, -d * ItemWPos, 0});
    }
  }
  if (Engine::BoxCollider2D* collider = container.GetComponent<Engine::BoxCollider2D>()) {
    collider->size = {ItemWPos * size.width, ItemWPos * size.height};
    // Moves from the anchor tile's centre to the footprint's centre. For 2 by 3 tiles of 0.6 units
    // the size is 1.2 by 1.8 and the offset (0.3, -0.6).
    collider->offset = {(size.width * 0.5f - 0.5f) * ItemWPos, -(size.height * 0.5f - 0.5f) * ItemWPos};
    if (SceneObject* look = MapEditorUtil::Instance().CreateMapElement(id, {0, 0})) {
      Engine::Transform& t = look->GetTransform();
      t.SetParent(&container.GetTransform(), false);
      const Vector3 at = t.LocalPosition();
      t.SetLocalPosition({at.x + collider->offset.x, at.y + collider->offset.y, at.z});
    }
  }
}

// The ids and the tile are taken by value, so they stay usable after RemoveMapElement has
// destroyed the container and its listener.
void MapEditor::DeleteDragContainer(int mapElementId, int index, Tile tileVec, SceneObject& object) {
  RemoveMapElement(index);
  RemoveOccTile(MapEditorUtil::Instance().GetTileGroup(tileVec, mapElementId));
  if (Engine::Object::IsAlive(&object)) Engine::Object::DestroyNow(&object);
  curDragGoContainer = nullptr;
}

// Destroys the newest entry with this index. Entries whose reference yields no object are passed
// over and stay in the list.
void MapEditor::RemoveMapElement(int index) {
  for (std::size_t i = mapElementList.size(); i-- > 0;) {
    SceneObject* container = mapElementList[i].Get();
    DragListener* listener = container ? container->GetComponent<DragListener>() : nullptr;
    if (listener && listener->index == index) {
      mapElementList.erase(mapElementList.begin() + static_cast<std::ptrdiff_t>(i));
      Engine::Object::DestroyNow(container);
      return;
    }
  }
}

// Hands a dragged container over to the map. As a child of zhangaiGo it goes with ClearMap, and
// resetting curDragGoContainer keeps DeleteCurDragContainer from destroying it when the next drag
// starts.
void MapEditor::PutDragContainer(Engine::Transform& transform, const std::vector<Tile>& tiles) {
  AddOccTile(tiles);
  if (SceneObject* parent = zhangaiGo.Get()) transform.SetParent(&parent->GetTransform(), true);
  curDragGoContainer = nullptr;
}

void MapEditor::AddOccTile(const std::vector<Tile>& tiles) {
  tileOccList.Add(tiles);
  RefreshOccTile();
}

void MapEditor::RemoveOccTile(const std::vector<Tile>& tiles) {
  tileOccList.Remove(tiles);
  RefreshOccTile();
}

bool MapEditor::CheckValid(Tile tile) const { return Kavra::MapEditing::CheckValid(tile, MapData, tileOccList); }

// Repaints from the whole of tileOccList, so a tile shared by two elements stays occupied when one
// is removed. Blocked tiles keep their look.
void MapEditor::RefreshOccTile() {
  SceneObject* node = TileMapNode.Get();
  if (!node) return;
  Engine::Transform& t = node->GetTransform();
  for (std::size_t i = 0; i < t.ChildCount(); ++i) {
    SceneObject& tile = t.GetChild(i).Owner();
    const std::string_view name = tile.Name();
    const auto bar = name.find('_');
    // Without an underscore, bar + 1 wraps to 0, so both substrings are the whole name and still
    // in range; the next line then skips the child.
    auto y = Engine::ParseInt(name.substr(0, bar)), x = Engine::ParseInt(name.substr(bar + 1));
    if (bar == std::string_view::npos || !y || !x) continue;
    const Tile at{static_cast<int>(*x), static_cast<int>(*y)};
    if (!Geometry().Contains(at) || MapData[at.y][at.x] == 1) continue;
    if (auto* sprite = tile.GetComponent<Engine::SpriteRenderer>())
      sprite->sprite =
          MapEditorUtil::TileSprite(tileOccList.Holds(at) ? MapEditorUtil::OccupiedTile : MapEditorUtil::UsableTile);
  }
}

void MapEditor::DeleteCurDragContainer() {
  if (SceneObject* dragged = curDragGoContainer.Get()) Engine::Object::DestroyNow(dragged);
  curDragGoContainer = nullptr;
}

void MapEditor::OutPutOccTile() const {
  const auto& entries = tileOccList.Entries();
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    Kavra::Core::Log::Error(Vector2{static_cast<float>(it->x), static_cast<float>(it->y)}.ToString(1));
}

void MapEditor::SetTileMapActive() {
  if (SceneObject* node = TileMapNode.Get()) node->SetActive(!node->ActiveSelf());
}

const MapGeometry& MapEditor::Geometry() const {
  if (!geometry_) throw Engine::Exception::InvalidOperation("The map editor has no map yet.");
  return *geometry_;
}

MapUI* MapEditor::UI() const { return Owner().GetComponent<MapUI>(); }

// Size is a scale factor, not a length. The indices do not affect the object; the caller positions
// it.
void MapTileItem::Init(float size, int, int) {
  SceneObject& tile = MapEditorUtil::Instance().CreateTileItem();
  tile.GetTransform().SetLocalScale({size, size, size});
  tileGo = &tile;
}
