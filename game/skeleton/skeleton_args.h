#pragma once
// What a skeleton wrapper is spawned with, and which way it faces.

#include <string>

#include "engine/vector2.h"

namespace Engine {
class Transform;
}

namespace Framework::Skeleton {

enum class SkeletonFaceDir : int { None = 0, Left = 1, Right = 2 };

struct SkeletonArgs {
  std::string Id;
  std::string Name;
  int Layer = 0;
  int SortingOrder = 100;
  Engine::Transform* Parent = nullptr;
  Engine::Vector2 LocalPosition{0, 0};
  Engine::Vector2 LocalScale{1, 1};
  std::string SkinName;
  int Orientation = 0;
};

}  // namespace Framework::Skeleton
