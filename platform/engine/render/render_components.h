#pragma once
// Data models of the rendering and 2D physics pieces scene code sets up; nothing is drawn or simulated.
//
//   Sprite          a picture by name, with its size in world units (100 pixels per unit)
//   SpriteRenderer  which sprite an object shows, on which sorting layer and order, in which colour
//   MeshRenderer    the renderer of a mesh (a skeleton's): shown or not, sorting order, property block
//   Camera          an orthographic or perspective view; Main() is the first live enabled camera
//   BoxCollider2D   a box in the object's plane that pointer events hit: size and offset

#include <map>
#include <memory>
#include <string>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/vector2.h"

namespace Engine {

struct Sprite {
  std::string name;
  Vector2 size;  // world units
};

class SpriteRenderer : public Clonable<SpriteRenderer> {
 public:
  std::shared_ptr<const Sprite> sprite;
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  Color color{1, 1, 1, 1};
  // Half the sprite's world size, scaled by the object's world scale; zero without a sprite.
  Vector2 Extents() const;
};

class MeshRenderer : public Clonable<MeshRenderer> {
 public:
  bool enabled = true;
  int sortingOrder = 0;
  // The material property block: float properties by name, replaced whole.
  std::map<std::string, float> propertyBlock;
};

class Camera : public Clonable<Camera> {
 public:
  bool orthographic = true;
  float orthographicSize = 5;
  // The first live, enabled camera on an active object; null when none.
  static Camera* Main();
};

class BoxCollider2D : public Clonable<BoxCollider2D> {
 public:
  Vector2 size{1, 1};
  Vector2 offset{0, 0};
};

}  // namespace Engine
