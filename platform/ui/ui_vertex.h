#pragma once
// One vertex of an interface mesh: position, normal, tangent, a colour of 8-bit channels and four texture
// coordinates.

#include "engine/color.h"
#include "engine/color32.h"
#include "engine/vector3.h"
#include "engine/vector4.h"

namespace Engine::UI {

struct UiVertex {
  Vector3 position;
  Vector3 normal{0, 0, -1};
  Vector4 tangent{1, 0, 0, -1};
  Color32 color{255, 255, 255, 255};
  Vector4 uv0;
  Vector4 uv1;
  Vector4 uv2;
  Vector4 uv3;

  static UiVertex At(Vector3 position, Color color, Vector2 uv = {}) {
    UiVertex v;
    v.position = position;
    v.color = color;
    v.uv0 = Vector4(uv);
    return v;
  }
};

}  // namespace Engine::UI
