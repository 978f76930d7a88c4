/*
 * Turns table rows and asset paths into scene objects for the editor, and converts the pointer to
 * world units. An element id leads to its row and from there to a skeleton row, whose resource
 * name gives the asset path and the object's name. Assets come from a loader where one is set on
 * the shared instance, else a plain value is built from the path.
 */
#include "game/map_editor/map_editor_util.h"

#include "engine/exception.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "game/tables/csv_assistant.h"
#include "ui/input.h"

using Kavra::MapEditing::FootprintSize;
using Kavra::MapEditing::Tile;

MapEditorUtil& MapEditorUtil::Instance() {
  static MapEditorUtil instance;
  return instance;
}

Engine::Vector3 MapEditorUtil::GetPosWithInputMouse() const {
  // With the default halfScreen, pixel (1060, 640) gives (1, 1) and pixel (960, 540) the origin.
  const Engine::Vector2 pointer = Engine::UI::Input::PointerPosition();
  return {(pointer.x - halfScreen.x) / 100.0f, (pointer.y - halfScreen.y) / 100.0f, (0 - halfScreen.z) / 100.0f};
}

std::vector<Tile> MapEditorUtil::GetTileGroup(Tile anchor, int mapElementId) const {
  auto row = CsvAssistant::GetMapElementCsv()->GetRowByKey(mapElementId);
  if (!row) throw Engine::Exception::NullReference("No map element " + std::to_string(mapElementId) + ".");
  return Kavra::MapEditing::GetTileGroup(anchor, FootprintSize::Parse(row->Size));
}

Engine::SceneObject* MapEditorUtil::CreateMapElement(int mapElementId, Engine::Vector2 position) const {
  auto row = CsvAssistant::GetMapElementCsv()->GetRowByKey(mapElementId);
  // An unknown element gives null, which CreateMapElenmentTile skips, but an element whose
  // skeleton row is missing throws.
  if (!row) return nullptr;
  auto role = CsvAssistant::GetRoleSkeletonCsv()->GetRowByKey(row->Sp);
  if (!role) throw Engine::Exception::NullReference("No role skeleton " + std::to_string(row->Sp) + ".");
  const std::string path = "Assets/HotUpdateResources/" + std::string(SkeletonPackage) + "/" + role->ResName + "/" +
                           role->ResName + "_SkeletonData.asset";
  Engine::SkeletonAnimation& skeleton = CreateSkeleton(role->ResName, LoadSkeletonAsset(path), *role);
  Engine::Transform& t = skeleton.GetTransform();
  t.SetLocalScale({1, 1, 1});
  t.SetPosition({position.x, position.y, 0});
  return &skeleton.Owner();
}

Engine::SkeletonAnimation& MapEditorUtil::CreateSkeleton(const std::string& resName,
                                                         std::shared_ptr<const Engine::SkeletonData> asset,
                                                         const RoleSkeletonRow& row) const {
  auto& object = Engine::SceneObject::Create(resName);
  auto& skeleton = object.AddComponent<Engine::SkeletonAnimation>();
  skeleton.skeletonDataAsset = std::move(asset);
  // The data asset must be set first, since Initialize builds the skeleton from it; the skin is
  // then chosen on the result.
  skeleton.Initialize(true);
  skeleton.Renderer()->sortingOrder = 1;
  skeleton.SetSkin(row.Skin);
  return skeleton;
}

Engine::SceneObject& MapEditorUtil::CreateTileItem() const {
  auto& object = Engine::SceneObject::Create("TileItem");
  object.AddComponent<Engine::SpriteRenderer>().sortingLayerName = "UI";
  return object;
}

std::shared_ptr<const Engine::Sprite> MapEditorUtil::LoadSpriteAsset(std::string_view path) const {
  if (spriteLoader) return spriteLoader(path);
  // The background size matters because the editor derives its grid from it: 19.2 by 10.8 units
  // become 1920 by 1080 pixels.
  const bool background = path.find("/MapImg/") != std::string_view::npos;
  return std::make_shared<Engine::Sprite>(
      Engine::Sprite{std::string(path), background ? Engine::Vector2{19.2f, 10.8f} : Engine::Vector2{1, 1}});
}

std::shared_ptr<const Engine::SkeletonData> MapEditorUtil::LoadSkeletonAsset(std::string_view path) const {
  if (skeletonLoader) return skeletonLoader(path);
  auto data = std::make_shared<Engine::SkeletonData>();
  // The path a/hero/hero_SkeletonData.asset gives the name hero. Without a slash both searches
  // fail and the whole path becomes the name.
  std::string_view folder = path.substr(0, path.rfind('/'));
  data->name = std::string(folder.substr(folder.rfind('/') + 1));
  return data;
}

std::shared_ptr<const Engine::Sprite> MapEditorUtil::TileSprite(std::string_view look) {
  return std::make_shared<Engine::Sprite>(Engine::Sprite{std::string(look), {0.1f, 0.1f}});
}
