#pragma once
// MyGuideOutMaskAdapter: the adaptor of managed classes deriving from the facade's MyGuideOutMask, a
// maskable graphic with a raycast filter. Its component class Adapter has the shape of
// bridge/hot_adaptor_shape.h (entries gated by the adaptor's own scene object) and forwards 35 members: the
// raycast-location hook and the graphic's masking, clipping, colour, material, rebuild, mesh, cross-fade and
// activity members go to the managed override when the hosted class has one, else to the native graphic's;
// the transform and scene-object getters go to a getter the hosted class declares, else to the component's
// own; the wake-up, the repeating entries and the root-motion fallback use that scene object.
//
// Unlike the engine messages of other adaptors, the graphic's own enable handling (every part dirty) and its
// late rebuild keep running, so a hosted mask is drawn and hit-tested as any graphic.
//
// The facade's base bodies reach the graphic's own members (platform/runtime/glue/ui_icalls.cpp).
// Its factory is added under "ProjectAdapter.MyGuideOutMaskAdapter" by Kavra::Adaptors::RegisterAdaptors.

#include <string>
#include <string_view>

#include "adaptors/hook_set.h"
#include "adaptors/my_guide_out_mask.h"
#include "bridge/hot_adaptor_shape.h"

namespace ProjectAdapter {

class MyGuideOutMaskAdapter {
 public:
  static constexpr const char* kAdaptorName = "ProjectAdapter.MyGuideOutMaskAdapter";
  // The forwarded members, in descriptor order.
  // clang-format off
  enum class Member {
    KIsRaycastLocationValid, GetModifiedMaterial, Cull, SetClipRect, SetClipSoftness, RecalculateClipping,
    RecalculateMasking, GetColor, SetColor, GetRaycastTarget, SetRaycastTarget, SetAllDirty, SetLayoutDirty,
    SetVerticesDirty, SetMaterialDirty, GetDefaultMaterial, GetMaterial, SetMaterial, GetMaterialForRendering,
    GetMainTexture, OnCullingChanged, Rebuild, LayoutComplete, GraphicUpdateComplete, UpdateMaterial,
    UpdateGeometry, OnPopulateMesh, SetNativeSize, Raycast, CrossFadeColor, CrossFadeColorRgb, CrossFadeAlpha,
    IsActive, GetTransform, GetSceneObject
  };
  // clang-format on
  static constexpr int kMemberCount = 35;

  class Adapter final
      : public Engine::Clonable<Adapter, Kavra::Core::HotAdaptorComponent<Kavra::Adaptors::MyGuideOutMask>> {
   public:
    using Vector2 = Engine::Vector2;
    using Component = Engine::Component;

    Adapter();
    Adapter(const Adapter& other);
    Adapter(Runtime::Domain* domain, Runtime::ObjectRef instance);
    ~Adapter() override;

    bool KIsRaycastLocationValid(Vector2 sp, const Component* eventCamera) override;
    std::string GetModifiedMaterial(const std::string& baseMaterial) const override;
    void Cull(Engine::Rect clipRect, bool validRect) override;
    void SetClipRect(Engine::Rect clipRect, bool validRect) override;
    void SetClipSoftness(Vector2 softness) override;
    void RecalculateClipping() override;
    void RecalculateMasking() override;
    Engine::Color GetColor() const override;
    void SetColor(Engine::Color color) override;
    bool RaycastTarget() const override;
    void SetRaycastTarget(bool target) override;
    void SetAllDirty() override;
    void SetLayoutDirty() override;
    void SetVerticesDirty() override;
    void SetMaterialDirty() override;
    std::string DefaultMaterial() const override;
    std::string Material() const override;
    void SetMaterial(std::string material) override;
    std::string MaterialForRendering() const override;
    std::string MainTexture() const override;
    void OnCullingChanged() override;
    using MyGuideOutMask::Rebuild;
    void Rebuild(Engine::UI::CanvasUpdate stage) override;
    void LayoutComplete() override;
    void GraphicUpdateComplete() override;
    void UpdateMaterial() override;
    void UpdateGeometry() override;
    void SetNativeSize() override;
    bool Raycast(Vector2 screenPoint, const Component* eventCamera) override;
    void CrossFadeColor(Engine::Color target, float duration, bool ignoreTimeScale, bool useAlpha) override;
    void CrossFadeColor(Engine::Color target, float duration, bool ignoreTimeScale, bool useAlpha,
                        bool useRGB) override;
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) override;
    bool IsActive() const override;
    // Members 34 and 35: what the hosted class's own getters say, else the component's transform and object.
    Engine::Transform& TransformMember() const;
    Engine::SceneObject& SceneObjectMember() const;

    // Whether the hosted class takes the member over (false while unbound).
    bool Overrides(Member member) const;

    std::string_view TypeName() const override { return kAdaptorName; }

   protected:
    void OnPopulateMesh(Engine::UI::MeshBuilder& mesh) override;
    void OnEnabled() override;

   private:
    void UseSceneObjectMember();
    const Runtime::Method* Over(Member member) const;
    // The managed override's result; `args` are converted as Runtime::Arg does.
    Runtime::ObjectRef Call(const Runtime::Method& method, std::initializer_list<Runtime::Arg> args) const;
    Runtime::ObjectRef MaterialObject(const std::string& name) const;
    std::string NameOf(Runtime::ObjectRef named) const;
    Engine::Object* Getter(const char* name) const;

    Kavra::Adaptors::HookSet members_;
  };
};

}  // namespace ProjectAdapter
