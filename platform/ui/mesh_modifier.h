#pragma once
// Mesh modifiers change a graphic's mesh after the graphic has filled it: each active and enabled
// component of the graphic's object that implements MeshModifier runs, in component order, on every
// rebuild. MeshEffect is the usual base: a component that marks its graphic dirty when it is enabled,
// disabled or changed.

#include "engine/component.h"
#include "ui/mesh_builder.h"

namespace Engine::UI {

class Graphic;

class MeshModifier {
 public:
  virtual ~MeshModifier() = default;
  virtual void ModifyMesh(MeshBuilder& mesh) = 0;
};

class MeshEffect : public Component, public MeshModifier {
 public:
  // The first graphic on the same object, or null.
  Graphic* TargetGraphic() const;
  // Asks for a rebuild of the graphic (call after changing the effect's settings).
  void MarkDirty() const;

 protected:
  MeshEffect() { SetPasses(FramePass::None); }
  MeshEffect(const MeshEffect&) = default;
  void OnEnabled() override { MarkDirty(); }
  void OnDisabled() override { MarkDirty(); }
};

}  // namespace Engine::UI
