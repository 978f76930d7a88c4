#pragma once
// The skeleton wrappers game code plays animations through: SkeletonObject in the world (a skeleton
// component with a mesh renderer) and SkeletonUIObject in the interface (a skeleton graphic).

#include <functional>
#include <string>
#include <string_view>

#include "engine/color.h"
#include "game/skeleton/skeleton_wrapper.h"

namespace Framework::Skeleton {

class SkeletonObject final : public SkeletonWrapper<Engine::SkeletonAnimation> {
 public:
  // The registered component type: the managed face's class name (scene files, the managed face).
  static constexpr std::string_view TypeName_ = "SkeletonObject";
  static void Register();

  // Name, Id, Orientation; parent (keeping local values), local position and scale (z 0); the renderer's
  // sorting order; the object's layer; then the skin when one is named.
  void InitSkeleton(const SkeletonArgs& args);
  void EnableMeshRender(bool flag);
  void ChangeRed(bool flag);
  // Replaces the renderer's property block with "_BlurRadius" 3 (on) or 0 (off).
  void SetMohu(bool flag);
  // Logs an error without an animation state; otherwise clears every track and drops the state.
  void ClearTrack();

 protected:
  void OnWake() override;
  void ReportMissingForSet(const std::string& message) const override;

 private:
  Engine::MeshRenderer& RequireRenderer();
};

class SkeletonUIObject final : public SkeletonWrapper<Engine::SkeletonGraphic> {
 public:
  static constexpr std::string_view TypeName_ = "SkeletonUIObject";
  static void Register();

  // The skeleton's material by asset path; its name, or throws Engine::Exception
  // (System.NullReferenceException) for a missing one. By default the asset facade's synchronous load.
  static inline std::function<std::string(std::string_view path)> LoadMaterial;
  // "Assets/HotUpdateResources/<package>/<name>/<name>_Material.mat".
  static std::string MaterialPath(std::string_view name);

  // The material first (a missing one is a warning and the rest goes on), then the args as the world
  // wrapper applies them, without a sorting order.
  void InitSkeleton(const SkeletonArgs& args);
  void SetColor(Engine::Color newColor) { color = newColor; }
  // Drops the pending completion notifications only.
  void ClearTrack();
  // Plays actName on track 0 over [E × startRate, E × endRate] of its end time E, from the setup pose,
  // with the component's time scale tScale.
  void updateSkeleton(std::string_view actName, float startRate, float endRate, bool loop, float tScale);

 protected:
  void OnWake() override;
  void ReportMissingForSet(const std::string& message) const override;
};

}  // namespace Framework::Skeleton
