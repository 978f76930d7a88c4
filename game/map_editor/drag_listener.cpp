/*
 * Lets the pointer drag a map element from tile to tile, drop it and delete it. BeginDrag records
 * the grab offset, OnUpdate follows the pointer and keeps tileVec current, and EndDrag uses that
 * tile to place the element. A click ends a running drag, and two clicks close together delete the
 * element.
 */
#include <cmath>

#include "engine/exception.h"
#include "engine/game_time.h"
#include "engine/transform.h"
#include "game/map_editor/map_editor.h"
#include "game/map_editor/map_editor_util.h"

using Engine::Vector3;
using Kavra::MapEditing::Tile;

void DragListener::OnWake() {
  if (!_mapEditor) _mapEditor = Engine::SceneObject::FindComponent<MapEditor>();
}

MapEditor& DragListener::Editor() const {
  MapEditor* editor = _mapEditor.Get();
  if (!editor) throw Engine::Exception::NullReference("The element has no map editor.");
  return *editor;
}

Tile DragListener::CalTileVec(Engine::Vector2 position) {
  tileVec = Editor().Geometry().CalTileVec(position);
  return tileVec;
}

void DragListener::BeginDrag(bool withEvent) {
  // Frees the tiles held at the old position, so it must run before dragging changes tileVec.
  if (withEvent) Editor().RemoveOccTile(MapEditorUtil::Instance().GetTileGroup(tileVec, mapElementId));
  isDraging = true;
  const Vector3 pointer = MapEditorUtil::Instance().GetPosWithInputMouse();
  const Vector3 at = GetTransform().Position();
  offSet = {pointer.x - at.x, pointer.y - at.y, pointer.z - at.z};
}

void DragListener::OnUpdate() {
  if (!isDraging || !_mapEditor) return;
  const Vector3 pointer = MapEditorUtil::Instance().GetPosWithInputMouse();
  Engine::Transform& t = GetTransform();
  // The pointer position is applied unsnapped first, because the tile is worked out from it;
  // snapping follows. The offset stays fixed, so snapping errors do not add up.
  t.SetPosition({pointer.x - offSet.x, pointer.y - offSet.y, pointer.z - offSet.z});
  const Vector3 at = t.Position();
  CalTileVec({at.x, at.y});
  const Engine::Vector2 centre = Editor().Geometry().TileCentre(tileVec);
  t.SetPosition({centre.x, centre.y, 0});
}

void DragListener::EndDrag() {
  MapEditor& editor = Editor();
  const auto tiles = MapEditorUtil::Instance().GetTileGroup(tileVec, mapElementId);
  for (Tile tile : tiles) {
    // One invalid tile refuses the whole drop and leaves isDraging set, so the element goes on
    // following the pointer.
    if (!editor.CheckValid(tile)) {
      if (isDraging)
        if (MapUI* ui = editor.UI()) ui->ShowWarningTxt();
      return;
    }
  }
  isDraging = false;
  editor.PutDragContainer(GetTransform(), tiles);
}

void DragListener::OnPointerClick(Engine::UI::PointerEventData&) {
  if (isDraging) {
    lastClickTime = 0;
    EndDrag();
  }
  const float now = Engine::Time::GameTime();
  // Clicks at 10.0 and 10.2 seconds delete the element; at 10.0 and 10.5 the second merely starts
  // a new pair.
  if (now - lastClickTime <= 0.3f) {
    MapEditor& editor = Editor();
    isDraging = false;
    lastClickTime = 0;
    _mapEditor = nullptr;
    editor.DeleteDragContainer(mapElementId, index, tileVec, Owner());
    return;
  }
  lastClickTime = now;
}
