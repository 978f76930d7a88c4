/*
 * Adds to the shared SkeletonWrapper what differs between the world and the interface: waking,
 * spawning, clearing and reporting. Both types initialize on waking if a data asset is set, and
 * both InitSkeleton versions do their own step first, sorting order or material, and then call
 * ApplyArgs. The world wrapper reaches its mesh renderer through RequireRenderer, which
 * initializes on demand. The interface wrapper works on its animation state and throws when there
 * is none.
 */
#include "game/skeleton/skeleton_object.h"

#include <cstdio>

#include "content/asset_component.h"
#include "core/log.h"
#include "engine/component_registry.h"
#include "engine/exception.h"
#include "engine/render/render_components.h"
#include "engine/scene_object.h"

namespace Framework::Skeleton {

using Kavra::Core::Log;

// --- SkeletonObject -----------------------------------------------------------------------------------

void SkeletonObject::Register() { Engine::ComponentRegistry::Get().Register<SkeletonObject>(std::string(TypeName_)); }

// As the runtime's component does when it wakes with its data set.
void SkeletonObject::OnWake() {
  if (skeletonDataAsset) Initialize(false);
}

// Counts on Initialize to create the renderer, so callers need not wait for OnWake.
Engine::MeshRenderer& SkeletonObject::RequireRenderer() {
  if (Renderer() == nullptr) Initialize(false);
  return *Renderer();
}

void SkeletonObject::InitSkeleton(const SkeletonArgs& args) {
  RequireRenderer().sortingOrder = args.SortingOrder;
  ApplyArgs(args);
}

void SkeletonObject::EnableMeshRender(bool flag) { RequireRenderer().enabled = flag; }

// Turning it off sets white; an earlier colour is not restored.
void SkeletonObject::ChangeRed(bool flag) { color = flag ? Engine::Color::Red() : Engine::Color::White(); }

void SkeletonObject::SetMohu(bool flag) { RequireRenderer().propertyBlock = {{"_BlurRadius", flag ? 3.0f : 0.0f}}; }

void SkeletonObject::ClearTrack() {
  if (State() == nullptr) {
    Log::Error("动画问题,无AnimationState, " + Name);
    return;
  }
  // Must come before ClearState, since the tracks are reached through the state that ClearState
  // drops.
  State()->ClearTracks();
  ClearState();
}

void SkeletonObject::ReportMissingForSet(const std::string& message) const { Log::Warning(message); }

// --- SkeletonUIObject ---------------------------------------------------------------------------------

void SkeletonUIObject::Register() {
  Engine::ComponentRegistry::Get().Register<SkeletonUIObject>(std::string(TypeName_));
}

void SkeletonUIObject::OnWake() {
  if (skeletonDataAsset) Initialize(false);
}

std::string SkeletonUIObject::MaterialPath(std::string_view name) {
  return "Assets/HotUpdateResources/" + std::string(Engine::SkeletonPackage) + "/" + std::string(name) + "/" +
         std::string(name) + "_Material.mat";
}

namespace {
// A LoadMaterial function, when set, replaces the asset facade entirely. A null asset becomes the
// exception type that InitSkeleton tolerates.
std::string LoadMaterialAsset(std::string_view path) {
  if (SkeletonUIObject::LoadMaterial) return SkeletonUIObject::LoadMaterial(path);
  Engine::Object* material = Vessa::AssetComponent::Load(path);
  if (material == nullptr) throw Engine::Exception::NullReference("No material at " + std::string(path) + ".");
  return std::string(material->Name());
}
}  // namespace

void SkeletonUIObject::InitSkeleton(const SkeletonArgs& args) {
  try {
    // Materials are names here; the shader switch of the copy has nothing to change.
    material = LoadMaterialAsset(MaterialPath(args.Name));
  } catch (const Engine::Exception& e) {
    // Any other exception type leaves here before ApplyArgs, so the wrapper then keeps its old
    // name, parent and skin.
    if (e.Type() != "System.NullReferenceException") throw;
    Log::Warning("捕获异常");
    std::fprintf(stdout, "%s\n", e.Describe().c_str());
  }
  ApplyArgs(args);
}

void SkeletonUIObject::ClearTrack() { RequireState().ClearListenerNotifications(); }

void SkeletonUIObject::updateSkeleton(std::string_view actName, float startRate, float endRate, bool loop,
                                      float tScale) {
  Engine::TrackEntry& entry = RequireState().SetAnimation(0, std::string(actName), loop);
  // Kept in a local because animationEnd is overwritten below. With an end of 2, a startRate of
  // 0.25 and an endRate of 0.75, the entry plays from 0.5 to 1.5.
  const float end = entry.animationEnd;
  entry.animationStart = end * startRate;
  entry.animationEnd = end * endRate;
  SetToSetupPose();
  // The component's own scale; SetTimeScale changes the state's instead.
  TimeScale = tScale;
}

void SkeletonUIObject::ReportMissingForSet(const std::string& message) const { Log::Error(message); }

}  // namespace Framework::Skeleton
