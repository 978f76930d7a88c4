/*
 * Hands DllMgr a callback that loads an asset by path and returns its bytes as a vector of their
 * own.
 */
#include "bridge/asset_dll_loader.h"

#include <string>

#include "bridge/dll_mgr.h"
#include "content/asset_mgr.h"
#include "engine/bundle_asset.h"
#include "engine/exception.h"

namespace Kavra::Core {

void InstallAssetDllLoader() {
  DllMgr::SetAssetLoader([](std::string_view path) -> std::optional<std::vector<uint8_t>> {
    Engine::Object* asset = AssetMgr::Load(path);
    // No asset gives nullopt, while an existing but empty one gives an empty vector, so callers
    // can tell them apart.
    if (asset == nullptr) return std::nullopt;
    const auto* text = dynamic_cast<const Engine::TextFile*>(asset);
    if (text == nullptr)
      throw Engine::Exception("System.InvalidCastException",
                              "The asset " + std::string(path) + " is not a text or byte asset.");
    return std::vector<uint8_t>(text->Bytes().begin(), text->Bytes().end());
  });
}

}  // namespace Kavra::Core
