/*
 * Shows a particle effect at each tap, first by filling a small pool of clones and then by reusing
 * them in turn. The pool's current size decides which of the two happens, so its keys run 0, 1, 2
 * and so on in order of creation. With a maximum of 3, taps 4, 5, 6 and 7 reuse copies 0, 1, 2 and
 * 0.
 */
#include "game/effects/click_hua_ban.h"

#include "content/asset_mgr.h"
#include "engine/log.h"
#include "engine/render/render_components.h"
#include "engine/scene_manager.h"
#include "engine/transform.h"
#include "ui/input.h"
#include "ui/particle_system.h"
#include "ui/rect_geometry.h"

namespace UI {

namespace {
// One loader shared by all instances. An empty function selects the AssetMgr load.
ClickHuaBan::TemplateLoader& Loader() {
  static ClickHuaBan::TemplateLoader loader;
  return loader;
}
}  // namespace

void ClickHuaBan::SetTemplateLoader(TemplateLoader loader) { Loader() = std::move(loader); }

void ClickHuaBan::OnLateUpdate() {
  if (!Engine::UI::Input::PrimaryButtonDown()) return;
  Engine::Vector3 at = Engine::UI::ScreenToWorldPoint(Engine::Camera::Main(), Engine::UI::Input::PointerPosition());
  at.z = 0;
  const auto pooled = static_cast<int32_t>(_liziList.size());
  if (pooled < _maxLiziNum) {
    if (template_.Get() == nullptr) {
      template_ = Loader() ? Loader()(kTemplatePath) : Kavra::Core::AssetMgr::Load<Engine::SceneObject>(kTemplatePath);
      // Nothing is added to the pool on failure, so the next tap tries the load again.
      if (template_.Get() == nullptr) {
        Engine::Debug::LogError(std::string("No tap particle at ") + kTemplatePath + ".", this);
        return;
      }
    }
    Engine::SceneObject& copy = Engine::SceneObject::Clone(*template_.Get(), at, Engine::Quaternion::Identity());
    copy.GetTransform().SetLocalScale({1, 1, 1});
    _liziList[pooled] = &copy;
    Engine::SceneManager::Get().KeepAcrossLoads(copy);
    return;
  }
  // Guards the modulo below against a pool size of zero.
  if (_maxLiziNum <= 0) return;
  auto found = _liziList.find(_curIndex);
  Engine::SceneObject* copy = found != _liziList.end() ? found->second.Get() : nullptr;
  // Moves on before the null check, so a destroyed copy costs one tap and does not hold up the
  // rotation.
  _curIndex = (_curIndex + 1) % _maxLiziNum;
  if (copy == nullptr) return;
  if (auto* particles = copy->GetComponent<Engine::UI::ParticleSystem>()) {
    particles->Stop();
    particles->Play();
  }
  copy->GetTransform().SetPosition(at);
}

}  // namespace UI
