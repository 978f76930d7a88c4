/*
 * Fills the editor's list with one button per map element row and turns a click into a dragged
 * element. MapEditor::Init clears the old buttons through ClearMap before it calls Init here,
 * which itself only appends. The button's name carries the element id from Init to the click
 * handler.
 */
#include <string>

#include "engine/number_text.h"
#include "engine/transform.h"
#include "engine/tween/tween.h"
#include "game/map_editor/map_editor.h"
#include "game/map_editor/map_editor_util.h"
#include "game/tables/csv_assistant.h"
#include "ui/button.h"
#include "ui/text.h"

using Engine::SceneObject;

void MapUI::OnStart() { _mapEditor = Owner().GetComponent<MapEditor>(); }

void MapUI::Init() {
  // The lookup is repeated here so that Init also works before OnStart has run.
  if (!_mapEditor) _mapEditor = Owner().GetComponent<MapEditor>();
  SceneObject* parent = content.Get();
  SceneObject* model = buttonTemplate.Get();
  if (!parent || !model) throw Engine::Exception::NullReference("The map editor's button list is not set up.");
  for (const auto& row : CsvAssistant::GetMapElementCsv()->GetAllRowList()) {
    SceneObject& button = SceneObject::Clone(*model, &parent->GetTransform());
    button.GetTransform().SetLocalScale({1, 1, 1});
    button.SetActive(true);
    button.SetName(std::to_string(row->ID));
    if (auto* text = button.GetComponentInChildren<Engine::UI::Text>(true)) text->SetText(std::to_string(row->Name));
    if (auto* control = button.GetComponent<Engine::UI::Button>()) {
      Engine::ObjectRef<SceneObject> self(button);
      Engine::ObjectRef<MapEditor> editor = _mapEditor;
      // The handler captures references instead of pointers, so a click does nothing if either
      // object is gone.
      control->OnClick().Add([self, editor] {
        MapEditor* e = editor.Get();
        SceneObject* b = self.Get();
        if (!e || !b) return;
        // Drops a container not yet put down, so that curDragGoContainer can take the new one.
        e->DeleteCurDragContainer();
        const Engine::Vector3 pointer = MapEditorUtil::Instance().GetPosWithInputMouse();
        const int id = static_cast<int>(Engine::ParseInt(b->Name()).value_or(0));
        SceneObject& container = e->CreateDragContainer({pointer.x, pointer.y}, id, true, true);
        e->CreateMapElenmentTile(id, container);
      });
    }
    btnGoList.emplace_back(button);
  }
}

void MapUI::Clear() {
  for (std::size_t i = btnGoList.size(); i-- > 0;)
    if (SceneObject* button = btnGoList[i].Get()) Engine::Object::DestroyNow(button);
  btnGoList.clear();
}

void MapUI::ShowWarningTxt() {
  SceneObject* text = warningTxt.Get();
  if (!text) return;
  text->SetActive(true);
  Engine::ObjectRef<SceneObject> shown(text);
  // The text moves to local height 350 in 0.6 seconds; the reset to the local origin lets the next
  // warning start from there again.
  Engine::Tween::MoveLocalY(text->GetTransform(), 350, 0.6f)->OnComplete([shown] {
    if (SceneObject* t = shown.Get()) {
      t->SetActive(false);
      t->GetTransform().SetLocalPosition({0, 0, 0});
    }
  });
}
