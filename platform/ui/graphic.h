#pragma once
// Graphic: the base of everything an interface draws (images, texts …), as data: a colour, a material
// name, a mesh rebuilt on demand, and a hit test for the event system.
//
// Rebuild: changes mark the graphic dirty (vertices, material, layout). Each frame's late-update pass
// rebuilds dirty graphics; Rebuild() does it at once. A geometry rebuild clears the mesh builder, lets the
// graphic fill it (OnPopulateMesh), runs the mesh modifiers of its object (ui/mesh_modifier.h) and keeps
// the result, in local coordinates of its UiTransform, for Vertices()/Indices().
//
// Hit test: a graphic can be hit at a screen point when it is active and enabled, a raycast target, its
// UiTransform contains the point, and Raycast() agrees: every active raycast filter on its object and its
// ancestors accepts the point.
//
// Most operations are virtual so that an adaptor deriving from a graphic can take them over.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/vector2.h"
#include "ui/listener_list.h"
#include "ui/mesh_builder.h"

namespace Engine::UI {

class Canvas;
class UiTransform;

// The stages of a canvas update, in the order they run.
enum class CanvasUpdate { Prelayout = 0, Layout = 1, PostLayout = 2, PreRender = 3, LatePreRender = 4 };

class Graphic : public Component {
 public:
  static constexpr const char* kDefaultMaterial = "Default Interface Material";
  static constexpr const char* kWhiteTexture = "White";

  // --- Appearance --------------------------------------------------------------------------------------
  virtual Color GetColor() const { return color_; }
  virtual void SetColor(Color color);
  virtual bool RaycastTarget() const { return raycastTarget_; }
  virtual void SetRaycastTarget(bool target) { raycastTarget_ = target; }
  virtual std::string DefaultMaterial() const { return kDefaultMaterial; }
  // The material set on the graphic, or the default one.
  virtual std::string Material() const { return material_.empty() ? DefaultMaterial() : material_; }
  virtual void SetMaterial(std::string material);
  // The material as it would be drawn (modifiers applied); here the material itself.
  virtual std::string MaterialForRendering() const { return Material(); }
  virtual std::string MainTexture() const { return kWhiteTexture; }

  // --- Rebuilds ----------------------------------------------------------------------------------------
  virtual void SetAllDirty();
  virtual void SetLayoutDirty();
  // Runs the dirty-vertices callbacks; marking dirty again from inside one only marks it.
  virtual void SetVerticesDirty();
  virtual void SetMaterialDirty();
  bool IsVerticesDirty() const { return verticesDirty_; }
  bool IsMaterialDirty() const { return materialDirty_; }
  bool IsLayoutDirty() const { return layoutDirty_; }
  ListenerList<>& DirtyVerticesCallbacks() { return dirtyVertices_; }
  ListenerList<>& DirtyMaterialCallbacks() { return dirtyMaterial_; }

  // Runs the pending parts of a rebuild now: every stage, then the completion calls.
  void Rebuild();
  // One stage: PreRender updates the pending geometry and material; the others have nothing to do here.
  virtual void Rebuild(CanvasUpdate stage);
  virtual void LayoutComplete() {}
  virtual void GraphicUpdateComplete() {}
  // Fills the mesh and runs the mesh modifiers (one geometry rebuild).
  virtual void UpdateGeometry();
  virtual void UpdateMaterial() { materialDirty_ = false; }
  // The mesh of the last geometry rebuild, in local coordinates.
  const std::vector<UiVertex>& Vertices() const { return mesh_.Vertices(); }
  const std::vector<uint32_t>& Indices() const { return mesh_.Indices(); }
  // The base graphic's own mesh step (one quad over the rect), whatever a derived graphic does instead.
  void PopulateBaseMesh(MeshBuilder& mesh) { Graphic::OnPopulateMesh(mesh); }
  // Counts geometry rebuilds.
  uint64_t GeometryBuilds() const { return geometryBuilds_; }

  // --- Hit testing -------------------------------------------------------------------------------------
  // The raycast filters of this object and its ancestors (see above).
  virtual bool Raycast(Vector2 screenPoint, const Component* eventCamera);
  // Everything the event system asks before it counts a hit.
  bool HitTest(Vector2 screenPoint);
  virtual bool IsActive() const { return IsActiveAndEnabled(); }

  // --- Other -------------------------------------------------------------------------------------------
  // Sizes the rect to the content's own size; the graphics here have none, so nothing changes.
  virtual void SetNativeSize() {}
  // Cross-fades are not animated: the latest request is kept for whoever wants to see it.
  struct CrossFade {
    Color target = Color::White();
    float duration = 0;
    bool ignoreTimeScale = false;
  };
  virtual void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
  // useRGB false keeps the colour channels of the last request.
  virtual void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB);
  virtual void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  const CrossFade& LastCrossFade() const { return crossFade_; }

  UiTransform* GetUiTransform() const;
  // The nearest canvas at or above this object, or null.
  Canvas* GetCanvas() const;

 protected:
  Graphic() { SetPasses(FramePass::LateUpdate); }
  Graphic(const Graphic& other);

  // Fills `mesh` (it arrives empty). The default is one quad over the rect in the graphic's colour.
  virtual void OnPopulateMesh(MeshBuilder& mesh);

  void OnEnabled() override { SetAllDirty(); }
  void OnLateUpdate() override { Rebuild(); }

 private:
  Color color_ = Color::White();
  std::string material_;
  bool raycastTarget_ = true;
  bool verticesDirty_ = true;
  bool materialDirty_ = true;
  bool layoutDirty_ = true;
  bool notifyingVertices_ = false;
  bool notifyingMaterial_ = false;
  uint64_t geometryBuilds_ = 0;
  CrossFade crossFade_;
  ListenerList<> dirtyVertices_;
  ListenerList<> dirtyMaterial_;
  MeshBuilder mesh_;
};

}  // namespace Engine::UI
