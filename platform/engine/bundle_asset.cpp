#include "engine/bundle_asset.h"

#include "engine/bundle_store.h"
#include "engine/engine_state.h"

namespace Engine {

std::string Asset::ToString() const { return std::string(Name()) + " (" + std::string(TypeName()) + ")"; }

void Asset::DestroyNowImpl() {
  MarkDestroyed();
  // Assets the store gave keep their memory until the end of the frame, like every destroyed object; one
  // made by its caller stays the caller's.
  if (std::unique_ptr<Asset> owned = BundleStore::Get().Release(*this)) EngineState::Get().loop.Bury(std::move(owned));
}

std::string_view AssetTypeName(AssetType type) {
  switch (type) {
    case AssetType::Any: return "Object";
    case AssetType::TextFile: return "TextFile";
    case AssetType::Template: return "SceneObject";
    case AssetType::Shader: return "ShaderRecord";
  }
  return "Object";
}

}  // namespace Engine
