/*
 * Works out a sprite's extents from its object's current world scale and finds the main camera by
 * a fresh search on each call, caching neither.
 */
#include "engine/render/render_components.h"

#include "engine/scene_object.h"
#include "engine/transform.h"

namespace Engine {

Vector2 SpriteRenderer::Extents() const {
  if (!sprite) return {0, 0};
  const Vector3 scale = GetTransform().LossyScale();
  return {sprite->size.x * 0.5f * scale.x, sprite->size.y * 0.5f * scale.y};
}

Camera* Camera::Main() {
  for (Camera* camera : SceneObject::FindComponents<Camera>())
    if (camera->IsActiveAndEnabled()) return camera;
  return nullptr;
}

}  // namespace Engine
