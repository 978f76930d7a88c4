#pragma once
// Helpers of the battle map editor: the pointer in world units, footprints, element looks (skeletons) and
// tile objects, and where sprites and skeleton data come from.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/render_components.h"
#include "engine/skeleton/skeleton.h"
#include "engine/vector3.h"
#include "game/map_editor/map_geometry.h"

struct RoleSkeletonRow;

class MapEditorUtil {
 public:
  static MapEditorUtil& Instance();

  Engine::Vector3 halfScreen{960, 540, 0};

  // (pointer position in screen pixels − halfScreen) / 100.
  Engine::Vector3 GetPosWithInputMouse() const;
  // The element's footprint anchored at its top-left tile; an unknown element id throws
  // System.NullReferenceException.
  std::vector<Kavra::MapEditing::Tile> GetTileGroup(Kavra::MapEditing::Tile anchor, int mapElementId) const;
  // The element's look at (x, y, 0), scale 1; null for an unknown element id.
  Engine::SceneObject* CreateMapElement(int mapElementId, Engine::Vector2 position) const;
  Engine::SkeletonAnimation& CreateSkeleton(const std::string& resName,
                                            std::shared_ptr<const Engine::SkeletonData> asset,
                                            const RoleSkeletonRow& row) const;
  // An object with a sprite renderer without sprite on the sorting layer "UI".
  Engine::SceneObject& CreateTileItem() const;

  // Sprites and skeleton data by full asset path. Nothing is drawn, so a sprite is its name and size: by
  // default a map background ("…/MapImg/…") is the 1920 × 1080 design screen, any other path a one-unit
  // sprite; skeleton data is named after the path's last folder, with no animations. Tools and tests may
  // replace either loader (none restores the default).
  std::shared_ptr<const Engine::Sprite> LoadSpriteAsset(std::string_view path) const;
  std::shared_ptr<const Engine::SkeletonData> LoadSkeletonAsset(std::string_view path) const;
  std::function<std::shared_ptr<const Engine::Sprite>(std::string_view)> spriteLoader;
  std::function<std::shared_ptr<const Engine::SkeletonData>(std::string_view)> skeletonLoader;

  // The skeleton runtime's package name, the folder of its resources.
  static constexpr std::string_view SkeletonPackage = Engine::SkeletonPackage;
  // The tile looks.
  static constexpr std::string_view UsableTile = "MapTile_Usable";
  static constexpr std::string_view BlockedTile = "MapTile_Blocked";
  static constexpr std::string_view OccupiedTile = "MapTile_Occupied";
  static std::shared_ptr<const Engine::Sprite> TileSprite(std::string_view look);
};
