#pragma once
// UI::ClickHuaBan: a tap effect. In the late update of each frame in which the primary button went down it
// shows the tap particle at the tap (the pointer seen through the main camera, or as a world point without
// one; z = 0): the first _maxLiziNum taps each make a copy of the template "TapParticle_HuaBan" (loaded once
// through AssetMgr, kept across scene loads, pooled under the pool's size before the add); later taps move
// the pooled copy under _curIndex there and stop and play its particle system. _curIndex then moves on round
// the pool, so taps take turns.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/scene_object.h"

namespace UI {

class ClickHuaBan : public Engine::Clonable<ClickHuaBan> {
 public:
  static constexpr const char* kTemplatePath =
      "Assets/HotUpdateResources/Prefab/Effect/UI_Effect/Tap/TapParticle_HuaBan.prefab";
  using TemplateLoader = std::function<Engine::SceneObject*(const std::string& path)>;

  ClickHuaBan() { SetPasses(Engine::FramePass::LateUpdate); }

  // How the template is loaded; AssetMgr's typed load by default.
  static void SetTemplateLoader(TemplateLoader loader);

  std::map<int32_t, Engine::ObjectRef<Engine::SceneObject>> _liziList;
  int32_t _maxLiziNum = 3;
  int32_t _curIndex = 0;

 protected:
  void OnLateUpdate() override;

 private:
  Engine::ObjectRef<Engine::SceneObject> template_;
};

}  // namespace UI
