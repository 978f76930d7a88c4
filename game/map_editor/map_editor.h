#pragma once
// The battle map editor, a design-scene tool: a tile grid over a battle map's background, the elements of
// a battle map row at their tiles, new elements dragged from a button list onto free tiles, deletion on a
// double click, and the list of occupied tiles.
//
//   MapEditor     the grid and the elements (a component; MapUI sits on the same object)
//   MapUI         the button list of map elements and the warning text
//   DragListener  the component on each placed or dragged element
//   MapTileItem   one footprint tile of an element
// Geometry, footprints and occupancy are in map_geometry.h.

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/render/render_components.h"
#include "engine/scene_object.h"
#include "game/map_editor/map_geometry.h"
#include "ui/event_handlers.h"

struct BattleMapRow;
class MapUI;
class DragListener;

class MapEditor : public Engine::Component {
 public:
  using Tile = Kavra::MapEditing::Tile;

  Engine::ObjectRef<Engine::SpriteRenderer> bg;  // set in the scene
  std::shared_ptr<const BattleMapRow> _battleMapRow;
  Engine::ObjectRef<Engine::SceneObject> zhangaiGo;  // parent of the placed elements, set in the scene
  std::vector<std::vector<int>> MapData;             // [y][x]: 0 usable, 1 blocked
  float ItemW = 0, ItemWPos = 0;
  int XNum = 0, YNum = 0;
  Engine::Vector2 LeftDownPos;
  std::map<int, std::map<int, Engine::ObjectRef<Engine::SceneObject>>> MapDrawNode;
  Engine::ObjectRef<Engine::SceneObject> TileMapNode;
  std::vector<Engine::ObjectRef<Engine::SceneObject>> mapElementList;
  Kavra::MapEditing::TileOccupancy tileOccList;
  Engine::ObjectRef<Engine::SceneObject> curDragGoContainer;
  Engine::ObjectRef<Engine::BoxCollider2D> dragBoxCollider2D;
  int idIndex = 0;

  // Loads the tables, then rebuilds everything for the map. An unknown map id throws
  // System.NullReferenceException.
  void Init(int mapId);
  // Registers and loads every table and logs "实际检测脚本 = {tables} 生成 = {accessors}".
  void InitRowData();
  void ClearMap();
  void InitTileMap();
  void loadTile(float mapW, float mapH);
  void DrawTileMapItem();

  Tile WorldPosToPoint(Engine::Vector2 v) const { return Geometry().WorldPosToPoint(v); }
  Engine::Vector2 PointToWorldPos(Tile p) const { return Geometry().PointToWorldPos(p); }
  Engine::Vector2 PointListToWorldPos(Tile p, Engine::Vector2 xyNum) const;
  static Engine::Vector2 GetBetweenPoint(Engine::Vector2 start, Engine::Vector2 end, float percent);

  void CreateElementsSprite(const std::vector<int>& mapElements, const std::vector<Engine::Vector2>& points,
                            const std::vector<Engine::Vector2>& xyNums, int tileWidth);
  void CreateElementSprite(int mapElementID, Engine::Vector2 postion, Engine::Vector2 size);
  Engine::SceneObject& CreateDragContainer(Engine::Vector2 pos, int id, bool isStartDrag, bool isSetCurDrag);
  void CreateMapElenmentTile(int id, Engine::SceneObject& container);
  void DeleteDragContainer(int mapElementId, int index, Tile tileVec, Engine::SceneObject& object);
  void RemoveMapElement(int index);
  void PutDragContainer(Engine::Transform& transform, const std::vector<Tile>& tiles);
  void AddOccTile(const std::vector<Tile>& tiles);
  void RemoveOccTile(const std::vector<Tile>& tiles);
  bool CheckValid(Tile tile) const;
  void RefreshOccTile();
  void DeleteCurDragContainer();
  void OutPutOccTile() const;
  void SetTileMapActive();

  // The grid of the current map; throws Engine::Exception (System.InvalidOperationException) before one.
  const Kavra::MapEditing::MapGeometry& Geometry() const;
  MapUI* UI() const;

 private:
  std::optional<Kavra::MapEditing::MapGeometry> geometry_;
};

class MapUI : public Engine::Component {
 public:
  Engine::ObjectRef<Engine::SceneObject> content;         // parent of the buttons
  Engine::ObjectRef<Engine::SceneObject> buttonTemplate;  // a button with a child text
  Engine::ObjectRef<Engine::SceneObject> warningTxt;
  std::vector<Engine::ObjectRef<Engine::SceneObject>> btnGoList;
  Engine::ObjectRef<MapEditor> _mapEditor;

  void Init();
  void Clear();
  void ShowWarningTxt();

 protected:
  void OnStart() override;
};

class DragListener : public Engine::Component,
                     public Engine::UI::PointerDownHandler,
                     public Engine::UI::BeginDragHandler,
                     public Engine::UI::DragHandler,
                     public Engine::UI::EndDragHandler,
                     public Engine::UI::PointerClickHandler {
 public:
  using Tile = Kavra::MapEditing::Tile;

  bool isDraging = false;
  Engine::Vector3 offSet;
  Engine::ObjectRef<MapEditor> _mapEditor;
  Tile tileVec;
  int mapElementId = 0;
  int index = 0;
  float lastClickTime = 0;

  Tile CalTileVec(Engine::Vector2 position);
  // The drag-begin step; with an event (a real drag of a placed element) it frees the footprint first.
  void BeginDrag(bool withEvent);
  // The drag-end step: placed when the whole footprint is valid, else the warning shows.
  void EndDrag();

  void OnPointerDown(Engine::UI::PointerEventData&) override {}
  void OnBeginDrag(Engine::UI::PointerEventData&) override { BeginDrag(true); }
  void OnDrag(Engine::UI::PointerEventData&) override {}
  void OnEndDrag(Engine::UI::PointerEventData&) override { EndDrag(); }
  void OnPointerClick(Engine::UI::PointerEventData& eventData) override;

 protected:
  void OnWake() override;
  void OnUpdate() override;

 private:
  MapEditor& Editor() const;
};

class MapTileItem {
 public:
  Engine::ObjectRef<Engine::SceneObject> tileGo;
  void Init(float size, int xIndex, int yIndex);
};
